#!/usr/bin/env python3
"""Drives GDB/MI as IDEs do: pretty-printing enabled, variable objects for
the queues of the target's waitArea, which tests/mkwaits.py describes,
their children, whole and by range, and their update after a stop, against
the big-endian ARM target program live under qemu-armeb. MI shows a
struct's value as {...} whatever its printer says, and a text child as a
char array, so the facts checked are in the children: the threads
themselves, their fields and the messages, as numbers.

usage: mi_test.py with the arguments of harness.py.
"""
import os
import re
import select
import subprocess
import sys
import time

import gdb_harness as harness
from gdb_harness import Case, TIMEOUT, file_command, main, stop
from mkwaits import UNREADABLE, Layout
from printer_test import (BOUND_RECORD, BOUND_WRITES, RECORDS, bounded_record,
                          expected_children, raw_children, summary)
from queue_test import WAITS

LAYOUT = Layout()


def parse(text):
    """An MI result's text, as a dict of its results."""
    value, rest = results(text, 0, "")
    if rest != len(text):
        raise ValueError(f"MI: cannot read {text[rest:]!r}")
    return value


def results(text, at, end):
    found = {}
    while at < len(text) and text[at] != end:
        name = re.match(r"[\w-]+", text[at:]).group()
        value, at = mi_value(text, at + len(name) + 1)
        # A list of results, as children=[child={...},child={...}].
        found.setdefault(name, []).append(value)
        if at < len(text) and text[at] == ",":
            at += 1
    return {k: v[0] if len(v) == 1 else v for k, v in found.items()}, at


def mi_value(text, at):
    if text[at] == '"':
        end, chars = at + 1, []
        while text[end] != '"':
            if text[end] == "\\":
                end += 1
                chars.append({"n": "\n", "t": "\t"}.get(text[end], text[end]))
            else:
                chars.append(text[end])
            end += 1
        return "".join(chars), end + 1
    if text[at] == "{":
        value, at = results(text, at + 1, "}")
        return value, at + 1
    items, at = [], at + 1
    while text[at] != "]":
        if text[at] in '"{[':
            item, at = mi_value(text, at)
        else:
            item, at = results_one(text, at)
        items.append(item)
        if text[at] == ",":
            at += 1
    return items, at + 1


def results_one(text, at):
    name = re.match(r"[\w-]+", text[at:]).group()
    return mi_value(text, at + len(name) + 1)


