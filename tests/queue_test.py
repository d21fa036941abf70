#!/usr/bin/env python3
"""Drives the GDB command conv-queue as a user does, against the big-endian
ARM target program: live under qemu-armeb, from a core file of it and as its
ELF image alone. Each queue of the target's waitArea, which tests/mkwaits.py
describes, is checked against the lines that its fixture values give.

usage: queue_test.py with the options of gdb_harness.py.
"""
import shlex
import struct
import sys

import gdb_harness as harness
from gdb_harness import GONE, LITTLE_ENDIAN, LIVE_WRITES, Case, file_command, main, shown, table
from gdb_harness import unreadable
from mkwaits import BASE, FAR_RPTR, LIST_BOUND, QUEUES, UNREADABLE, Layout, head_address

LAYOUT = Layout()
WAITS = LAYOUT.table()
# Every queue of waitArea, and an unused record after them.
EVERY_QUEUE = range(max(QUEUES) + 2)
NAMES = ["anchor", "compass", "vq", "pz", "lq0", "lq1", "bva", "gimlet", "cav", "jm", "tz", "xy",
         "jm", "ueb", "hod", "mirador"]
# target.c changes the state of record 1's first full-queue thread before
# it stops.
LIVE_STATE = ((1, "fullQ", 0), 9)
USAGE = "usage: conv-queue INDEX [ADDRESS]"
PAST_THE_END = "they run past the end of the target's 32-bit addresses"


def signed(word):
    return word - (1 << 32) if word >> 31 else word


def name(pid, names=None):
    """conv's name for a process ID: names, the 16 names and then that of
    any ID past them, else conv's own."""
    names = names or NAMES + ["unknown"]
    return names[min(pid, 16)]


def fields(data, index):
    """emptyQ, fullQ, owner, count, rptr, size, buffer of a record of data."""
    return struct.unpack_from(">IIIiiiI", data, 28 * index)


def header(data, index, names=None):
    """The record's lines: conv's block and the line of rptr and buffer."""
    empty, full, owner, count, rptr, size, buffer = fields(data, index)
    if size == 0:
        return [f"Queue: {index} (unused)"]
    return [f"Queue: {index} owner: {signed(owner)} ({name(owner, names)})",
            f"  size: {size}, count: {count}", f"  emptyQ: {empty:#x}, fullQ: {full:#x}",
            f"  rptr: {rptr}, buffer: {buffer:#x}"]


def none(head):
    return [f"  {head} threads: none"]


def listed(head, chain, ks, end=None, elsewhere=None, live=False, names=None):
    """The lines of a list: its heading, the threads ks of the fixture list
    chain, (INDEX, HEAD), each marked with the address that elsewhere gives
    it, and end."""
    lines = [f"  {head} threads:"]
    for k in ks:
        thread = QUEUES[chain[0]][chain[1]][k]
        state = LIVE_STATE[1] if live and chain + (k,) == LIVE_STATE[0] else thread.state
        line = (f"    {LAYOUT.threads[chain][k]:#x} pid: {signed(thread.pid)} "
                f"({name(thread.pid, names)}) priority: {thread.priority} "
                f"state: {signed(state)}")
        if elsewhere and k in elsewhere:
            line += f" (waits on another place: {elsewhere[k]:#x})"
        lines.append(line)
    return lines + ([end] if end else [])


def again(index, head, k):
    return f"    {LAYOUT.threads[index, head][k]:#x} again: the list loops back on itself"


def cannot(address, size=168, reason=None):
    return (f"    cannot read {size} bytes at {address:#x}: "
            f"{reason or f'Cannot access memory at address {address:#x}'}")


def messages(index, slots):
    words = QUEUES[index]["messages"]
    return ["  messages, oldest first:"] + [f"    buffer[{s}]: {words[s]}" for s in slots]


def not_read(why):
    return [f"  messages: not read, since {why}"]


NO_MESSAGES = ["  messages: none"]


