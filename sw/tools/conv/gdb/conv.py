"""conv for GDB: the command `conv [ADDRESS]` reads the message-queue table
of the debugged target and prints the report of the conv program on it.

Load it with `source PATH/conv.py`, for example from ~/.gdbinit; the
Debian package loads it for every session. The decoding is conv's own: this
only reads the table's bytes from the target, which it never writes, and
runs conv on a copy of them.
"""
import contextlib
import inspect
import os
import shutil
import subprocess
import sys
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


def host_text(text):
    """text as GDB can print it in its host character set, which in the C
    locale is ASCII: a byte that the set cannot carry shows as \\xNN. GDB
    raises for any character of an error or a show string that it cannot
    convert."""
    data = text.encode(sys.getfilesystemencoding(), "surrogateescape")
    try:
        return data.decode(gdb.host_charset(), "backslashreplace")
    except LookupError:
        return data.decode("ascii", "backslashreplace")


def default_program():
    for program in PROGRAMS_BESIDE:
        if os.path.isfile(program) and os.access(program, os.X_OK):
            return program
    return shutil.which(PROGRAM_NAME) or PROGRAM_NAME


class ConvProgram(gdb.Parameter):
    """The conv program that the conv command runs.

By default the conv in this extension's folder, else the one installed
beside it, else conv on PATH. An empty value restores the default. The
path may be quoted as for the file command."""

    set_doc = "Set the conv program that the conv command runs."
    show_doc = "Show the conv program that the conv command runs."

    def __init__(self):
        # Sourcing the extension again makes a new setting: it keeps the
        # value that the user gave the one before it.
        try:
            earlier = setting_as_typed()
        except RuntimeError:
            earlier = ""
        super().__init__("conv-program", gdb.COMMAND_DATA, gdb.PARAM_OPTIONAL_FILENAME)
        # A value whose bytes are not text in the locale cannot be given
        # back; the default serves then.
        if earlier:
            try:
                gdb.execute("set conv-program " + earlier, to_string=True)
            except UnicodeError:
                pass

    def program(self):
        """The path set, without the quotes that GDB's file command takes,
        or else the default."""
        typed = setting_as_typed()
        if typed[:1] in ("'", '"'):
            words = gdb.string_to_argv(typed)
            if len(words) == 1:
                return words[0]
        return typed or default_program()

    def get_set_string(self):
        return ""

    def get_show_string(self, svalue):
        return host_text(f'The conv program is "{self.program()}".')


def setting_as_typed():
    """conv-program's value as typed. GDB cannot hand a value over as a
    string where its host character set lacks one of the value's bytes (a
    path with an accent, in the C locale), so such a value is read as bytes,
    by GDB's own function in C, whatever the current language."""
    try:
        return gdb.parameter("conv-program") or ""
    except UnicodeError:
        pass
    with language_c():
        gdb.execute('set $_conv_program = $_gdb_setting_str("conv-program")', to_string=True)
    value = gdb.convenience_variable("_conv_program")
    gdb.set_convenience_variable("_conv_program", None)
    return value.string(sys.getfilesystemencoding(), "surrogateescape")


@contextlib.contextmanager
def language_c():
    """For the command's own expressions, which are C: the user's language
    is set back after them."""
    language = gdb.parameter("language")
    gdb.execute("set language c", to_string=True)
    try:
        yield
    finally:
        gdb.execute("set language " + language, to_string=True)


def table_address(argument):
    """The table's address: ADDRESS evaluated, or that of its symbol."""
    if not argument:
        return symbol_address()
    try:
        bits = address_bits()
        address = evaluate(argument, bits)
    # Whatever the expression, the user gets one line: an odd value can make
    # the API raise more than gdb.error.
    except Exception as error:
        raise gdb.GdbError(host_text(f"conv: {argument}: {error}")) from None
    # GDB would read a wider address at its low bits, or wrap a table that
    # runs past the top: both are another place than the one named.
    if address >> bits:
        raise gdb.GdbError(host_text(f"conv: {argument}: {address:#x} does not fit in the "
                                     f"target's {bits}-bit addresses"))
    if (address + TABLE_SIZE - 1) >> bits:
        raise gdb.GdbError(host_text(f"conv: {argument}: the table at {address:#x} runs past "
                                     f"the end of the target's {bits}-bit addresses"))
    return address


