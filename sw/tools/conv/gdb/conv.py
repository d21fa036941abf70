"""conv for GDB: the command `conv [ADDRESS]` reads the message-queue table
of the debugged target and prints the report of the conv program on it.

Load it with `source PATH/share/conv/gdb/conv.py`, for example from
~/.gdbinit. The decoding is conv's own: this only reads the table's bytes
from the target, which it never writes, and runs conv on a copy of them.
"""
import os
import subprocess
import tempfile

import gdb

TABLE_SIZE = 1792
TABLE_SYMBOL = "__zepQueues"
USAGE = "usage: conv [ADDRESS]"
PROGRAM_NAME = "conv.exe" if os.name == "nt" else "conv"

# Installed as PREFIX/share/conv/gdb/conv.py, beside PREFIX/bin/conv.
HERE = os.path.dirname(os.path.abspath(__file__))
INSTALLED_PROGRAM = os.path.normpath(os.path.join(HERE, "..", "..", "..", "bin", PROGRAM_NAME))


def default_program():
    if os.path.isfile(INSTALLED_PROGRAM) and os.access(INSTALLED_PROGRAM, os.X_OK):
        return INSTALLED_PROGRAM
    return PROGRAM_NAME


class ConvProgram(gdb.Parameter):
    """The conv program that the conv command runs.

By default the conv installed beside this extension, else conv on PATH.
An empty value restores the default."""

    set_doc = "Set the conv program that the conv command runs."
    show_doc = "Show the conv program that the conv command runs."

    def __init__(self):
        super().__init__("conv-program", gdb.COMMAND_DATA, gdb.PARAM_OPTIONAL_FILENAME)
        self.value = ""

    def program(self):
        return self.value or default_program()

    def get_set_string(self):
        return ""

    def get_show_string(self, svalue):
        return f'The conv program is "{self.program()}".'


def table_address(argument):
    """The table's address: ADDRESS evaluated, or that of its symbol."""
    if not argument:
        try:
            return int(gdb.parse_and_eval("&" + TABLE_SYMBOL))
        except gdb.error:
            raise gdb.GdbError(f"conv: no symbol {TABLE_SYMBOL} in the program; {USAGE}") from None
    try:
        value = gdb.parse_and_eval(argument)
        # An array or a function stands for its address, as with x.
        if value.type.strip_typedefs().code in (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_FUNC):
            value = value.address
        address = int(value)
    except gdb.error as error:
        raise gdb.GdbError(f"conv: {argument}: {error}") from None
    # A register or an integer with its top bit set is still an address.
    if address < 0:
        address += 1 << (8 * value.type.sizeof)
    return address


def check_big_endian():
    if "little endian" in gdb.execute("show endian", to_string=True):
        raise gdb.GdbError("conv: the target is little-endian; conv reads the table of a "
                           "big-endian target")


def read_table(address):
    try:
        return bytes(gdb.selected_inferior().read_memory(address, TABLE_SIZE))
    except gdb.error as error:
        message = f"conv: cannot read {TABLE_SIZE} bytes at {address:#x}: {error}"
        raise gdb.GdbError(message) from None


def failure(program, proc):
    """conv's own message, its last line on standard error or else on
    standard output, with how it ended."""
    if proc.returncode < 0:
        ended = f"killed by signal {-proc.returncode}"
    else:
        ended = f"exit status {proc.returncode}"
    for stream in (proc.stderr, proc.stdout):
        lines = stream.decode("utf-8", "replace").strip().splitlines()
        if lines:
            return f"conv: {program} failed ({ended}): {lines[-1].strip()}"
    return f"conv: {program} failed ({ended})"


def run_conv(program, table):
    """conv's report of table, from a copy that the command removes."""
    with tempfile.TemporaryDirectory(prefix="conv-gdb-") as folder:
        dump = os.path.join(folder, "queues.dump")
        with open(dump, "wb") as f:
            f.write(table)
        try:
            proc = subprocess.run([program, dump], stdin=subprocess.DEVNULL, capture_output=True,
                                  check=False)
        except OSError as error:
            raise gdb.GdbError(f"conv: cannot run {program}: {error.strerror}") from None
    if proc.returncode != 0:
        raise gdb.GdbError(failure(program, proc))
    # GDB ends lines as its host does; a Windows conv's CR LF would double up.
    return proc.stdout.decode("utf-8", "replace").replace("\r\n", "\n")


class ConvCommand(gdb.Command):
    """Print conv's report of the target's message-queue table.

Usage: conv [ADDRESS]

Reads the 1792 bytes of the table at ADDRESS, any expression that yields
an address, or at &__zepQueues without one, and prints what the conv
program reports on them. "set conv-program PATH" chooses the program."""

    def __init__(self, program):
        super().__init__("conv", gdb.COMMAND_DATA)
        self.conv_program = program

    def invoke(self, argument, from_tty):
        self.dont_repeat()
        address = table_address(argument.strip())
        check_big_endian()
        table = read_table(address)
        gdb.write(run_conv(self.conv_program.program(), table))


ConvCommand(ConvProgram())
