#!/usr/bin/env python3
"""The GDB extension's modules that need no GDB, in a plain python3: cell
widths, escaping and cutting to width; the marks between two reports; the
fields of a record, its waiting lists and its messages over a memory of the
test's own; conv run on a copy of the table.

usage: extension_test.py [GROUP...] -- FOLDER
       extension_test.py --list-groups

FOLDER holds conv.py and the package beside it.
"""
import os
import stat
import sys
import tempfile
import unittest

import groups

ASCII = "ANSI_X3.4-1968"
RECORD = 28


def word(value):
    return (value & 0xFFFFFFFF).to_bytes(4, "big")


def record(emptyQ=0, fullQ=0, owner=0, count=0, rptr=0, size=0, buffer=0):
    return b"".join(word(v) for v in (emptyQ, fullQ, owner, count, rptr, size, buffer))


class Memory:
    """A target's memory of the test's own: {address: bytes}, read as the
    package reads the target, with the reads counted."""

    def __init__(self):
        self.pieces, self.reads = {}, []

    def put(self, address, data):
        self.pieces[address] = data

    def thread(self, address, next=0, priority=0, state=0, pid=0, queue=0):
        fields = (next, priority, state, pid, 0, 0, 0, queue)
        self.put(address, bytes(68) + b"".join(word(v) for v in fields) + bytes(68))

    def read(self, address, size):
        self.reads.append((address, size))
        for start, data in self.pieces.items():
            if start <= address and address + size <= start + len(data):
                return data[address - start:address - start + size]
        raise errors.ReadFailure(f"cannot read {size} bytes at {address:#x}: no such memory")


class TextTest(unittest.TestCase):
    def test_cells(self):
        cases = [("plain", "abc", ["a", "b", "c"]),
                 ("tab", "a\tb", ["a"] + [" "] * 7 + ["b"]),
                 ("tab at 8", "12345678\tx", list("12345678") + [" "] * 8 + ["x"]),
                 ("wide", "漢x", ["漢", "", "x"]),
                 ("fullwidth", "ＡＢ", ["Ａ", "", "Ｂ", ""]),
                 ("combining", "e\u0301x", ["e\u0301", "x"]),
                 ("combining first", "\u0301a", [" \u0301", "a"]),
                 ("format character", "a\u200bb", ["a", "b"]),
                 ("escape sequence", "a\x1b[2Jb", ["a", "[", "2", "J", "b"]),
                 ("CR and NUL", "a\r\0b", ["a", "b"])]
        for name, line, want in cases:
            with self.subTest(name):
                self.assertEqual(text.cells(line), want)

    def test_fitted(self):
        cases = [("padded", "abc", 0, 5, "abc  "),
                 ("scrolled", "abcdef", 2, 3, "cde"),
                 ("empty", "", 0, 3, "   "),
                 ("scrolled past", "ab", 4, 2, "  "),
                 ("wide cut at the left", "漢漢", 1, 3, " 漢"),
                 ("wide cut at the right", "a漢", 0, 2, "a "),
                 ("wide whole", "a漢", 0, 3, "a漢")]
        for name, line, left, width, want in cases:
            with self.subTest(name):
                self.assertEqual(text.fitted(text.cells(line), left, width), want)

    def test_escaped(self):
        cases = [("ASCII", "é", ASCII, "\\xc3\\xa9"),
                 ("UTF-8", "é", "UTF-8", "é"),
                 ("unknown set", "aé", "no-such-charset", "a\\xc3\\xa9"),
                 ("a file name's byte", os.fsdecode(b"\xe9"), "UTF-8", "\\xe9"),
                 ("plain", "conv: 0x10", ASCII, "conv: 0x10")]
        for name, line, charset, want in cases:
            with self.subTest(name):
                self.assertEqual(text.escaped(line, charset), want)

    def test_decoded(self):
        cases = [("UTF-8", "é\n".encode(), "é\n"), ("not UTF-8", b"a\xffb", "a\\xffb"),
                 ("NUL", b"a\0b\0", "a\\x00b\\x00"), ("cut letter", b"\xc3", "\\xc3")]
        for name, output, want in cases:
            with self.subTest(name):
                self.assertEqual(text.decoded(output), want)


BEFORE = """total size = 1792
Queue: 0 owner: 0 (anchor)
  size: 16, count: 0
Queue: 1 (unused)
Queue: 2 owner: 2 (vq)
  size: 8, count: 8
"""


