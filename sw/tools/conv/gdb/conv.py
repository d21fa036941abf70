"""conv for GDB: the command `conv [ADDRESS]` reads the message-queue table
of the debugged target and prints the report of the conv program on it;
the TUI window conv (`layout conv`) shows that report at every stop, with
what changed since the stop before in reverse video.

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
    convert. A path holds its bytes as Python decodes file names, which in
    the C locale is UTF-8 or ASCII, whichever the GDB chose; a letter that
    Python's file-name encoding lacks came as UTF-8, from GDB or conv."""
    try:
        data = text.encode(sys.getfilesystemencoding(), "surrogateescape")
    except UnicodeEncodeError:
        data = text.encode("utf-8", "surrogateescape")
    try:
        return data.decode(gdb.host_charset(), "backslashreplace")
    except LookupError:
        return data.decode("ascii", "backslashreplace")


def file_name(text):
    """A path that GDB handed over, as UTF-8 whatever the locale, as Python
    takes file names, whose encoding is ASCII in GDB 18's C locale."""
    return os.fsdecode(text.encode("utf-8", "surrogateescape"))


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
            try:
                words = gdb.string_to_argv(typed)
            # GDB takes only UTF-8 text, and such a value is not: it is
            # then taken as it stands.
            except UnicodeError:
                words = []
            if len(words) == 1:
                return file_name(words[0])
        return file_name(typed) if typed else default_program()

    def get_set_string(self):
        return ""

    def get_show_string(self, svalue):
        return host_text(f'The conv program is "{self.program()}".')


def setting_as_typed():
    """conv-program's value as typed, as GDB's own functions take text:
    UTF-8, a byte that is not UTF-8 held as Python holds it in a file name.
    GDB cannot hand a value over as a string where its host character set
    lacks one of the value's bytes (a path with an accent, in the C locale),
    so such a value is read as bytes, by GDB's own function in C, whatever
    the current language."""
    try:
        return gdb.parameter("conv-program") or ""
    except UnicodeError:
        pass
    with language_c():
        gdb.execute('set $_conv_program = $_gdb_setting_str("conv-program")', to_string=True)
    value = gdb.convenience_variable("_conv_program")
    gdb.set_convenience_variable("_conv_program", None)
    return value.string("utf-8", "surrogateescape")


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


def symbol_address():
    """The table symbol's address, from its debug information, or else from
    the program's symbol table, read in C whatever the current language."""
    try:
        symbol = gdb.lookup_global_symbol(TABLE_SYMBOL) or gdb.lookup_static_symbol(TABLE_SYMBOL)
        if symbol is not None:
            return int(symbol.value().address)
    # As when the connection to the target is lost.
    except gdb.error as error:
        raise gdb.GdbError(f"conv: {error}") from None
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
        return table_bytes(address)
    # A lost connection raises gdb.error, not gdb.MemoryError.
    except gdb.error as error:
        message = f"conv: cannot read {TABLE_SIZE} bytes at {address:#x}: {error}"
        raise gdb.GdbError(message) from None


def table_bytes(address):
    """The table's bytes, read through a value of its size where GDB has
    Value.bytes (GDB 14 and later): in GDB 16 and later, Inferior.read_memory
    after the GDB server has gone leaves GDB without a current thread, on
    which it aborts at its next command. GDB 13's read_memory is sound."""
    inferior = gdb.selected_inferior()
    if not hasattr(gdb.Value, "bytes"):
        return bytes(inferior.read_memory(address, TABLE_SIZE))
    byte = inferior.architecture().integer_type(8, False)
    value = gdb.Value(address).cast(byte.array(TABLE_SIZE - 1).pointer()).dereference()
    value.fetch_lazy()
    return value.bytes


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
            return f"conv: {program} {what} ({ended}): {lines[-1].strip()}"
    return f"conv: {program} {what} ({ended})"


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
        raise gdb.GdbError(f"conv: cannot keep a copy of the table{where}: {error.strerror}") \
            from None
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
        raise gdb.GdbError(f"conv: cannot run {program}: {error.strerror}") from None


def report(argument, program):
    """conv's report of the table at ADDRESS, argument, or at its symbol
    without one; any failure raises gdb.GdbError with its one line, which
    may hold what GDB's character set cannot: see host_text."""
    address = table_address(argument.strip())
    check_big_endian()
    return run_conv(program, read_table(address))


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
        try:
            text = report(argument, self.conv_program.program())
        except gdb.GdbError as error:
            raise gdb.GdbError(host_text(str(error))) from None
        gdb.write(text)


class ConvWindowAddress(gdb.Parameter):
    """The table that the TUI window conv shows.

An ADDRESS expression, as for the conv command, evaluated again at each
refresh, so that $r4 follows the register. Empty: the table __zepQueues."""

    set_doc = "Set the table that the conv window shows."
    show_doc = "Show the table that the conv window shows."

    def __init__(self):
        super().__init__("conv-window-address", gdb.COMMAND_DATA, gdb.PARAM_STRING_NOESCAPE)

    def get_set_string(self):
        for window in WINDOWS:
            window.refresh(moved=True)
        return ""

    def get_show_string(self, svalue):
        return host_text(f"The conv window shows the table at {svalue or TABLE_SYMBOL}.")