def symbol_address():
    """The table symbol's address, from its debug information, or else from
    the program's symbol table, read in C whatever the current language."""
    try:
        symbol = gdb.lookup_global_symbol(TABLE_SYMBOL) or gdb.lookup_static_symbol(TABLE_SYMBOL)
        if symbol is not None:
            return int(symbol.value().address)
    # As when the connection to the target is lost.
    except gdb.error as error:
        raise gdb.GdbError(host_text(f"conv: {error}")) from None
    try:
        with language_c():
            return int(gdb.parse_and_eval("&" + TABLE_SYMBOL))
    except gdb.error:
        raise gdb.GdbError(f"conv: no symbol {TABLE_SYMBOL} in the program; {USAGE}") from None


def address_bits():
    """The width of the target's addresses, from its architecture."""
    architecture = gdb.selected_inferior().architecture()
    return 8 * architecture.integer_type(8).pointer().sizeof


def evaluate(expression, bits):
    """The address that expression yields, in the current language."""
    value = gdb.parse_and_eval(expression)
    # An array or a function stands for its address, as with x.
    if value.type.strip_typedefs().code in (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_FUNC):
        value = value.address
        if value is None:
            raise ValueError("it has no address in the target's memory")
    address = int(value)
    # A register or an integer with its top bit set is still an address.
    # As x does, a value as wide as an address or narrower extends to the
    # address's width; a wider one keeps its own, and is refused.
    if address < 0:
        address += 1 << max(bits, 8 * value.type.sizeof)
    return address


def check_big_endian():
    if "little endian" in gdb.execute("show endian", to_string=True):
        raise gdb.GdbError("conv: the target is little-endian; conv reads the table of a "
                           "big-endian target (if GDB has guessed wrong, \"set endian big\" or "
                           "load the program with \"file\")")


def read_table(address):
    try:
        return bytes(gdb.selected_inferior().read_memory(address, TABLE_SIZE))
    # A lost connection raises gdb.error, not gdb.MemoryError.
    except gdb.error as error:
        message = f"conv: cannot read {TABLE_SIZE} bytes at {address:#x}: {error}"
        raise gdb.GdbError(host_text(message)) from None


def failure(program, proc, what):
    """What went wrong, with conv's own message, its last line on standard
    error or else on standard output, and how it ended."""
    if proc.returncode < 0:
        ended = f"killed by signal {-proc.returncode}"
    else:
        ended = f"exit status {proc.returncode}"
    for stream in (proc.stderr, proc.stdout):
        lines = decode(stream).strip().splitlines()
        if lines:
            return host_text(f"conv: {program} {what} ({ended}): {lines[-1].strip()}")
    return host_text(f"conv: {program} {what} ({ended})")


def decode(output):
    """conv's output as text; a byte that is not UTF-8 shows as \\xNN."""
    return output.decode("utf-8", "backslashreplace")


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
        raise gdb.GdbError(host_text(f"conv: cannot keep a copy of the table{where}: "
                                     f"{error.strerror}")) from None
    if proc.returncode != 0:
        raise gdb.GdbError(failure(program, proc, "failed"))
    if not proc.stdout.strip():
        raise gdb.GdbError(failure(program, proc, "printed no report"))
    # GDB ends lines as its host does; a Windows conv's CR LF would double up.
    return decode(proc.stdout).replace("\r\n", "\n")


def start(program, dump):
    try:
        return subprocess.run([program, dump], stdin=subprocess.DEVNULL, capture_output=True,
                              check=False)
    except OSError as error:
        raise gdb.GdbError(host_text(f"conv: cannot run {program}: {error.strerror}")) from None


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