class ReportTest(unittest.TestCase):
    def marks(self, before, after):
        return [mark for _, mark in report.marked(before, after)]

    def test_marks(self):
        count = BEFORE.replace("size: 16, count: 0", "size: 16, count: 1")
        used = BEFORE.replace("Queue: 1 (unused)\n", "Queue: 1 owner: 5 (x)\n  size: 1, count: 0\n")
        cases = [("no report before", None, BEFORE, [False] * 6),
                 ("the same", BEFORE, BEFORE, [False] * 6),
                 ("one field", BEFORE, count, [False, False, True] + [False] * 3),
                 ("in use", BEFORE, used, [False] * 3 + [True, True] + [False] * 2),
                 ("unused again", used, BEFORE, [False] * 3 + [True] + [False] * 2),
                 ("size line", BEFORE, BEFORE.replace("1792", "1793"), [True] + [False] * 5)]
        for name, before, after, want in cases:
            with self.subTest(name):
                self.assertEqual(self.marks(before, after), want)

    def test_lone_cr_ends_no_line(self):
        rows = report.marked(None, "total size = 1792\nQueue: 0 a\rb\n")
        self.assertEqual([line for line, _ in rows], ["total size = 1792", "Queue: 0 a\rb"])

    def test_queue_block(self):
        self.assertEqual(report.queue_block(BEFORE, 2), ["Queue: 2 owner: 2 (vq)",
                                                         "  size: 8, count: 8"])
        self.assertEqual(report.queue_block(BEFORE, 1), ["Queue: 1 (unused)"])
        self.assertIsNone(report.queue_block(BEFORE, 12))

    def test_process_names(self):
        lines = [f"Queue: {n} owner: {n} (name {n})" for n in range(17)]
        names = report.process_names("\n".join(["total size = 1792"] + lines) + "\n")
        self.assertEqual(names, [f"name {n}" for n in range(17)])
        self.assertIsNone(report.process_names("\n".join(lines[:16])))


class RecordTest(unittest.TestCase):
    def test_signed_fields(self):
        table = record(1, 2, 0xFFFFFFFF, -1, 0x80000000, 0x7FFFFFFF, 0xFFFFFFF8)
        self.assertEqual(records.record_fields(bytes(RECORD) + table, 1),
                         {"emptyQ": 1, "fullQ": 2, "owner": 0xFFFFFFFF, "count": -1,
                          "rptr": -0x80000000, "size": 0x7FFFFFFF, "buffer": 0xFFFFFFF8})

    def messages(self, size, count, rptr, words=range(100, 116)):
        memory = Memory()
        memory.put(0x1000, b"".join(word(w) for w in words))
        fields = {"size": size, "count": count, "rptr": rptr, "buffer": 0x1000}
        return records.messages(fields, memory.read), memory.reads

    def test_messages(self):
        oldest = "  messages, oldest first:"
        cases = [("none", (4, 0, 2), ["  messages: none"], []),
                 ("in one piece", (4, 2, 1), [oldest, "    buffer[1]: 101", "    buffer[2]: 102"],
                  [(0x1004, 8)]),
                 ("up to the end", (4, 2, 2), [oldest, "    buffer[2]: 102", "    buffer[3]: 103"],
                  [(0x1008, 8)]),
                 ("wrapping at size", (4, 3, 3), [oldest, "    buffer[3]: 103",
                                                  "    buffer[0]: 100", "    buffer[1]: 101"],
                  [(0x100C, 4), (0x1000, 8)]),
                 ("full", (2, 2, 1), [oldest, "    buffer[1]: 101", "    buffer[0]: 100"],
                  [(0x1004, 4), (0x1000, 4)]),
                 ("size 0", (0, 0, 0), ["  messages: not read, since size 0 is not above 0"], []),
                 ("count past size", (4, 5, 0),
                  ["  messages: not read, since count 5 lies outside 0 to 4"], []),
                 ("negative count", (4, -1, 0),
                  ["  messages: not read, since count -1 lies outside 0 to 4"], []),
                 ("rptr at size", (4, 1, 4),
                  ["  messages: not read, since rptr 4 lies outside 0 to 3"], [])]
        for name, (size, count, rptr), want, reads in cases:
            with self.subTest(name):
                self.assertEqual(self.messages(size, count, rptr), (want, reads))

    def test_signed_messages(self):
        lines, _ = self.messages(2, 1, 0, words=[0xFFFFFFFD])
        self.assertEqual(lines[1:], ["    buffer[0]: -3"])

    def test_messages_up_to_a_limit(self):
        # A huge count reads no more than the limit, in the same order, and
        # builds no list of every slot.
        memory = Memory()
        memory.put(0x1000, b"".join(word(w) for w in range(100, 116)))
        fields = {"size": 0x7FFFFFFF, "count": 0x7FFFFFFF, "rptr": 0x7FFFFFFE, "buffer": 0x1000}
        self.assertEqual(records.message_slots(fields, 3), [0x7FFFFFFE, 0, 1])
        fields = {"size": 16, "count": 16, "rptr": 14, "buffer": 0x1000}
        self.assertEqual(records.message_slots(fields, 3), [14, 15, 0])
        self.assertEqual(records.message_words(fields, memory.read, 3), [114, 115, 100])
        self.assertEqual(memory.reads, [(0x1038, 8), (0x1000, 4)])

    def test_unreadable_messages(self):
        lines, _ = self.messages(64, 20, 0, words=range(10))
        self.assertEqual(lines, ["  messages: cannot read 80 bytes at 0x1000: no such memory"])


