"""The command conv-queue INDEX [ADDRESS]: one queue in full, with the
threads of its two waiting lists followed through the target's memory and
its pending messages in order."""
import re

import gdb

from . import records, report, running, settings, state, target
from .entry import entry_point, refuse, write
from .errors import Failure

USAGE = "usage: conv-queue INDEX [ADDRESS]"


def queue_view(argument, program):
    """The lines that show one queue in full; any failure of the command as
    a whole raises Failure with its one line."""
    index, rest = queue_index(argument)
    address = target.table_address(rest, USAGE)
    target.check_big_endian()
    table = target.read_table(address)
    block = conv_block(program, table, index)
    fields = records.record_fields(table, index)
    if fields["size"] == 0:
        return block
    names = process_names(program)
    lines = block + [f"  rptr: {fields['rptr']}, buffer: {fields['buffer']:#x}"]
    for head in ("emptyQ", "fullQ"):
        where = records.head_address(address, index, head)
        lines += records.waiting_list(head, fields[head], where, names, target.read)
    return lines + records.messages(fields, target.read)


def queue_index(argument):
    """INDEX, a decimal record number, and the rest of the line."""
    words = argument.strip().split(None, 1)
    if not words:
        raise Failure(f"conv: no queue index; {USAGE}")
    word = words[0]
    if not (word.isascii() and word.isdigit()) or int(word) >= records.RECORDS:
        raise Failure(f"conv: {word} is not a queue index from 0 to {records.RECORDS - 1}; "
                      f"{USAGE}")
    return int(word), words[1] if len(words) > 1 else ""


def conv_block(program, table, index):
    """conv's own lines for record index of table."""
    block = report.queue_block(running.report(program, table), index)
    if block is None:
        raise Failure(f"conv: {program} printed no block for queue {index}")
    return block


def process_names(program):
    """The names that conv gives process IDs 0 to 15, and an ID past them,
    learnt once for each program."""
    if program not in state.NAMES:
        names = report.process_names(running.report(program, records.names_table()))
        if names is None:
            raise Failure(f"conv: {program} printed no process names")
        state.NAMES[program] = names
    return state.NAMES[program]


def no_completion(_):
    return []


class ConvQueueCommand(gdb.Command):
    """Show one queue of the target's message-queue table in full.

Usage: conv-queue INDEX [ADDRESS]

Shows record INDEX, 0 to 63, of the table at ADDRESS, as the conv command
takes it, or at &__zepQueues without one: conv's report of the record, its
rptr and buffer, the threads waiting on it while it is empty (emptyQ) and
while it is full (fullQ) in list order, each with its address, pid and
process name, priority and state, and its pending messages, the oldest
first. A list stops at a thread seen twice, after 256 threads, or at a
thread that cannot be read; a thread whose queue field does not hold the
address of its list's head is marked as waiting on another place.
The manual tells the rest: "man conv" (conv.txt beside conv.exe on Windows)."""

    def __init__(self):
        super().__init__("conv-queue", gdb.COMMAND_DATA)

    @entry_point(no_completion)
    def complete(self, text, word):
        """ADDRESS completes as it does for conv; INDEX has nothing to
        complete."""
        index = re.match(r"\s*\S+\s+", text)
        if index is None:
            return []
        address = text[index.end():]
        before = address[:len(address) - len(word or "")]
        lines = gdb.execute("complete conv " + address, to_string=True).splitlines()
        done = [line[len("conv "):] for line in lines
                if line.startswith("conv ") and not line.endswith("***")]
        return [d[len(before):] for d in done if d.startswith(before)]

    @entry_point(refuse)
    def invoke(self, argument, from_tty):
        self.dont_repeat()
        write("".join(line + "\n" for line in queue_view(argument, settings.program())))


def register():
    ConvQueueCommand()
