#!/usr/bin/env python3
"""Drives the pretty-printers of the collection conv through GDB's own
print, as a user does, against the big-endian ARM target program: its ELF
image alone and live under qemu-armeb. Each queue of the target's waitArea,
which tests/mkwaits.py describes, is checked against the children that its
fixture values give, and against what conv-queue shows for it. Two other
builds of a small program, which the driver compiles, hold a table and
threads declared otherwise. ForgetTest checks that what the printers read
is read again once the target, its program or the inferior has changed.

usage: printer_test.py with the arguments of harness.py.
"""
import atexit
import os
import re
import shutil
import struct
import subprocess
import sys

import gdb_harness as harness
from gdb_harness import Case, file_command, main, table
from mkwaits import BASE, TABLE_SIZE, Layout
import queue_test
from queue_test import LIVE_STATE, WAITS, fields, name, signed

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


def children_of(lines, thread_lines=False):
    """The children that conv-queue's lines of lists and messages stand
    for, as (name, kind, value): kind "thread" with the thread's summary,
    "text" or "number". With thread_lines, as in a program without the
    thread type, each thread is a text, its address and its summary."""
    found, head, k = [], None, 0
    for line in lines:
        heading = re.fullmatch(r"  (emptyQ|fullQ) threads:( none)?", line)
        thread = re.fullmatch(r"    (0x[0-9a-f]+) (pid: .*?)( \(waits on another place: (.*)\))?",
                              line)
        message = re.fullmatch(r"    buffer\[(\d+)\]: (-?\d+)", line)
        why = re.fullmatch(r"  messages: (.*)", line)
        if heading:
            head, k = heading.group(1), 0
        elif thread:
            found.append((f"{head}[{k}]", "text", f"{thread.group(1)} {thread.group(2)}")
                         if thread_lines else (f"{head}[{k}]", "thread", thread.group(2)))
            if thread.group(3):
                found.append((f"{head}[{k}].queue", "text",
                              f"waits on another place: {thread.group(4)}"))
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


# The printers' bound on a record's messages (MESSAGE_CHILDREN in
# conv_gdb/printers.py), and a record given an absurd count, yet within its
# size, over a buffer that can be read: the threads' words.
MESSAGE_CHILDREN = 1024
BOUND_RECORD = 21
BOUND_WRITES = {"count": 3000, "size": 3000, "rptr": 0, "buffer": BASE + TABLE_SIZE}


