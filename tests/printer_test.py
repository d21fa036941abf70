#!/usr/bin/env python3
"""Drives the pretty-printers of the collection conv through GDB's own
print, as a user does, against the big-endian ARM target program: its ELF
image alone and live under qemu-armeb. Each queue of the target's waitArea,
which tests/mkwaits.py describes, is checked against the children that its
fixture values give, and against what conv-queue shows for it.

usage: printer_test.py with the arguments of harness.py.
"""
import re
import struct
import sys

import gdb_harness as harness
from gdb_harness import Case, file_command, main, table
from mkwaits import BASE, Layout
import queue_test
from queue_test import WAITS, fields, name, signed

LAYOUT = Layout()
RECORDS = queue_test.EVERY_QUEUE
FIELD_NAMES = ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")
# GDB prints every child and every element, however many.
UNLIMITED = ("set print elements unlimited", "set print repeats unlimited")
SHALLOW = UNLIMITED + ("set print max-depth 1",)


def summary(data, index, indexed=False, names=None):
    """The printer's summary of a record of data: conv's first two lines,
    with the index where the record lies in the table at __zepQueues."""
    queue = f"Queue: {index}" if indexed else "Queue"
    _, _, owner, count, _, size, _ = fields(data, index)
    if size == 0:
        return f"{queue} (unused)"
    return f"{queue} owner: {signed(owner)} ({name(owner, names)}), size: {size}, count: {count}"


def children_of(lines):
    """The children that conv-queue's lines of lists and messages stand
    for, as (name, kind, value): kind "thread" with the thread's summary,
    "text" or "number"."""
    found, head, k = [], None, 0
    for line in lines:
        heading = re.fullmatch(r"  (emptyQ|fullQ) threads:( none)?", line)
        thread = re.fullmatch(r"    0x[0-9a-f]+ (pid: .*?)( \(waits on another place: (.*)\))?",
                              line)
        message = re.fullmatch(r"    buffer\[(\d+)\]: (-?\d+)", line)
        why = re.fullmatch(r"  messages: (.*)", line)
        if heading:
            head, k = heading.group(1), 0
        elif thread:
            found.append((f"{head}[{k}]", "thread", thread.group(1)))
            if thread.group(2):
                found.append((f"{head}[{k}].queue", "text",
                              f"waits on another place: {thread.group(3)}"))
            k += 1
        elif message:
            found.append((f"buffer[{message.group(1)}]", "number", int(message.group(2))))
        elif why and why.group(1) != "none":
            found.append(("messages", "text", why.group(1)))
        elif line.startswith("    ") and head:
            found.append((f"{head}[{k}]", "text", line.strip()))
            head = None
    return found


def raw_children(data, index):
    """The record's seven fields, as the target program declares them:
    unsigned."""
    words = struct.unpack_from(">7I", data, 28 * index)
    return [(field, "number", word) for field, word in zip(FIELD_NAMES, words)]


def expected_children(index, live=False, data=WAITS):
    """The children of waitArea's record index, from the fixture."""
    if fields(data, index)[5] == 0:
        return []
    lines = queue_test.lists_and_messages(index, live)
    return children_of(lines) + raw_children(data, index)


def shallow(summary_text, children):
    """What print shows for a record at max-depth 1."""
    if not children:
        return summary_text
    shown = [f"{n} = {v} = {{...}}" if kind == "thread" else f"{n} = {v}"
             for n, kind, v in children]
    return f"{summary_text} = {{{', '.join(shown)}}}"


def printed(text):
    """A value as print shows it, with its history number taken off."""
    return re.sub(r"^\$\d+ = ", "", text).removesuffix("\n")


def live_table(records=None):
    """What print shows of the whole waitArea.table live at max-depth 2,
    with the records given in place of the fixture's."""
    shown = [shallow(summary(WAITS, i), expected_children(i, live=True)) for i in range(64)]
    for index, record in (records or {}).items():
        shown[index] = record
    return "{" + ", ".join(shown) + "}"


def written(changes):
    """The children of waitArea's record 1 live, with the values of changes,
    {child: value}, in place of the fixture's."""
    children = [(child, kind, changes.get(child, value))
                for child, kind, value in expected_children(1, live=True)]
    assert len({child for child, _, _ in children} & set(changes)) == len(changes)
    return children


