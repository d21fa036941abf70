"""conv for GDB: the command `conv [ADDRESS]` reads the message-queue table
of the debugged target and prints the report of the conv program on it.

Load it with `source PATH/conv.py`, for example from ~/.gdbinit; the
Debian package loads it for every session. The decoding is conv's own: this
only reads the table's bytes from the target, which it never writes, and
runs conv on a copy of them.
"""
import inspect
import os
import shutil
import subprocess
import tempfile

import gdb

TABLE_SIZE = 1792
TABLE_SYMBOL = "__zepQueues"
USAGE = "usage: conv [ADDRESS]"
PROGRAM_NAME = "conv.exe" if os.name == "nt" else "conv"

# The Windows zip has conv.exe beside this file; an installed prefix has
# PREFIX/share/conv/gdb/conv.py and PREFIX/bin/conv. GDB leaves __file__ as
# it was when another script, such as the Debian package's loader, sources
# this one; the code itself knows which file it was read from.
HERE = os.path.dirname(os.path.abspath(inspect.currentframe().f_code.co_filename))
PROGRAMS_BESIDE = (os.path.join(HERE, PROGRAM_NAME),
                   os.path.normpath(os.path.join(HERE, "..", "..", "..", "bin", PROGRAM_NAME)))


def default_program():
    for program in PROGRAMS_BESIDE:
        if os.path.isfile(program) and os.access(program, os.X_OK):
            return program
    return shutil.which(PROGRAM_NAME) or PROGRAM_NAME


class ConvProgram(gdb.Parameter):
    """The conv program that the conv command runs.

By default the conv in this extension's folder, else the one installed
beside it, else conv on PATH. An empty value restores the default."""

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
        address = evaluate(argument)
        bits = 8 * gdb.parse_and_eval("(char *) 0").type.sizeof
    # Whatever the expression, the user gets one line: an odd value can make
    # the API raise more than gdb.error.
    except Exception as error:
        raise gdb.GdbError(f"conv: {argument}: {error}") from None
    # GDB would read a wider address at its low bits, or wrap a table that
    # runs past the top: both are another place than the one named.
    if address >> bits:
        raise gdb.GdbError(f"conv: {argument}: {address:#x} does not fit in the target's "
                           f"{bits}-bit addresses")
    if (address + TABLE_SIZE - 1) >> bits:
        raise gdb.GdbError(f"conv: {argument}: the table at {address:#x} runs past the end of "
                           f"the target's {bits}-bit addresses")
    return address


def evaluate(expression):
    """The address that expression yields."""
    value = gdb.parse_and_eval(expression)
    # An array or a function stands for its address, as with x.
    if value.type.strip_typedefs().code in (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_FUNC):
        value = value.address
        if value is None:
            raise ValueError("it has no address in the target's memory")
    address = int(value)
    # A register or an integer with its top bit set is still an address.
    if address < 0:
        address += 1 << (8 * value.type.sizeof)
    return address


def check_big_endian():
    if "little endian" in gdb.execute("show endian", to_string=True):
        raise gdb.GdbError("conv: the target is little-endian; conv reads the table of a "
                           "big-endian target (if GDB has guessed wrong, \"set endian big\" or "
                           "load the program with \"file\")")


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
    try:
        with tempfile.TemporaryDirectory(prefix="conv-gdb-") as folder:
            dump = os.path.join(folder, "queues.dump")
            with open(dump, "wb") as f:
                f.write(table)
            proc = start(program, dump)
    except OSError as error:
        where = f" in {os.path.dirname(error.filename)}" if error.filename else ""
        raise gdb.GdbError(f"conv: cannot keep a copy of the table{where}: {error.strerror}") \
            from None
    if proc.returncode != 0:
        raise gdb.GdbError(failure(program, proc))
    # GDB ends lines as its host does; a Windows conv's CR LF would double up.
    return proc.stdout.decode("utf-8", "replace").replace("\r\n", "\n")


def start(program, dump):
    try:
        return subprocess.run([program, dump], stdin=subprocess.DEVNULL, capture_output=True,
                              check=False)
    except OSError as error:
        raise gdb.GdbError(f"conv: cannot run {program}: {error.strerror}") from None


class ConvCommand(gdb.Command):
    """Print conv's report of the target's message-queue table.

Usage: conv [ADDRESS]

Reads the 1792 bytes of the table at ADDRESS, any expression that yields
an address, or at &__zepQueues without one, and prints what the conv
program reports on them. "set conv-program PATH" chooses the program."""

    def __init__(self, program):
        super().__init__("conv", gdb.COMMAND_DATA, gdb.COMPLETE_EXPRESSION)
        self.conv_program = program

    def invoke(self, argument, from_tty):
        self.dont_repeat()
        address = table_address(argument.strip())
        check_big_endian()
        table = read_table(address)
        gdb.write(run_conv(self.conv_program.program(), table))


ConvCommand(ConvProgram())