class MiSession:
    """GDB/MI on the target stopped at ready() under qemu-armeb, with
    program, conv by default, as conv-program."""

    def __init__(self, case, program=None):
        socket, _ = case.start_target()
        self.proc = subprocess.Popen([harness.GDB, "-nx", "-q", "-i=mi"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL,
                                     env=dict(os.environ, TMPDIR=case.tmp))
        case.addCleanup(self.proc.stdout.close)
        case.addCleanup(self.proc.stdin.close)
        case.addCleanup(stop, self.proc)
        self.buffer, self.token, self.notes = b"", 0, []
        program = program or harness.CONV
        for command in ["set osabi none", "source " + harness.EXTENSION,
                        "set conv-program " + program, file_command(harness.TARGET),
                        "target remote " + socket]:
            self.command("-interpreter-exec console " + quoted(command))
        self.command("-break-insert ready")
        self.run("-exec-continue")

    def line(self, deadline):
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError("GDB/MI did not answer")
            data = os.read(self.proc.stdout.fileno(), 65536)
            if not data:
                raise AssertionError("GDB/MI ended")
            self.buffer += data
        line, self.buffer = self.buffer.split(b"\n", 1)
        line = line.decode().rstrip("\r")
        if line.startswith("="):
            self.notes.append(line)
        return line

    def command(self, text):
        """The result of an MI command: ("done", its results), or
        ("error", the message)."""
        self.token += 1
        self.proc.stdin.write(f"{self.token}{text}\n".encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + TIMEOUT
        start = f"{self.token}^"
        while True:
            line = self.line(deadline)
            if line.startswith(start):
                kind, _, rest = line[len(start):].partition(",")
                return kind, parse(rest)

    def done(self, text):
        kind, found = self.command(text)
        if kind != "done":
            raise AssertionError(f"{text}: {kind} {found}")
        return found

    def run(self, text):
        """An execution command, and the stop that it ends with."""
        kind, found = self.command(text)
        if kind != "running":
            raise AssertionError(f"{text}: {kind} {found}")
        deadline = time.monotonic() + TIMEOUT
        while not self.line(deadline).startswith("*stopped"):
            pass

    def children(self, name, *span):
        found = self.done(f"-var-list-children --all-values {name} {' '.join(map(str, span))}")
        listed = found.get("children", [])
        return listed if isinstance(listed, list) else [listed], found


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def summaries():
    """Whether MI gives a struct's summary as its value, and a text as a
    string: GDB 16 and later do, GDB 13 shows {...} and [LENGTH]."""
    return harness.GDB_VERSION >= (16,)


def as_mi(children):
    """The children of the fixture as MI shows them: (exp, type, value).
    Each number is a word of its own type."""
    found = []
    for name, kind, value in children:
        if kind == "thread":
            found.append((name, "struct ZEPThread", value if summaries() else "{...}"))
        elif kind == "text" and summaries():
            found.append((name, f"char [{len(value) + 1}]", f'"{value}"'))
        elif kind == "text":
            found.append((name, f"char [{len(value)}]", f"[{len(value)}]"))
        else:
            field = name in ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")
            found.append((name, "uint32_t [1]" if field else "int32_t [1]", str(value)))
    return found


def seen(children):
    return [(c["exp"], c["type"], c.get("value")) for c in children]


class MiTest(Case):
    def test_every_record(self):
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        for i in RECORDS:
            with self.subTest(record=i):
                created = mi.done(f"-var-create q{i} * waitArea.table[{i}]")
                want = expected_children(i, live=True)
                # A record not in use has no children: its summary shows.
                value = summary(WAITS, i) if summaries() or not want else "{...}"
                self.assertEqual((created["type"], created["value"], created["dynamic"]),
                                 ("struct ZEPMessageQueue", value, "1"))
                self.assertEqual(created["has_more"], "1" if want else "0")
                children, found = mi.children(f"q{i}")
                self.assertEqual(seen(children), as_mi(want))
                self.assertEqual(found["has_more"], "0")

    def test_threads_and_their_fields(self):
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        mi.done("-var-create q * waitArea.table[3]")
        mi.children("q")
        for head, count in (("emptyQ", 3), ("fullQ", 5)):
            for k in range(count):
                fields, _ = mi.children(f"q.{head}[{k}]")
                address = LAYOUT.threads[3, head][k]
                record = next(r for r in LAYOUT.thread_records()
                              if r[0][0] == address ^ 0x5A000000)
                values = {c["exp"]: c.get("value") for c in fields}
                self.assertEqual([values[n] for n in ("next", "priority", "state", "pid")],
                                 [str(w) for w in record[1][:4]], (head, k))

    def test_range(self):
        # Record 12's list is cut after 256 threads; a range takes a part of
        # its children, and the rest stay to be asked for.
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        mi.done("-var-create q * waitArea.table[12]")
        want = as_mi(expected_children(12, live=True))
        part, found = mi.children("q", 250, 260)
        self.assertEqual(seen(part), want[250:260])
        self.assertEqual(found["has_more"], "1")
        end, found = mi.children("q", 260, 300)
        self.assertEqual(seen(end), want[260:])
        self.assertEqual(found["has_more"], "0")
        self.assertIn("stopped after 256 threads", expected_children(12)[256][2])

    def test_update_after_a_stop(self):
        # target.c takes the first thread off record 2's emptyQ and adds a
        # message before it stops again. MI keeps a variable object's
        # children by position, with the name and type that each had: the
        # second child, a thread before, is now the message.
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        mi.done("-var-create q * waitArea.table[2]")
        before, _ = mi.children("q")
        self.assertEqual(seen(before), as_mi(expected_children(2)))
        mi.run("-exec-continue")
        update = mi.done("-var-update --all-values *")["changelist"]
        changed = {c["name"]: c["value"] for c in update}
        data = bytearray(WAITS)
        data[56:60] = LAYOUT.threads[2, "emptyQ"][1].to_bytes(4, "big")
        data[68:72] = (1).to_bytes(4, "big")
        thread = "pid: 15 (mirador) priority: 4 state: 1"
        want = {"q.emptyQ[1]": "0", "q.emptyQ": str(LAYOUT.threads[2, "emptyQ"][1]),
                "q.count": "1"}
        if summaries():
            want.update({"q": summary(bytes(data), 2), "q.emptyQ[0]": thread})
        self.assertEqual(changed, want)
        after = [("emptyQ[0]", "thread", thread), ("buffer[2]", "number", 0)] + \
            raw_children(bytes(data), 2)
        children, _ = mi.children("q")
        self.assertEqual([c.get("value") for c in children], [v for _, _, v in as_mi(after)])
        self.assertEqual([c["exp"] for c in children], [c["exp"] for c in before])
        fields, _ = mi.children("q.emptyQ[0]")
        self.assertEqual({c["exp"]: c.get("value") for c in fields}["pid"], "15")

    def test_program_path_that_the_locale_lacks(self):
        # GDB cannot hand such a path to Python in the C locale: reading it
        # sets the language, which MI announces. A printer that read it in
        # the middle of a result would break the result's syntax.
        folder = self.path("conv ü")
        os.mkdir(folder)
        program = os.path.join(folder, "conv")
        os.symlink(harness.CONV, program)
        mi = MiSession(self, program)
        mi.done("-enable-pretty-printing")
        mi.done("-var-create q * waitArea.table[2]")
        mi.notes.clear()
        before, _ = mi.children("q")
        self.assertEqual(seen(before), as_mi(expected_children(2)))
        mi.run("-exec-continue")
        update = mi.done("-var-update --all-values *")["changelist"]
        self.assertIn("q.count", [c["name"] for c in update])
        self.assertEqual([n for n in mi.notes if "language" in n], [])

    def test_message_bound(self):
        # A record whose count is absurd, yet within its size, over a buffer
        # that can be read: the words from the first thread on. MI is
        # given the first 1024 messages, and a child that says so.
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        for field, value in BOUND_WRITES.items():
            mi.done("-interpreter-exec console " + quoted(
                f"set var waitArea.table[{BOUND_RECORD}].{field} = {value}"))
        mi.done(f"-var-create q * waitArea.table[{BOUND_RECORD}]")
        children, found = mi.children("q")
        _, want = bounded_record()
        self.assertEqual(seen(children), as_mi(want))
        self.assertEqual(found["has_more"], "0")

    def test_unreadable_record(self):
        # A record where the target has no memory: its variable object says
        # why, as its one child.
        mi = MiSession(self)
        mi.done("-enable-pretty-printing")
        created = mi.done(f'-var-create q * "*(struct ZEPMessageQueue *) {UNREADABLE}"')
        why = f"conv: Cannot access memory at address {UNREADABLE:#x}"
        self.assertEqual((created["type"], created["value"], created["dynamic"]),
                         ("struct ZEPMessageQueue", why if summaries() else "{...}", "1"))
        children, _ = mi.children("q")
        self.assertEqual(seen(children), as_mi([("conv", "text", why)]))


if __name__ == "__main__":
    main(sys.argv)
