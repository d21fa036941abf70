"""The command conv [ADDRESS]: conv's report of the table."""
import gdb

from . import running, settings, target
from .entry import entry_point, refuse, write


def report(argument, limit=None):
    """conv's report of the table at ADDRESS, argument, or at its symbol
    without one; any failure raises Failure with its one line."""
    return running.report(settings.program(), table(argument), limit)


def table(argument):
    """The bytes of the table at ADDRESS, argument, or at its symbol without
    one, from a big-endian target."""
    address = target.table_address(argument.strip())
    target.check_big_endian()
    return target.read_table(address)


class ConvCommand(gdb.Command):
    """Print conv's report of the target's message-queue table.

Usage: conv [ADDRESS]

Reads the 1792 bytes of the table at ADDRESS, any expression that yields
an address, or at &__zepQueues without one, and prints what the conv
program reports on them. "set conv-program PATH" chooses the program.
"conv-queue INDEX" shows one queue in full, with its waiting threads and
its messages; "layout conv" shows the report in a TUI window at each stop.
The manual tells the rest: "man conv" (conv.txt beside conv.exe on Windows)."""

    def __init__(self):
        super().__init__("conv", gdb.COMMAND_DATA, gdb.COMPLETE_EXPRESSION)

    @entry_point(refuse)
    def invoke(self, argument, from_tty):
        self.dont_repeat()
        write(report(argument))


def register():
    ConvCommand()