NAMES = [f"p{n}" for n in range(16)] + ["unknown"]
HEAD = 0x9000


class WaitingListTest(unittest.TestCase):
    def lines(self, memory, first=0x100):
        return records.waiting_list("emptyQ", first, HEAD, NAMES, memory.read)

    def test_list_in_order(self):
        memory = Memory()
        memory.thread(0x100, next=0x300, priority=10, state=1, pid=5, queue=HEAD)
        memory.thread(0x300, next=0x200, priority=-1, state=2, pid=0xFFFFFFFE, queue=HEAD)
        memory.thread(0x200, pid=15, queue=0x1234)
        self.assertEqual(self.lines(memory), [
            "  emptyQ threads:",
            "    0x100 pid: 5 (p5) priority: 10 state: 1",
            "    0x300 pid: -2 (unknown) priority: -1 state: 2",
            "    0x200 pid: 15 (p15) priority: 0 state: 0 (waits on another place: 0x1234)"])

    def test_ends(self):
        looped, long, broken = Memory(), Memory(), Memory()
        looped.thread(0x100, next=0x200, queue=HEAD)
        looped.thread(0x200, next=0x100, queue=HEAD)
        for n in range(300):
            long.thread(0x1000 + 0x100 * n, next=0x1000 + 0x100 * (n + 1), queue=HEAD)
        # 256 threads whose last leads back to the first: a loop, not a bound.
        for n in range(256):
            long.thread(0x100000 + 0x100 * n, next=0x100000 + 0x100 * ((n + 1) % 256),
                        queue=HEAD)
        broken.thread(0x100, next=0x5000, queue=HEAD)
        cases = [("loop", looped, 0x100, 3, "    0x100 again: the list loops back on itself"),
                 ("bound", long, 0x1000, 257,
                  "    stopped after 256 threads: the list is longer than any real one"),
                 ("loop of 256", long, 0x100000, 257,
                  "    0x100000 again: the list loops back on itself"),
                 ("unreadable", broken, 0x100, 2,
                  "    cannot read 168 bytes at 0x5000: no such memory")]
        for name, memory, first, length, last in cases:
            with self.subTest(name):
                lines = self.lines(memory, first)
                self.assertEqual((len(lines), lines[-1]), (length + 1, last))

    def test_empty(self):
        self.assertEqual(self.lines(Memory(), 0), ["  emptyQ threads: none"])


class RunningTest(unittest.TestCase):
    """conv run on a copy of the table, by a conv of the test's own."""

    def program(self, script):
        folder = tempfile.TemporaryDirectory(prefix="conv-ext-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "conv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)
        return path

    def test_reports(self):
        cases = [("the copy", 'wc -c < "$1"', "1792\n"),
                 ("NUL", "printf 'a\\000b\\n'", "a\\x00b\n"),
                 ("not UTF-8", "printf 'a\\377b\\n'", "a\\xffb\n"),
                 ("CR LF", "printf 'a\\r\\nb\\r\\n'", "a\nb\n")]
        for name, script, want in cases:
            with self.subTest(name):
                self.assertEqual(running.report(self.program(script), bytes(1792)), want)

    def test_failures(self):
        cases = [("status", "echo 'bad dump' >&2; exit 3", "failed (exit status 3): bad dump"),
                 ("NUL on stderr", "printf 'bad\\000dump\\n' >&2; exit 1",
                  "failed (exit status 1): bad\\x00dump"),
                 ("not UTF-8", "printf '\\377\\n'; exit 1", "failed (exit status 1): \\xff"),
                 ("signal", "kill -9 $$", "failed (killed by signal 9)"),
                 ("blank", "printf '\\n \\n'", "printed no report (exit status 0)")]
        for name, script, want in cases:
            with self.subTest(name):
                program = self.program(script)
                with self.assertRaises(errors.Failure) as caught:
                    running.report(program, bytes(1792))
                self.assertEqual(str(caught.exception), f"conv: {program} {want}")

    def test_limit(self):
        program = self.program("exec sleep 60")
        with self.assertRaises(errors.Failure) as caught:
            running.report(program, bytes(1792), limit=0.5)
        self.assertEqual(str(caught.exception),
                         f"conv: {program} took longer than 0.5 s; the window stopped it")

    def test_missing_program(self):
        with self.assertRaises(errors.Failure) as caught:
            running.report("/nonexistent/conv", bytes(1792))
        self.assertEqual(str(caught.exception),
                         "conv: cannot run /nonexistent/conv: No such file or directory")


def main(argv):
    global errors, records, report, running, text
    groups.list_if_asked(argv)
    if argv[-2:-1] != ["--"]:
        sys.exit(__doc__)
    sys.path.insert(0, argv[-1])
    sys.dont_write_bytecode = True
    # Imported without GDB: a plain python3 has no module gdb.
    from conv_gdb import errors, records, report, running, text
    unittest.main(argv=argv[:-2], verbosity=2)


if __name__ == "__main__":
    main(sys.argv)
