#!/usr/bin/env python3
"""Builds queue-table dumps from readable field values.

As a program: mkdump.py SOURCE DUMP turns a text file of records, one a
line with its seven fields in table order (emptyQ fullQ owner count rptr
size buffer, each a Python integer literal such as 8, -1 or 0x20001a40;
'#' starts a comment), into the big-endian dump the target would hold.

mkdump.py --c NAME SOURCE FILE writes instead the C definition of a table
NAME of 64 records holding the same values, for a target program.
"""
import struct
import sys

FIELDS = ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")


def record(emptyQ=0, fullQ=0, owner=0, count=0, rptr=0, size=0, buffer=0):
    """One 28-byte record; negative values are stored in two's complement."""
    values = (emptyQ, fullQ, owner, count, rptr, size, buffer)
    return struct.pack(">7I", *(v & 0xFFFFFFFF for v in values))


def parse(text):
    dump = b""
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) != len(FIELDS):
            raise ValueError(f"line {number}: {len(words)} fields, want {len(FIELDS)}")
        dump += record(*(int(w, 0) for w in words))
    return dump


def c_table(name, dump):
    """The C definition of a 64-record table that holds dump."""
    rows = [", ".join("0x%08xu" % w for w in struct.unpack_from(">7I", dump, at))
            for at in range(0, len(dump), 28)]
    body = "".join("    {%s},\n" % row for row in rows)
    return f"struct ZEPMessageQueue {name}[64] = {{\n{body}}};\n"


def main(argv):
    c_name = None
    if len(argv) == 5 and argv[1] == "--c":
        c_name = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) != 3:
        sys.exit(f"usage: {argv[0]} [--c NAME] SOURCE FILE")
    with open(argv[1], encoding="utf-8") as source:
        dump = parse(source.read())
    if c_name:
        with open(argv[2], "w", encoding="utf-8") as out:
            out.write(c_table(c_name, dump))
        return
    with open(argv[2], "wb") as out:
        out.write(dump)


if __name__ == "__main__":
    main(sys.argv)