def bounded_record():
    """waitArea's bytes with BOUND_WRITES in BOUND_RECORD, and the children
    that the printers give that record on the live target: its first
    MESSAGE_CHILDREN messages, a child that says so, and its fields."""
    words = [w for context, fields_, extra in LAYOUT.thread_records()
             for w in context + fields_ + extra]
    # The thread whose state target.c changes: its state is its 20th word.
    (index, head, k), state = LIVE_STATE
    words[(LAYOUT.threads[index, head][k] - BASE - TABLE_SIZE) // 4 + 19] = state
    data = bytearray(WAITS)
    for field, value in BOUND_WRITES.items():
        at = 28 * BOUND_RECORD + 4 * FIELD_NAMES.index(field)
        data[at:at + 4] = value.to_bytes(4, "big")
    want = [(f"buffer[{k}]", "number", signed(w & 0xFFFFFFFF))
            for k, w in enumerate(words[:MESSAGE_CHILDREN])]
    want += [("messages", "text", f"the first {MESSAGE_CHILDREN} of "
              f"{BOUND_WRITES['count']} shown")] + raw_children(bytes(data), BOUND_RECORD)
    return bytes(data), want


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


# Another build of a program with a queue table, whose table is static, and
# whose thread type, in the build with one, is an unnamed struct that a
# typedef names; the other build describes its threads as plain words.
OTHER_SOURCE = r"""
struct ZEPMessageQueue {
    unsigned emptyQ, fullQ, owner, count, rptr, size, buffer;
};

#ifdef THREAD_TYPE
typedef struct {
    unsigned context[17];
    unsigned next;
    int priority;
    unsigned state, pid, attribute, val, joinQueue, queue;
    unsigned extra[17];
} ZEPThread;
#define THREAD(next, priority, state, pid, queue) \
    {{0}, (unsigned)(next), priority, state, pid, 0, 0, 0, (unsigned)(queue), {0}}
#else
typedef unsigned ThreadWords[42];
#define ZEPThread ThreadWords
#define THREAD(next, priority, state, pid, queue) \
    {[17] = (unsigned)(next), priority, state, pid, [24] = (unsigned)(queue)}
#endif

static struct ZEPMessageQueue __zepQueues[64];
ZEPThread threads[3] = {
    THREAD(&threads[1], 7, 1, 4, 0x1234),
    THREAD(0, 8, 2, 21, &__zepQueues[1].fullQ),
    THREAD(0, 9, 3, 2, &__zepQueues[1].emptyQ),
};
int messages[2] = {-5, 6};
static struct ZEPMessageQueue __zepQueues[64] = {
    [1] = {(unsigned)&threads[2], (unsigned)&threads[0], 3, 1, 1, 2, (unsigned)messages},
};

void _start(void)
{
    __asm__ volatile("" : : "r"(__zepQueues), "r"(threads) : "memory");
    for (;;)
        ;
}
"""
# The other builds' record 1 as the printer sums it up.
OTHER_SUMMARY = "Queue: 1 owner: 3 (pz), size: 2, count: 1"
OTHER_BUILDS = {}


def other_build(thread_type):
    """The other build, with the thread type or without it, compiled once
    for the run by the compiler that built the target."""
    if thread_type not in OTHER_BUILDS:
        compiler = shutil.which("arm-none-eabi-gcc")
        if compiler is None:
            raise AssertionError("no arm-none-eabi-gcc, which built the target, to build another")
        folder = harness.ascii_folder()
        atexit.register(shutil.rmtree, folder)
        source = os.path.join(folder, "other.c")
        with open(source, "w", encoding="utf-8") as f:
            f.write(OTHER_SOURCE)
        elf = os.path.join(folder, "threads.elf" if thread_type else "words.elf")
        subprocess.run([compiler, "-mbig-endian", "-marm", "-nostdlib", "-ffreestanding",
                        "-static", "-O1", "-g", "-Wall", "-Wextra", "-Werror", "-o", elf, source]
                       + (["-DTHREAD_TYPE"] if thread_type else []),
                       check=True, timeout=harness.TIMEOUT)
        OTHER_BUILDS[thread_type] = elf
    return OTHER_BUILDS[thread_type]


def other_commands():
    """What shows an other build's record 1: print, then conv-queue and x,
    which the printer's view is made from."""
    return ["set print max-depth 1", "!print __zepQueues[1]", "!conv-queue 1",
            "!x/7uw &__zepQueues[1]"]


def other_record(outputs, thread_type):
    """The other build's record 1 as print shows it, with its children
    those of conv-queue's lines, each thread a line in the build without
    the thread type, and its raw fields those that x shows; and what print
    showed."""
    lines = outputs[1].splitlines()
    words = [int(w) for w in re.findall(r"\t(\d+)", outputs[2])]
    raw = [(n, "number", w) for n, w in zip(FIELD_NAMES, words)]
    children = children_of(lines[4:], thread_lines=not thread_type) + raw
    return shallow(OTHER_SUMMARY, children), printed(outputs[0])


def added_inferior(program):
    """The command that adds an inferior of program, with no process."""
    return "add-inferior -no-connection -exec " + file_command(program).removeprefix("file ")


def unnamed_threads(text):
    """A record's view at max-depth 1 with its threads shown by no
    printer."""
    return re.sub(r"(\w+\[\d+\]) = pid: [^=]* = \{\.\.\.\}", r"\1 = {...}", text)


def boxed_words(text):
    """A record's view at max-depth 1 with its numbers shown as the arrays
    of one word that they are, whose element lies past that depth."""
    return re.sub(r"(\w+(?:\[\d+\])?) = -?\d+\b", r"\1 = {...}", text)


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

    def test_index_in_summary(self):
        # Only a record on a record's boundary within the table has an
        # index: not one that starts inside a record, nor the one after the
        # table, typedTable's first.
        data = table("queues")
        record = "*(struct ZEPMessageQueue *) ((char *) &__zepQueues + {})"
        cases = [(record.format(14), summary(data[14:], 0)),
                 (record.format(28 * 5), summary(data, 5, indexed=True)),
                 ("__zepQueues[63]", summary(data, 63, indexed=True)),
                 (record.format(1792), "Queue (unused)"),
                 (record.format(1792 + 28 * 2), "Queue owner: 9 (jm), size: 4, count: 1")]
        outputs, errors = self.image(["set print max-depth 0"]
                                     + [f"!print {expression}" for expression, _ in cases])
        self.assertEqual(errors, [])
        self.assertEqual([printed(o).split(" = {")[0] for o in outputs],
                         [want for _, want in cases])

    def test_collection_switches(self):
        # Each printer of the collection is turned off alone: the record's
        # own, the thread's, or the words'; the others go on.
        first = LAYOUT.threads[1, "fullQ"][0]
        thread = f"*(struct ZEPThread *) {first:#x}"
        on = shallow(summary(WAITS, 1), expected_children(1))
        record_raw = "{" + ", ".join(f"{n} = {v}" for n, _, v in raw_children(WAITS, 1)) + "}"
        commands = list(SHALLOW) + [f"!print/r {thread}"]
        names = ("ZEPMessageQueue", "ZEPThread", "word")
        for printer in names:
            commands += [f"!disable pretty-printer global conv;{printer}",
                         "!print waitArea.table[1]", f"!print {thread}",
                         f"enable pretty-printer global conv;{printer}"]
        commands += ["!print waitArea.table[1]"]
        # GDB's own commands for printers read every program file's name.
        outputs, errors = self.image(commands, elf=harness.ascii_copy(harness.TARGET))
        self.assertEqual(errors, [])
        raw_thread = printed(outputs[0])
        thread_on = "pid: 1 (compass) priority: 10 state: 2 = " + raw_thread
        want = {"ZEPMessageQueue": (record_raw, thread_on),
                "ZEPThread": (unnamed_threads(on), raw_thread),
                "word": (boxed_words(on), thread_on)}
        for k, printer in enumerate(names):
            with self.subTest(disabled=printer):
                said, record, shown_thread = outputs[1 + 3 * k:4 + 3 * k]
                # GDB counts its own printers too in the line after.
                self.assertTrue(said.startswith("1 printer disabled\n"), said)
                self.assertEqual((printed(record), printed(shown_thread)), want[printer])
        self.assertEqual(printed(outputs[-1]), on)

    def test_other_builds(self):
        # After the target, another build, whose table is static and whose
        # thread type a typedef names, then one without a thread type,
        # whose threads are lines: each as conv-queue shows it.
        outputs, errors = self.image(["set print max-depth 1", "!print waitArea.table[1]",
                                      file_command(other_build(True))] + other_commands()
                                     + [file_command(other_build(False))] + other_commands())
        self.assertEqual(errors, [])
        self.assertEqual(printed(outputs[0]), shallow(summary(WAITS, 1), expected_children(1)))
        for k, thread_type in enumerate((True, False)):
            with self.subTest(thread_type=thread_type):
                want, seen = other_record(outputs[1 + 3 * k:4 + 3 * k], thread_type)
                self.assertEqual(seen, want)
        # Each thread is a child of its own, named by its place in its list.
        self.assertIn("fullQ[0].queue = waits on another place: 0x1234, fullQ[1] = 0x",
                      outputs[4])


# A message of record 1 written live, its oldest, and the record then. A
# thread's child is read again as it is printed in GDB 13, where GDB gives
# no value's bytes; a message's is a number, read once.
WRITE_MESSAGE = f"set var *(int *) {LAYOUT.buffers[1] + 4 * 5:#x} = -9"
WRITTEN = shallow(summary(WAITS, 1), written({"buffer[5]": -9}))


class ForgetTest(Case):
    """What the printers read outlives neither the target's memory, nor its
    program, nor its process, nor the inferior it was read in."""

    def test_call_stop_and_exit(self):
        # One session: requeue() changes a thread of record 1 and its
        # oldest message, while the record's fields stay as they are, after
        # the table's print read it ahead; at the second stop, $1 holds the
        # table as it was at the first, with record 2's fields before the
        # stop took a thread off its list, and is followed by the record as
        # it is now; the program then ends, with no stop, and the records
        # are the ELF file's.
        outputs, errors = self.attach([file_command(harness.TARGET), "target remote {socket}",
                                       "break ready", "continue"] + list(UNLIMITED) + [
            "set print max-depth 2", "!print waitArea.table", "call requeue()",
            "set print max-depth 1", "!print waitArea.table[1]", "continue",
            "set print max-depth 2", "!print $1", "set print max-depth 1",
            "!print waitArea.table[2]", "continue", "!print waitArea.table[1]"])
        self.assertEqual(errors, [])
        requeued = shallow(summary(WAITS, 1), written(
            {"fullQ[1]": "pid: 2 (vq) priority: -3 state: 2", "buffer[5]": 55}))
        changed = bytearray(WAITS)
        struct.pack_into(">I", changed, 28 * 2, LAYOUT.threads[2, "emptyQ"][1])
        struct.pack_into(">i", changed, 28 * 2 + 12, 1)
        now = [("emptyQ[0]", "thread", "pid: 15 (mirador) priority: 4 state: 1"),
               ("buffer[2]", "number", 0)] + raw_children(bytes(changed), 2)
        cases = [("first stop", live_table()), ("after the call", requeued),
                 ("$1 at the second stop", live_table({1: requeued})),
                 ("record 2 at the second stop", shallow(summary(bytes(changed), 2), now)),
                 ("after the exit", shallow(summary(WAITS, 1), expected_children(1)))]
        self.assertEqual(len(outputs), len(cases))
        for (case, want), output in zip(cases, outputs):
            with self.subTest(case):
                self.assertEqual(printed(output), want)

    def test_inferiors(self):
        # A script that prints the table in the live inferior, then the same
        # program's record in a second inferior, its ELF file alone, then
        # another build's in a third.
        outputs, errors = self.attach(
            [file_command(harness.TARGET), "target remote {socket}", "break ready", "continue",
             added_inferior(harness.TARGET), added_inferior(other_build(False))] + list(UNLIMITED)
            + [WRITE_MESSAGE, "set print max-depth 2", "!print waitArea.table", "inferior 2",
               "set print max-depth 1", "!print waitArea.table[1]", "inferior 3"]
            + other_commands() + ["inferior 1", "kill"])
        self.assertEqual(errors, [])
        self.assertEqual(printed(outputs[0]), live_table({1: WRITTEN}))
        self.assertEqual(printed(outputs[1]), shallow(summary(WAITS, 1), expected_children(1)))
        want, seen = other_record(outputs[2:], False)
        self.assertEqual(seen, want)

    def test_next_prompt(self):
        # On a terminal, where each command has its prompt: after kill, the
        # records are the ELF file's.
        socket, _ = self.start_target()
        # GDB 16 and later style a value's history number on a terminal.
        screen = self.terminal(["set osabi none", "set confirm off", "set width 0",
                                "set height 0", "set style enabled off",
                                "source " + harness.EXTENSION,
                                "set conv-program " + harness.CONV,
                                file_command(harness.TARGET), "target remote " + socket,
                                "break ready", "continue"] + list(UNLIMITED)
                               + [WRITE_MESSAGE, "set print max-depth 2", "print waitArea.table",
                                  "kill",
                                  "set print max-depth 1", "print waitArea.table[1]",
                                  f"echo {harness.MARK}\\n"])
        values = re.findall(r"\$\d+ = ([^\r\n]*)", screen)
        self.assertEqual(values, [live_table({1: WRITTEN}),
                                  shallow(summary(WAITS, 1), expected_children(1))])


if __name__ == "__main__":
    main(sys.argv)