def lists_and_messages(index, live=False, names=None):
    """What follows the record's lines for each queue of waitArea."""
    def chain(of, head, ks, **kw):
        return listed(head, (of, head), ks, live=live, names=names, **kw)

    cases = {
        1: none("emptyQ") + chain(1, "fullQ", range(3)) + messages(1, [5, 6, 7, 0, 1, 2, 3, 4]),
        2: chain(2, "emptyQ", range(2)) + none("fullQ") + NO_MESSAGES,
        3: chain(3, "emptyQ", range(3)) + chain(3, "fullQ", range(5))
        + messages(3, list(range(9, 16)) + list(range(9))),
        4: chain(4, "emptyQ", range(3), end=again(4, "emptyQ", 0))
        + chain(4, "fullQ", range(2), end=again(4, "fullQ", 1)) + NO_MESSAGES,
        5: ["  emptyQ threads:", cannot(UNREADABLE)]
        + chain(5, "fullQ", range(2), end=cannot(UNREADABLE)) + NO_MESSAGES,
        6: chain(6, "emptyQ", range(3), elsewhere={1: head_address(1, "fullQ"), 2: 0})
        + none("fullQ") + NO_MESSAGES,
        7: chain(7, "emptyQ", range(1)) + none("fullQ") + not_read("count 5 lies outside 0 to 4"),
        8: none("emptyQ") + none("fullQ") + not_read("size -1 is not above 0"),
        9: none("emptyQ") + none("fullQ") + not_read("rptr 4 lies outside 0 to 3"),
        10: none("emptyQ") + none("fullQ") + not_read("count -1 lies outside 0 to 4"),
        11: none("emptyQ") + chain(11, "fullQ", range(1))
        + ["  messages:" + cannot(UNREADABLE + 12, 4)[3:]],
        12: chain(12, "emptyQ", range(LIST_BOUND), end=f"    stopped after {LIST_BOUND} threads: "
                                                     "the list is longer than any real one")
        + none("fullQ") + NO_MESSAGES,
        13: none("emptyQ") + chain(13, "fullQ", range(2)) + messages(13, [2]),
        14: ["  emptyQ threads:", cannot(0xFFFFFFA0, reason=PAST_THE_END)] + none("fullQ")
        + ["  messages:" + cannot(0xFFFFFFFC, 8, PAST_THE_END)[3:]],
        15: listed("emptyQ", (12, "emptyQ"), range(1, LIST_BOUND + 1), names=names,
                   elsewhere={k: head_address(12, "emptyQ") for k in range(LIST_BOUND + 1)})
        + none("fullQ") + NO_MESSAGES,
        16: chain(16, "emptyQ", range(LIST_BOUND), end=again(16, "emptyQ", 0)) + none("fullQ")
        + NO_MESSAGES,
        17: none("emptyQ") + chain(17, "fullQ", range(1)) + NO_MESSAGES,
        18: none("emptyQ") + none("fullQ")
        + ["  messages, oldest first:", f"    buffer[{FAR_RPTR}]: {fields(WAITS, 0)[2]}"],
        19: none("emptyQ") + none("fullQ") + not_read("rptr -1 lies outside 0 to 3"),
        20: ["  emptyQ threads:", cannot(LAYOUT.head(20, "emptyQ"))] + none("fullQ")
        + ["  messages:" + cannot(LAYOUT.buffers[20], 8)[3:]],
    }
    return cases.get(index, [])


def text(lines):
    return "".join(line + "\n" for line in lines)


def expected(index, live=False, names=None):
    return text(header(WAITS, index, names) + lists_and_messages(index, live, names))


def with_conv(script):
    """script, with "$CONV" the conv under test."""
    return f"CONV={shlex.quote(harness.CONV)}\n{script}"