class PrinterTest(Case):
    def test_every_record_in_the_image(self):
        outputs, errors = self.image(list(SHALLOW) + [f"!print waitArea.table[{i}]" for i in RECORDS])
        self.assertEqual(errors, [])
        self.assertEqual([printed(o) for o in outputs],
                         [shallow(summary(WAITS, i), expected_children(i)) for i in RECORDS])

    def test_printer_and_command_agree(self):
        # Live, so that the thread that target.c changes shows changed in
        # both; each record's children are those that conv-queue's lines
        # stand for.
        commands = list(SHALLOW)
        for i in RECORDS:
            commands += [f"!conv-queue {i} {BASE:#x}", f"!print waitArea.table[{i}]"]
        outputs, errors = self.live(commands)
        self.assertEqual(errors, [])
        for i in RECORDS:
            with self.subTest(record=i):
                lines = outputs[2 * i].splitlines()
                children = children_of(lines[4:]) + raw_children(WAITS, i) if len(lines) > 1 \
                    else []
                self.assertEqual(printed(outputs[2 * i + 1]), shallow(summary(WAITS, i), children))
                self.assertEqual(children, expected_children(i, live=True))

    def test_whole_table(self):
        # __zepQueues as the program starts: each record with its index,
        # and its lists and messages unreadable in the image, as conv-queue
        # finds them.
        data = table("queues")
        commands = list(UNLIMITED) + ["set print max-depth 2", "!print __zepQueues"]
        commands += [f"!conv-queue {i}" for i in range(64)]
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        records = []
        for i, view in enumerate(outputs[1:]):
            lines = view.splitlines()
            children = children_of(lines[4:]) + raw_children(data, i) if len(lines) > 1 else []
            records.append(shallow(summary(data, i, indexed=True), children))
        self.assertEqual(printed(outputs[0]), "{" + ", ".join(records) + "}")
        self.assertIn("Queue: 3 (unused)", records)

    def test_whole_table_live(self):
        # The records of an array printed whole are found together, ahead
        # of their printing: each as print shows it alone.
        outputs, errors = self.live(list(UNLIMITED) + ["set print max-depth 2",
                                                       "!print waitArea.table"])
        self.assertEqual(errors, [])
        self.assertEqual(printed(outputs[0]), live_table())

    def test_memory_written_between_prints(self):
        # A thread and a message written by set var, then another message
        # by Python, each between prints with no prompt between them, as in
        # a script, and after a print of the whole table: each print after
        # a write shows it.
        thread = LAYOUT.threads[1, "fullQ"][0]
        slot = LAYOUT.buffers[1]
        outputs, errors = self.live(list(UNLIMITED) + [
            "set print max-depth 2", "!print waitArea.table",
            f"set var ((struct ZEPThread *) {thread:#x})->pid = 2",
            f"set var *(int *) {slot + 4 * 5:#x} = -9",
            "set print max-depth 1", "!print waitArea.table[1]",
            "set print max-depth 2", "!print waitArea.table",
            f"python gdb.selected_inferior().write_memory({slot + 4 * 6:#x}, "
            f"{struct.pack('>i', 77)!r})",
            "set print max-depth 1", "!print waitArea.table[1]"])
        self.assertEqual(errors, [])
        pid = {"fullQ[0]": "pid: 2 (vq) priority: 10 state: 9"}
        first = shallow(summary(WAITS, 1), written(pid | {"buffer[5]": -9}))
        second = shallow(summary(WAITS, 1), written(pid | {"buffer[5]": -9, "buffer[6]": 77}))
        self.assertEqual([printed(o) for o in outputs],
                         [live_table(), first, live_table({1: first}), second])

    def test_thread_and_raw(self):
        # A thread's children are its fields, as print/r shows them; print/r
        # of a record shows its raw fields alone.
        first = LAYOUT.threads[1, "fullQ"][0]
        thread = f"*(struct ZEPThread *) {first:#x}"
        outputs, errors = self.image(list(UNLIMITED) + [f"!print {thread}", f"!print/r {thread}",
                                                  "!print/r waitArea.table[1]",
                                                  "!print waitArea.table[1].fullQ"])
        self.assertEqual(errors, [])
        self.assertEqual(printed(outputs[0]), "pid: 1 (compass) priority: 10 state: 2 = "
                         + printed(outputs[1]))
        self.assertTrue(printed(outputs[1]).startswith("{context = {cpsr = "), outputs[1])
        raw = ", ".join(f"{n} = {v}" for n, _, v in raw_children(WAITS, 1))
        self.assertEqual(printed(outputs[2]), "{" + raw + "}")
        self.assertEqual(printed(outputs[3]), str(first))

    def test_copy_in_info_locals(self):
        # _start's copy of record 1 lies outside any table: no index, and
        # its threads wait on the original's fullQ.
        outputs, errors = self.live(list(SHALLOW) + ["up", "!info locals"])
        self.assertEqual(errors, [])
        original = queue_test.head_address(1, "fullQ")
        lines = queue_test.listed("fullQ", (1, "fullQ"), range(3), live=True,
                                  elsewhere={k: original for k in range(3)})
        lines += queue_test.messages(1, [5, 6, 7, 0, 1, 2, 3, 4])
        children = children_of(lines) + raw_children(WAITS, 1)
        self.assertEqual(outputs, [f"copy = {shallow(summary(WAITS, 1), children)}\n"])

    def test_second_stop(self):
        # target.c takes the first thread off record 2's emptyQ and adds a
        # message before it stops again.
        outputs, errors = self.live(list(SHALLOW) + ["!print waitArea.table[2]", "continue",
                                               "!print waitArea.table[2]"])
        self.assertEqual(errors, [])
        before, after = (printed(o) for o in outputs)
        second = LAYOUT.threads[2, "emptyQ"][1]
        changed = bytearray(WAITS)
        struct.pack_into(">I", changed, 28 * 2, second)
        struct.pack_into(">i", changed, 28 * 2 + 12, 1)
        children = [("emptyQ[0]", "thread", "pid: 15 (mirador) priority: 4 state: 1")] + [
            ("buffer[2]", "number", 0)] + raw_children(bytes(changed), 2)
        self.assertEqual(before, shallow(summary(WAITS, 2), expected_children(2)))
        self.assertEqual(after, shallow(summary(bytes(changed), 2), children))

    def test_collection(self):
        # Listed by info pretty-printer once, also after a second load;
        # disabled, print shows the raw record, and enabled again, conv's.
        # GDB's own commands for printers read every program file's name.
        again = "source " + harness.EXTENSION
        outputs, errors = self.image(list(SHALLOW) + [again, "!info pretty-printer",
                                                "!disable pretty-printer global conv",
                                                "!print waitArea.table[2]",
                                                "!enable pretty-printer global conv",
                                                "!print waitArea.table[2]"],
                                     elf=harness.ascii_copy(harness.TARGET))
        self.assertEqual(errors, [])
        listing = outputs[0].splitlines()
        self.assertEqual(listing.count("  conv"), 1, outputs[0])
        at = listing.index("  conv")
        self.assertEqual(listing[at + 1:at + 4], ["    ZEPMessageQueue", "    ZEPThread",
                                                  "    word"])
        self.assertTrue(outputs[1].startswith("3 printers disabled\n"), outputs[1])
        raw = ", ".join(f"{n} = {v}" for n, _, v in raw_children(WAITS, 2))
        self.assertEqual(printed(outputs[2]), "{" + raw + "}")
        self.assertEqual(printed(outputs[4]), shallow(summary(WAITS, 2), expected_children(2)))

    def test_without_debug_information(self):
        # Without the types' debug information nothing prints otherwise
        # with the extension than without it.
        commands = ["!print __zepQueues", "!print (int[7]) waitArea",
                    f"!print *(int (*)[7]) {BASE:#x}", "!x/7xw &waitArea", "!info pretty-printer"]
        for elf in (harness.NODEBUG, harness.NOSYM):
            with self.subTest(elf):
                loaded, _ = self.image(commands, elf=elf)
                plain, _ = self.gdb([file_command(elf), "python 1"] + commands,
                                    extension="/dev/null")
                self.assertEqual(loaded[:-1], plain[:-1])
                self.assertIn("  conv\n", loaded[-1])


if __name__ == "__main__":
    main(sys.argv)