class ConvWindow:
    """The TUI window conv: the report of the table, read again at every
    stop, with the lines that changed since the stop before in reverse
    video, record by record."""

    def __init__(self, tui):
        self.tui = tui
        self.good = self.baseline = self.failure = None
        self.top = self.left = 0
        self.exited = False
        if not WINDOWS:
            gdb.events.stop.connect(on_stop)
            gdb.events.exited.connect(on_exit)
        WINDOWS.append(self)
        self.refresh(moved=False)

    def close(self):
        WINDOWS.remove(self)
        if not WINDOWS:
            gdb.events.stop.disconnect(on_stop)
            gdb.events.exited.disconnect(on_exit)

    def render(self):
        """GDB redraws the window: after tui enable, or a resize. Once the
        program has exited, its last report stays."""
        if self.exited:
            self.draw()
        else:
            self.refresh(moved=False)
        redraw_border_soon()

    def refresh(self, moved):
        """Reads the table again. After a stop or a new address, what changed
        is what differs from the report shown before; a redraw keeps the
        comparison it had."""
        try:
            text = report(window_address(), PROGRAM.program())
        except gdb.GdbError as error:
            self.failure = str(error)
        # The command window must never show a traceback.
        except Exception as error:
            self.failure = f"conv: {error}"
        else:
            if moved:
                self.baseline = self.good
            self.good, self.failure = text, None
        self.draw()

    def vscroll(self, lines):
        self.top += lines
        self.draw()

    def hscroll(self, columns):
        self.left += columns
        self.draw()

    def draw(self):
        if not self.tui.is_valid():
            return
        rows = [(self.failure, False)] if self.failure else marked(self.baseline, self.good)
        rows = [("".join(c for c in text if c.isprintable()), mark) for text, mark in rows]
        width, height = self.tui.width, self.tui.height
        self.top = max(0, min(self.top, len(rows) - height))
        self.left = max(0, min(self.left, max(len(text) for text, _ in rows) - width))
        title = host_text(self.title())
        if title != self.tui.title:
            self.tui.title = title
            redraw_border_soon()
        cells = []
        for text, mark in rows[self.top:self.top + height]:
            cell = host_text(text[self.left:self.left + width].ljust(width))
            cells.append(f"\x1b[7m{cell}\x1b[0m" if mark else cell)
        self.tui.erase()
        self.tui.write("".join(cells))

    def title(self):
        try:
            title = f"conv {window_address()}".strip()
        except gdb.GdbError:
            title = "conv ?"
        return title + " (the program has exited)" if self.exited else title


def window_address():
    """conv-window-address, which GDB cannot hand over as text where the
    locale's character set lacks one of its bytes."""
    try:
        return WINDOW_ADDRESS.value or ""
    except UnicodeError:
        raise gdb.GdbError("conv: conv-window-address holds a letter that this locale cannot "
                           "carry; a UTF-8 locale can") from None


def marked(before, after):
    """after's lines, each with whether it differs from before, record by
    record; a record that turned from unused to in use, or back, is marked
    whole. Nothing is marked without a report before."""
    old = blocks(before or after)
    rows = []
    for record, lines in blocks(after).items():
        was = old.get(record, [])
        whole = len(was) != len(lines)
        rows += [(line, whole or line != was[i]) for i, line in enumerate(lines)]
    return rows


def blocks(text):
    """{record: its lines} of a report, in order; the size line is record -1,
    and the closing empty line belongs to the last record."""
    found, record = {}, -1
    for line in text.splitlines():
        if line.startswith("Queue: "):
            record = line.split()[1]
        found.setdefault(record, []).append(line)
    return found


def redraw_border_soon():
    """Lays the window out again once GDB is back at its prompt, unless that
    is asked already or under way: the relayout itself redraws it."""
    global border
    if border is None:
        border = "asked"
        gdb.post_event(redraw_border)


def redraw_border():
    """GDB shows a window's title only where it draws the window's border
    for a new layout, which a resize of the terminal is not: the window is
    laid out again, one line shorter and back, or longer and back where it
    cannot shrink."""
    global border
    border = "drawing"
    try:
        for steps in (("-1", "+1"), ("+1", "-1")):
            try:
                for step in steps:
                    gdb.execute("tui window height conv " + step, to_string=True)
                return
            except gdb.error:
                pass
    finally:
        border = None


def on_stop(_):
    for window in WINDOWS:
        window.exited = False
        window.refresh(moved=True)


def on_exit(_):
    for window in WINDOWS:
        window.exited = True
        window.draw()


def register_window():
    """The window conv, and the layout conv that shows it between the source
    and the command windows, where GDB has a TUI."""
    try:
        gdb.register_window_type("conv", ConvWindow)
        gdb.execute("tui new-layout conv src 1 conv 1 status 0 cmd 1", to_string=True)
    except (AttributeError, RuntimeError, gdb.error):
        pass


WINDOWS = []
# None, or "asked" or "drawing" while a relayout of the window is on its way.
border = None
PROGRAM = ConvProgram()
WINDOW_ADDRESS = ConvWindowAddress()
ConvCommand(PROGRAM)
register_window()