class QueueLiveTest(Case):
    def test_every_queue_live(self):
        outputs, errors = self.live([f"!conv-queue {i} {BASE:#x}" for i in EVERY_QUEUE])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [expected(i, live=True) for i in EVERY_QUEUE])

    def test_core_file(self):
        # gcore and core-file are given a name without spaces, in GDB's
        # working folder: some GDBs split their argument into words.
        _, errors = self.live(["cd " + self.dir.name, "gcore target.core"])
        self.assertEqual(errors, [])
        outputs, errors = self.image(["cd " + self.dir.name, "core-file target.core",
                                      "!conv-queue 1 &waitArea.table",
                                      "!conv-queue 3 waitArea.table"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [expected(1, live=True), expected(3, live=True)])

    def test_default_table(self):
        # Live, record 0 of __zepQueues has a count past its size, and
        # record 6 is no longer in use; the command reads none of the
        # memory they name.
        data = table("queues", LIVE_WRITES)
        want = [header(data, 0) + none("emptyQ") + none("fullQ")
                + not_read("count -1 lies outside 0 to 1"), header(data, 6)]
        outputs, errors = self.live(["!conv-queue 0", "!conv-queue 6",
                                     "!conv-queue 6 &__zepQueues"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [text(w) for w in want + want[1:]])

    def test_server_gone(self):
        # One line, and GDB goes on after it, and quits with status 0.
        outputs, errors = self.attach([file_command(harness.TARGET), "target remote {socket}",
                                       "shell kill -9 {qemu}; " + GONE.format("{qemu}"),
                                       f"!conv-queue 3 {BASE:#x}", "!info inferiors"])
        self.assertEqual(outputs[0], "")
        self.assertRegex(outputs[1], r"^\s*Num\s+Description")
        self.assertEqual(self.status, 0)
        self.assertEqual(len(errors), 1, errors)
        self.assertRegex(errors[0], f"^conv: cannot read 1792 bytes at {BASE:#x}: Remote ")

    def test_server_gone_while_threads_are_read(self):
        # conv, which runs before the threads are read, ends the server.
        socket, qemu = self.start_target()
        program = self.fake_conv(with_conv(f"kill -9 {qemu.pid}; {GONE.format(qemu.pid)}\n"
                                           'exec "$CONV" "$@"'))
        outputs, errors = self.gdb([file_command(harness.TARGET), "target remote " + socket,
                                    "set conv-program " + program, f"!conv-queue 2 {BASE:#x}",
                                    "!info inferiors"])
        self.assertEqual(errors, [])
        self.assertEqual(self.status, 0)
        self.assertRegex(outputs[1], r"^\s*Num\s+Description")
        # The record's own lines, then one line for the list that could not
        # be read, in GDB's words, and the lines that need no read.
        lines = outputs[0].splitlines()
        want = header(WAITS, 2) + ["  emptyQ threads:", None] + none("fullQ") + NO_MESSAGES
        lost = want.index(None)
        self.assertEqual(len(lines), len(want), lines)
        first = LAYOUT.threads[2, "emptyQ"][0]
        self.assertRegex(lines[lost], f"^    cannot read 168 bytes at {first:#x}: Remote ")
        want[lost] = lines[lost]
        self.assertEqual(lines, want)


class QueueImageTest(Case):
    def test_every_queue_in_the_image(self):
        outputs, errors = self.image([f"!conv-queue {i} {BASE:#x}" for i in EVERY_QUEUE])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [expected(i) for i in EVERY_QUEUE])

    def test_index_and_address_forms(self):
        # ADDRESS is the whole rest of the line, words and all.
        cases = ["3 (char *) &waitArea", f"3 {BASE:#x} + 0", "03 waitArea.table",
                 "  3\t &waitArea.table[0]  ", f"3 (struct ZEPMessageQueue *) {BASE}"]
        outputs, errors = self.image(["!conv-queue " + typed for typed in cases])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [expected(3)] * len(cases))

    def test_without_debug_information(self):
        for elf in (harness.NODEBUG, harness.NOSYM):
            with self.subTest(elf):
                outputs, errors = self.image([f"!conv-queue 3 {BASE:#x}"], elf=elf)
                self.assertEqual(errors, [])
                self.assertEqual(outputs, [expected(3)])

    def test_default_table_in_the_image(self):
        # Record 6 is in use as the program starts; its buffer lies outside
        # the file, as do the threads of record 1.
        data = table("queues")
        _, _, _, count, rptr, _, buffer = fields(data, 6)
        want = [header(data, 6) + none("emptyQ") + none("fullQ")
                + ["  messages:" + cannot(buffer + 4 * rptr, 4 * count)[3:]],
                header(data, 1) + ["  emptyQ threads:", cannot(0x20003040)] + none("fullQ")
                + NO_MESSAGES]
        outputs, errors = self.image(["!conv-queue 6", "!conv-queue 1"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [text(w) for w in want])

    def test_languages(self):
        # The command's own lookups hold in any language; a decimal address
        # reads the same in each.
        languages = ("c", "rust", "ada", "pascal", "fortran", "go", "modula-2")
        data = table("queues")
        _, full, _, _, rptr, _, buffer = fields(data, 2)
        default = text(header(data, 2) + none("emptyQ") + ["  fullQ threads:", cannot(full)]
                       + ["  messages:" + cannot(buffer + 4 * rptr, 4)[3:]])
        for kind, elf in [("debug information", harness.TARGET),
                          ("symbol table only", harness.NODEBUG)]:
            with self.subTest(kind):
                commands = []
                for language in languages:
                    commands += ["set language " + language, "!conv-queue 2",
                                 f"!conv-queue 2 {BASE}"]
                outputs, errors = self.image(commands, elf=elf)
                self.assertEqual(errors, [])
                self.assertEqual(outputs, [default, expected(2)] * len(languages))

    def test_names_from_conv(self):
        # The names are conv's own, learnt once: a conv that names its
        # processes otherwise makes the threads so named, and runs once for
        # each command and once more.
        runs = self.path("runs")
        rename = "sed 's/(\\([a-z0-9]*\\))$/(\\1-x)/'"
        program = self.fake_conv(with_conv(f"echo run >> {shlex.quote(runs)}\n"
                                           f"\"$CONV\" \"$@\" | {rename}"))
        outputs, errors = self.image(["set conv-program " + program,
                                      f"!conv-queue 13 {BASE:#x}", f"!conv-queue 3 {BASE:#x}"])
        self.assertEqual(errors, [])
        renamed = [n + "-x" for n in NAMES + ["unknown"]]
        self.assertEqual(outputs, [expected(13, names=renamed), expected(3, names=renamed)])
        with open(runs, encoding="utf-8") as f:
            self.assertEqual(f.read(), "run\n" * 3)

    def test_names_for_each_program(self):
        # Each conv-program names the processes anew, in letters that the C
        # locale may lack; conv, set again, names them as before.
        def renaming(suffix):
            rename = f"sed 's/(\\([a-z0-9]*\\))$/(\\1{suffix})/'"
            return self.fake_conv(with_conv(f'"$CONV" "$@" | {rename}'))

        def renamed(suffix):
            return [n + suffix for n in NAMES + ["unknown"]]

        cases = [(harness.CONV, None), (renaming("-\u00e9"), renamed("-\u00e9")),
                 (harness.CONV, None)]
        commands = []
        for program, _ in cases:
            commands += ["set conv-program " + program, f"!conv-queue 3 {BASE:#x}"]
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(expected(3, names=names)) for _, names in cases])

    def test_conv_slower_than_the_window_allows(self):
        # The window stops a conv after 2 s; conv-queue and the printers,
        # which GDB waits for as for any command, wait for conv to the end.
        # A conv that takes 3 s at each run gives the printer's summary,
        # which names the owner as conv does, and then conv-queue's record
        # block, in full.
        program = self.fake_conv(with_conv('sleep 3; exec "$CONV" "$@"'))
        outputs, errors = self.image(["set conv-program " + program, "set print max-depth 0",
                                      "!print __zepQueues[2]", f"!conv-queue 3 {BASE:#x}"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, ["$1 = Queue: 2 owner: 2 (vq), size: 4, count: 1 = {...}\n",
                                   expected(3)])

    def test_help_and_completion(self):
        cases = [("&__zep", "&__zepQueues"), ("waitA", "waitArea"),
                 ("(char *) &wait", "(char *) &waitArea"), ("&waitArea.ta", "&waitArea.table"),
                 ("waitArea.ta", "waitArea.table"), ("otherTable[1].si", "otherTable[1].size"),
                 ("(char *) otherTable[1].si", "(char *) otherTable[1].size")]
        outputs, errors = self.image(["!help conv-queue"]
                                     + [f"!complete conv-queue 3 {typed}" for typed, _ in cases])
        self.assertEqual(errors, [])
        self.assertTrue(outputs[0].startswith("Show one queue of the target's message-queue "
                                              "table in full.\n\nUsage: " + USAGE[7:] + "\n"),
                        outputs[0])
        self.assertIn(f"after {LIST_BOUND} threads", outputs[0].replace("\n", " "))
        self.assertIn('"man conv"', outputs[0])
        self.assertEqual(outputs[1:], [f"conv-queue 3 {done}\n" for _, done in cases])
        # The index has nothing to complete.
        outputs, errors = self.image(["!complete conv-queue 1", "!complete conv-queue "])
        self.assertEqual((outputs, errors), (["", ""], []))


    def test_enter_does_not_repeat(self):
        # On a terminal an empty line repeats the last command, which would
        # show the queue a second time.
        commands = ["set height 0", "set width 0", "set confirm off", "set osabi none",
                    "source " + harness.EXTENSION, "set conv-program " + harness.CONV,
                    file_command(harness.TARGET), f"conv-queue 1 {BASE:#x}", "",
                    f"echo {harness.MARK}\\n", "quit"]
        screen = self.terminal(commands)
        self.assertEqual(screen.count("rptr: 5, buffer: "), 1, screen)


class QueueFailureTest(Case):
    def test_bad_index(self):
        cases = [("", "conv: no queue index; "), ("64", "conv: 64 is not a queue index"),
                 ("-1", "conv: -1 is not a queue index"), ("x", "conv: x is not a queue index"),
                 ("1x 0x10", "conv: 1x is not a queue index"),
                 ("0x1", "conv: 0x1 is not a queue index")]
        outputs, errors = self.image([f"!conv-queue {typed}" for typed, _ in cases])
        self.assertEqual(outputs, [""] * len(cases))
        for error, (typed, start) in zip(errors, cases):
            self.assertEqual(error, start + (" from 0 to 63; " if typed else "") + USAGE)
        self.assertEqual(len(errors), len(cases))

    def test_non_ascii_digit(self):
        # Each is a digit to Python, but no decimal number. GDB hands a line
        # that its character set cannot carry to no command.
        for digit in ("\u0663", "\uff13", "\u00b2"):
            with self.subTest(hex(ord(digit))):
                outputs, errors = self.image([f"!conv-queue {digit} {BASE:#x}"])
                self.assertEqual(outputs, [""])
                if harness.HOST_CHARSET == "UTF-8":
                    self.assertEqual(errors, [f"conv: {digit} is not a queue index from 0 to 63; "
                                              + USAGE])
                else:
                    self.assertEqual(errors[-1:], ["Could not convert arguments to Python string."])

    def test_bad_table(self):
        cases = [([], "1", f"conv: no symbol __zepQueues in the program; {USAGE}"),
                 ([file_command(harness.NOSYM)], "1",
                  f"conv: no symbol __zepQueues in the program; {USAGE}"),
                 ([file_command(harness.TARGET)], "1 noSuchTable",
                  'conv: noSuchTable: No symbol "noSuchTable" in current context.'),
                 ([file_command(harness.TARGET)], "1 0x100000000",
                  "conv: 0x100000000: 0x100000000 does not fit in the target's 32-bit addresses"),
                 ([file_command(harness.TARGET)], "1 0x10", unreadable(0x10)),
                 ([file_command(harness.NATIVE)], "1 0x1000", LITTLE_ENDIAN)]
        for before, argument, error in cases:
            with self.subTest(argument=argument, before=before):
                outputs, errors = self.gdb(before + ["!conv-queue " + argument])
                self.assertEqual((outputs, errors), ([""], [error]))

    def test_conv_that_fails(self):
        cases = [("exit 3", "failed (exit status 3)"),
                 ("echo 'total size = 1792'", "printed no block for queue 1"),
                 ("printf 'total size = 1792\\nQueue: 1 owner: 4 (lq0)\\n  size: 8, count: 8\\n'",
                  "printed no process names")]
        for script, reason in cases:
            with self.subTest(reason):
                program = self.fake_conv(script)
                outputs, errors = self.image(["set conv-program " + program,
                                              f"!conv-queue 1 {BASE:#x}"])
                self.assertEqual(outputs, [""])
                self.assertEqual(errors, [shown(f"conv: {program} {reason}")])


if __name__ == "__main__":
    main(sys.argv)
