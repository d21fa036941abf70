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
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

import gdb
import gdb.printing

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
            # "" is an empty value too.
            if len(words) == 1:
                typed = words[0]
        return file_name(typed) if typed else default_program()

    def get_set_string(self):
        # The windows read again with the new program, whose path GDB may be
        # unable to hand over for them to compare.
        for window in WINDOWS:
            window.stale = True
        FACTS.clear()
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
        return target_bytes(address, TABLE_SIZE)
    # A lost connection raises gdb.error, not gdb.MemoryError.
    except gdb.error as error:
        message = f"conv: cannot read {TABLE_SIZE} bytes at {address:#x}: {error}"
        raise gdb.GdbError(message) from None


def target_bytes(address, size):
    """size bytes of the target's memory, read through a value of that size
    where GDB has Value.bytes (GDB 14 and later): in GDB 16 and later,
    Inferior.read_memory after the GDB server has gone leaves GDB without a
    current thread, on which it aborts at its next command. GDB 13's
    read_memory is sound."""
    inferior = gdb.selected_inferior()
    if not hasattr(gdb.Value, "bytes"):
        return bytes(inferior.read_memory(address, size))
    byte = inferior.architecture().integer_type(8, False)
    value = gdb.Value(address).cast(byte.array(size - 1).pointer()).dereference()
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


def run_conv(program, table, limit=None):
    """conv's report of table, from a copy that the command removes; with a
    limit, in seconds, conv is stopped after it."""
    try:
        with tempfile.TemporaryDirectory(prefix="conv-gdb-") as folder:
            dump = os.path.join(folder, "queues.dump")
            with open(dump, "wb") as f:
                f.write(table)
            proc = start(program, dump, limit)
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


def start(program, dump, limit=None):
    """conv run on dump, in a session of its own, which is killed whole,
    with any child that holds its output open, at Ctrl-C or after limit
    seconds, if any."""
    try:
        proc = subprocess.Popen([program, dump], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)
    except OSError as error:
        raise gdb.GdbError(f"conv: cannot run {program}: {error.strerror}") from None
    try:
        stdout, stderr = proc.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        kill_session(proc)
        raise gdb.GdbError(f"conv: {program} took longer than {limit} s; the window stopped "
                           f"it") from None
    except BaseException:
        kill_session(proc)
        raise
    return subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)


def kill_session(proc):
    """Kills conv's session (on Windows, which has none, conv alone) while
    conv, not yet waited for, still holds its number, then waits for conv."""
    with contextlib.suppress(OSError):
        if hasattr(os, "killpg"):
            os.killpg(proc.pid, 9)
        else:
            proc.kill()
    proc.communicate()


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


# The TUI window conv.

# How long the window waits for conv at a refresh, in seconds: GDB waits
# with it, and a conv takes a few milliseconds.
WINDOW_LIMIT = 2
EXITED = " (the program has exited)"
RUNNING = " (running; the report of the last stop)"


class ConvWindowAddress(gdb.Parameter):
    """The table that the TUI window conv shows.

An ADDRESS expression, as for the conv command, evaluated again at each
refresh, so that $r4 follows the register. Empty: the table __zepQueues.
The window refuses an ADDRESS that calls a function in the program."""

    set_doc = "Set the table that the conv window shows."
    show_doc = "Show the table that the conv window shows."

    def __init__(self):
        super().__init__("conv-window-address", gdb.COMMAND_DATA, gdb.PARAM_STRING_NOESCAPE)

    def get_set_string(self):
        for window in WINDOWS:
            window.stale = True
        return ""

    def get_show_string(self, svalue):
        return host_text(f"The conv window shows the table at {svalue or TABLE_SYMBOL}.")


def window_report():
    """The report that the window shows. Its ADDRESS may not call a function
    in the program: that would change the target, and could stop it."""
    with calls_refused():
        address = table_address(window_address().strip())
    check_big_endian()
    return report_of(PROGRAM.program(), read_table(address))


def report_of(program, table):
    """conv's report of table: the last one again where the program, as a
    file, and the table's bytes are those of the last run, which a stop
    that changes nothing leaves as they were."""
    global LAST_REPORT
    source = (program, program_file(program), table)
    if LAST_REPORT is not None and LAST_REPORT[0] == source:
        return LAST_REPORT[1]
    text = run_conv(program, table, WINDOW_LIMIT)
    LAST_REPORT = (source, text)
    return text


def program_file(program):
    """What tells a program file from a new one at the same path."""
    path = program if os.path.dirname(program) else shutil.which(program)
    try:
        found = os.stat(path)
    except (OSError, TypeError, ValueError):
        return None
    return (found.st_dev, found.st_ino, found.st_size, found.st_mtime_ns)


@contextlib.contextmanager
def calls_refused():
    allowed = gdb.parameter("may-call-functions")
    gdb.execute("set may-call-functions off", to_string=True)
    try:
        yield
    finally:
        gdb.execute("set may-call-functions " + ("on" if allowed else "off"), to_string=True)


def window_address():
    """conv-window-address, which GDB cannot hand over as text where the
    locale's character set lacks one of its bytes."""
    try:
        return WINDOW_ADDRESS.value or ""
    except UnicodeError:
        raise gdb.GdbError("conv: conv-window-address holds a letter that this locale cannot "
                           "carry; a UTF-8 locale can") from None


def address_or_none():
    try:
        return window_address()
    except gdb.GdbError:
        return None


class ConvWindow:
    """The TUI window conv: the report of the table, read again once for
    each event that can change it, with the lines that changed since the
    stop before in reverse video, record by record."""

    def __init__(self, tui):
        self.tui = tui
        self.good = self.baseline = self.failure = self.read_from = None
        self.top = self.left = 0
        self.state = ""
        self.seen = None
        self.stale = True
        self.at_stop = False
        WINDOWS.append(self)

    def close(self):
        if self in WINDOWS:
            WINDOWS.remove(self)

    def render(self):
        """GDB draws the window anew: when it opens, after tui enable, or a
        resize. Only a window that missed an event reads the table again."""
        if self.stale:
            self.refresh()
        else:
            self.draw()
        redraw_border_soon()

    def refresh(self):
        """Reads the table again, once; a stop that the read itself causes
        does not start another. What a stop marks is what differs from the
        report shown before it, if that was read from the same process and
        the same ADDRESS; any other refresh keeps the comparison."""
        global refreshing
        self.stale = False
        self.seen = situation()
        source = (RUNS, self.seen[:2], address_or_none())
        if source != self.read_from:
            self.baseline = None
        elif self.at_stop:
            self.baseline = self.good
        self.at_stop = False
        refreshing = True
        try:
            self.good, self.failure = window_report(), None
            self.read_from = source
        except gdb.GdbError as error:
            self.failure = str(error)
        # As GDB does for a command that Ctrl-C cuts off.
        except KeyboardInterrupt:
            self.failure = "conv: Ctrl-C cut the window's refresh off"
            gdb.write("Quit\n", gdb.STDERR)
        # The command window must never show a traceback.
        except Exception as error:
            self.failure = f"conv: {error}"
        finally:
            refreshing = False
            self.draw()

    def catch_up(self):
        """While the program runs, the last report stays; after an exit,
        until another program or process comes."""
        if running():
            if self.state != RUNNING:
                self.state = RUNNING
                self.draw()
            return
        now = situation()
        if self.state == EXITED:
            if self.seen is None:
                self.seen = now
            if self.seen == now:
                return
        elif self.state == RUNNING:
            self.stale = True
        self.state = ""
        if self.stale or self.seen != now:
            self.refresh()

    def vscroll(self, lines):
        self.top += lines
        self.draw()

    def hscroll(self, columns):
        self.left += columns
        self.draw()

    def draw(self):
        if not self.tui.is_valid():
            return
        width, height = self.tui.width, self.tui.height
        self.set_title(width)
        if self.failure:
            cells = [fitted(self.failure, 0, width)]
        elif self.good is None:
            cells = []
        else:
            rows = marked(self.baseline, self.good)
            self.top = max(0, min(self.top, len(rows) - height))
            widest = max(columns(text) for text, _ in rows)
            self.left = max(0, min(self.left, widest - width))
            cells = [f"\x1b[7m{fitted(text, self.left, width)}\x1b[0m" if mark
                     else fitted(text, self.left, width)
                     for text, mark in rows[self.top:self.top + height]]
        self.tui.erase()
        self.tui.write("".join(cells))

    def set_title(self, width):
        address = address_or_none()
        if address is None:
            address = "?"
        # The word conv and the state stay whole; a long address is cut.
        room = max(0, width - 3 - len("conv ") - len(self.state))
        address = host_text(" ".join(address.split()))
        if len(address) > room:
            address = address[:max(0, room - 3)] + "..."
        title = f"conv {address}".strip() + self.state
        if title != self.tui.title:
            self.tui.title = title
            redraw_border_soon()


def shown_text(line):
    """line as the terminal shows it: each cell's text, a tab expanded to
    the next multiple of 8, a byte that GDB's character set lacks as \\xNN;
    nothing that would move the cursor or restyle the screen."""
    text = host_text(line)
    # conv's own reports are printable ASCII: one cell to a character.
    if text.isascii() and text.isprintable():
        return list(text)
    cells = []
    for char in text:
        if char == "\t":
            cells += [" "] * (8 - len(cells) % 8)
        elif char.isprintable():
            width = char_width(char)
            if width == 2:
                cells += [char, ""]
            elif width == 1:
                cells.append(char)
            # A combining character that starts the line is drawn on a
            # space, in a cell of its own, as a terminal would.
            elif not cells:
                cells.append(" " + char)
            else:
                cells[-1] += char
    return cells


def columns(line):
    """The columns that line takes in the window."""
    if line.isascii() and line.isprintable():
        return len(line)
    return len(shown_text(line))


def char_width(char):
    """The columns that char takes on a terminal: 0 for one that combines
    with the one before it, 2 for a wide one."""
    if unicodedata.combining(char) or unicodedata.category(char) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(char) in ("W", "F") else 1


def fitted(line, left, width):
    """The columns left to left + width of a line, padded; a wide character
    cut in half shows as a space."""
    row = shown_text(line)[left:left + width]
    if row and row[0] == "":
        row[0] = " "
    if len(row) == width and row[-1] != "" and char_width(row[-1][0]) == 2:
        row[-1] = " "
    return "".join(cell or "" for cell in row) + " " * (width - len(row))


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
    # Only a line feed ends a line: conv's text may hold a lone CR.
    for line in text.removesuffix("\n").split("\n"):
        if line.startswith("Queue: "):
            record = line
            words = line.split()
            if len(words) > 1:
                record = words[1]
        found.setdefault(record, []).append(line)
    return found


def situation():
    """What the report depends on besides the target's memory and the
    settings: the program, the process, the frame where the address may
    name a register or a local, and the byte order."""
    inferior = gdb.selected_inferior()
    frame = None
    if inferior.pid and gdb.selected_thread() is not None:
        with contextlib.suppress(gdb.error):
            frame = gdb.selected_frame()
    # GDB cannot hand over a file name that its character set cannot carry;
    # a new program is an event of its own then (new_objfile).
    image = None
    with contextlib.suppress(UnicodeError):
        image = inferior.progspace.filename
    return (inferior.num, inferior.pid, image, frame, gdb.parameter("endian"))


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
    """A stop that the window's own read causes refreshes nothing."""
    if refreshing:
        return
    for window in WINDOWS:
        window.state = ""
        window.stale = window.at_stop = True


def on_exit(event):
    """A program that exits leaves its last report; after kill or detach the
    window reads what is left, the program's image, with nothing marked."""
    global RUNS
    RUNS += 1
    exited = hasattr(event, "exit_code")
    for window in WINDOWS:
        if exited:
            window.state = EXITED
            window.seen = None
            window.draw()
        else:
            window.stale = True


def on_change(*_):
    for window in WINDOWS:
        if not window.state:
            window.stale = True


def on_prompt():
    """The one place that reads the table after an event, so that each
    event, or a run of them, costs one read and one run of conv."""
    for window in list(WINDOWS):
        if window.tui.is_valid():
            window.catch_up()


def running():
    thread = gdb.selected_thread()
    return thread is not None and thread.is_running()


HANDLERS = (("stop", on_stop), ("exited", on_exit), ("memory_changed", on_change),
            ("register_changed", on_change), ("new_objfile", on_change),
            ("before_prompt", on_prompt))


def connect_handlers():
    """Each event's handler once, also when the extension is sourced again:
    the handlers of the earlier load go, and its open windows stay open and
    take this load's code."""
    for name, handler in globals().get("CONNECTED", ()):
        getattr(gdb.events, name).disconnect(handler)
    for name, handler in HANDLERS:
        getattr(gdb.events, name).connect(handler)
    for window in WINDOWS:
        window.__class__ = ConvWindow
    return HANDLERS


def register_window():
    """The window conv, and the layout conv that shows it between the source
    and the command windows, where GDB has a TUI. The status line lies
    between the source window and this one, whose top border the source
    window would otherwise draw over, title and all."""
    try:
        gdb.register_window_type("conv", ConvWindow)
        gdb.execute("tui new-layout conv src 1 status 0 conv 1 cmd 1", to_string=True)
    except (AttributeError, RuntimeError, gdb.error):
        pass


# The command conv-queue: one queue in full, with the threads of its two
# waiting lists followed through the target's memory and its pending
# messages in order.

QUEUE_USAGE = "usage: conv-queue INDEX [ADDRESS]"
RECORDS = 64
RECORD_SIZE = 28
FIELD_NAMES = ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")
# ZEPThread: a ZEPContext of 17 words, the eight words from next to queue,
# and a second ZEPContext, every word 32 bits and big-endian.
THREAD_SIZE = 168
THREAD_FIELDS = ("next", "priority", "state", "pid", "attribute", "val", "joinQueue", "queue")
THREAD_FIELDS_AT = 68
# A list longer than this is taken for a corrupt one.
LIST_BOUND = 256
# conv names the process IDs below this one, and any other alike.
NAMED_IDS = 16


def queue_view(argument, program):
    """The lines that show one queue in full; any failure of the command as
    a whole raises gdb.GdbError with its one line."""
    index, rest = queue_index(argument)
    try:
        address = table_address(rest)
    except gdb.GdbError as error:
        raise gdb.GdbError(str(error).replace(USAGE, QUEUE_USAGE)) from None
    check_big_endian()
    table = read_table(address)
    block = conv_block(program, table, index)
    fields = record_fields(table, index)
    if fields["size"] == 0:
        return block
    names = process_names(program)
    lines = block + [f"  rptr: {fields['rptr']}, buffer: {fields['buffer']:#x}"]
    for head in ("emptyQ", "fullQ"):
        where = address + RECORD_SIZE * index + (0 if head == "emptyQ" else 4)
        lines += waiting_list(head, fields[head], where, names)
    return lines + messages(fields)


def queue_index(argument):
    """INDEX, a decimal record number, and the rest of the line."""
    words = argument.strip().split(None, 1)
    if not words:
        raise gdb.GdbError(f"conv: no queue index; {QUEUE_USAGE}")
    word = words[0]
    if not (word.isascii() and word.isdigit()) or int(word) >= RECORDS:
        raise gdb.GdbError(f"conv: {word} is not a queue index from 0 to {RECORDS - 1}; "
                           f"{QUEUE_USAGE}")
    return int(word), words[1] if len(words) > 1 else ""


def record_fields(table, index):
    """The seven fields of record index, the signed ones as signed."""
    words = big_endian_words(table[RECORD_SIZE * index:RECORD_SIZE * (index + 1)])
    fields = dict(zip(FIELD_NAMES, words))
    for name in ("count", "rptr", "size"):
        fields[name] = signed(fields[name])
    return fields


def big_endian_words(data):
    return [int.from_bytes(data[at:at + 4], "big") for at in range(0, len(data), 4)]


def signed(word):
    return word - (1 << 32) if word >> 31 else word


def conv_block(program, table, index):
    """conv's own lines for record index of table."""
    lines = run_conv(program, table).splitlines()
    start = f"Queue: {index} "
    for at, line in enumerate(lines):
        if line.startswith(start):
            end = at + 1
            while end < len(lines) and lines[end].startswith("  "):
                end += 1
            return lines[at:end]
    raise gdb.GdbError(f"conv: {program} printed no block for queue {index}")


# {conv program: its process names by ID, and then the name of an ID past them}
NAMES = {}


def process_names(program):
    """The names that conv gives process IDs 0 to 15, and an ID past them,
    from its report of a table whose owners are those IDs; learnt once for
    each program."""
    if program not in NAMES:
        table = b"".join(owned_record(owner) for owner in range(NAMED_IDS + 1))
        found = {}
        for line in run_conv(program, table.ljust(TABLE_SIZE, b"\0")).splitlines():
            words = line.split(None, 4)
            if len(words) == 5 and words[0] == "Queue:" and words[2] == "owner:" \
                    and words[4][:1] == "(" and words[4][-1:] == ")":
                found[words[1]] = words[4][1:-1]
        names = [found.get(str(owner)) for owner in range(NAMED_IDS + 1)]
        if None in names:
            raise gdb.GdbError(f"conv: {program} printed no process names")
        NAMES[program] = names
    return NAMES[program]


def owned_record(owner):
    """A record in use, of size 1, owned by owner."""
    return (0).to_bytes(8, "big") + owner.to_bytes(4, "big") + (0).to_bytes(8, "big") \
        + (1).to_bytes(4, "big") + (0).to_bytes(4, "big")


def waiting_list(head, first, where, names):
    """The lines of the list that starts at first, in list order; where is
    the address of its head in the table, which each thread's queue field
    should hold."""
    if first == 0:
        return [f"  {head} threads: none"]
    threads, end = walk(first)
    lines = [f"  {head} threads:"]
    lines += ["    " + thread_line(thread, fields, where, names) for thread, fields in threads]
    return lines + ([f"    {end}"] if end else [])


def walk(first):
    """The threads of the list that starts at first, in list order, as
    (address, fields), and how the list breaks off, or None where it ends
    at a next of 0: at a thread seen before, after LIST_BOUND threads, or
    at a thread that cannot be read."""
    threads, seen, thread = [], set(), first
    while thread != 0:
        if thread in seen:
            return threads, f"{thread:#x} again: the list loops back on itself"
        if len(seen) == LIST_BOUND:
            return threads, (f"stopped after {LIST_BOUND} threads: the list is longer than any "
                             f"real one")
        seen.add(thread)
        try:
            fields = read_thread(thread)
        except ReadFailure as failure:
            return threads, str(failure)
        threads.append((thread, fields))
        thread = fields["next"]
    return threads, None


class ReadFailure(Exception):
    """Memory that the command was to read and could not."""


def read_words(address, size):
    """size bytes at address as big-endian words."""
    bits = address_bits()
    if (address + size - 1) >> bits:
        raise ReadFailure(f"cannot read {size} bytes at {address:#x}: they run past the end of "
                          f"the target's {bits}-bit addresses")
    try:
        data = target_bytes(address, size)
    except gdb.error as error:
        raise ReadFailure(f"cannot read {size} bytes at {address:#x}: {error}") from None
    return big_endian_words(data)


def read_thread(address):
    """The fields of the ZEPThread at address, from next to queue."""
    words = read_words(address, THREAD_SIZE)
    first = THREAD_FIELDS_AT // 4
    return dict(zip(THREAD_FIELDS, words[first:first + len(THREAD_FIELDS)]))


def thread_line(address, fields, where, names):
    line = f"{address:#x} {thread_summary(fields, names)}"
    if fields["queue"] != where:
        line += f" ({elsewhere(fields)})"
    return line


def thread_summary(fields, names):
    """A thread's pid with its process name, its priority and its state."""
    pid = fields["pid"]
    name = names[pid] if pid < NAMED_IDS else names[NAMED_IDS]
    return (f"pid: {signed(pid)} ({name}) priority: {signed(fields['priority'])} "
            f"state: {signed(fields['state'])}")


def elsewhere(fields):
    return f"waits on another place: {fields['queue']:#x}"


def messages(fields):
    """The lines of the pending messages, the oldest first."""
    found, why = pending(fields)
    if why:
        return [f"  messages: {why}"]
    if not found:
        return ["  messages: none"]
    return ["  messages, oldest first:"] + [f"    buffer[{slot}]: {word}" for slot, word in found]


def pending(fields, limit=None):
    """The pending messages, the oldest first, as (slot, word), at most limit
    of them where given, and None; or None and why none is read."""
    size, count, rptr = fields["size"], fields["count"], fields["rptr"]
    if size <= 0:
        return None, f"not read, since size {size} is not above 0"
    if not 0 <= count <= size:
        return None, f"not read, since count {count} lies outside 0 to {size}"
    if not 0 <= rptr < size:
        return None, f"not read, since rptr {rptr} lies outside 0 to {size - 1}"
    taken = count if limit is None else min(count, limit)
    if taken == 0:
        return [], None
    # The slots from rptr to the end of the buffer, then from its start.
    slots = [(rptr + k) % size for k in range(taken)]
    first = min(taken, size - rptr)
    try:
        words = read_words(fields["buffer"] + 4 * rptr, 4 * first)
        if taken > first:
            words += read_words(fields["buffer"], 4 * (taken - first))
    except ReadFailure as failure:
        return None, str(failure)
    return [(slot, signed(word)) for slot, word in zip(slots, words)], None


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
address of its list's head is marked as waiting on another place."""

    def __init__(self, program):
        super().__init__("conv-queue", gdb.COMMAND_DATA)
        self.conv_program = program

    def complete(self, text, word):
        """ADDRESS completes as it does for conv; INDEX has nothing to
        complete."""
        index = re.match(r"\s*\S+\s+", text)
        if index is None:
            return []
        address = text[index.end():]
        before = address[:len(address) - len(word or "")]
        try:
            lines = gdb.execute("complete conv " + address, to_string=True).splitlines()
        # A completion must never print a traceback.
        except Exception:
            return []
        done = [line[len("conv "):] for line in lines
                if line.startswith("conv ") and not line.endswith("***")]
        return [d[len(before):] for d in done if d.startswith(before)]

    def invoke(self, argument, from_tty):
        self.dont_repeat()
        try:
            lines = queue_view(argument, self.conv_program.program())
        except gdb.GdbError as error:
            raise gdb.GdbError(host_text(str(error))) from None
        # As when the connection is lost between two reads: one line, never
        # a traceback.
        except Exception as error:
            raise gdb.GdbError(host_text(f"conv: {error}")) from None
        gdb.write(host_text("".join(line + "\n" for line in lines)))


# The pretty-printers of the collection conv, for the target's records: a
# queue shows conv's summary of it, and as its children the threads of its
# two waiting lists and its pending messages, which conv-queue's own code
# finds, then its raw fields; a thread its pid, priority and state.

PRINTERS = "conv"
# A front end shows at most this many of a queue's pending messages.
MESSAGE_CHILDREN = 1024


def record_words(value, names):
    """The words of value's fields of names, unsigned, as the target holds
    them."""
    return {name: int(value[name]) & 0xFFFFFFFF for name in names}


def printer_failure(error):
    """What a printer shows where it cannot read what it shows: one line."""
    return host_text(f"conv: {error}" if isinstance(error, gdb.error) else str(error))


def table_index(address):
    """The record's index where it lies in the table at __zepQueues, or
    None."""
    table = program_facts()["table"]
    if address is None or table is None:
        return None
    offset = address - table
    if 0 <= offset < TABLE_SIZE and offset % RECORD_SIZE == 0:
        return offset // RECORD_SIZE
    return None


def program_facts():
    """The table's address and ZEPThread's type, where the program has
    them, and the target's byte order, learnt once until the next prompt,
    stop or new program file: a print of the table asks for them once for
    each record."""
    if not FACTS:
        order = "little" if "little endian" in gdb.execute("show endian", to_string=True) \
            else "big"
        FACTS.update(table=table_symbol_address(), thread=thread_type(), order=order)
    return FACTS


def forget_facts(*_):
    FACTS.clear()


def table_symbol_address():
    try:
        symbol = gdb.lookup_global_symbol(TABLE_SYMBOL) or gdb.lookup_static_symbol(TABLE_SYMBOL)
        return None if symbol is None else int(symbol.value().address)
    except gdb.error:
        return None


def thread_type():
    """ZEPThread's type from the program's debug information, or None."""
    for name in ("ZEPThread", "struct ZEPThread"):
        with contextlib.suppress(gdb.error):
            return gdb.lookup_type(name)
    return None


def printer_names():
    """conv's process names, as conv-queue learns them, for the program
    that conv-program names, asked for once until it is set again."""
    facts = program_facts()
    if "names" not in facts:
        facts["names"] = process_names(PROGRAM.program())
    return facts["names"]


# What program_facts and printer_names learnt, which these events clear,
# as does setting conv-program.
FACTS = {}
FACT_EVENTS = ("before_prompt", "stop", "new_objfile", "clear_objfiles")


class QueueSummary:
    """A ZEPMessageQueue's summary alone: a record not in use has no
    children, so that a front end offers nothing to expand."""

    def __init__(self, value):
        self.value = value
        self.words = None

    def fields(self):
        if self.words is None:
            fields = record_words(self.value, FIELD_NAMES)
            for name in ("count", "rptr", "size"):
                fields[name] = signed(fields[name])
            self.words = fields
        return self.words

    def address(self):
        return None if self.value.address is None else int(self.value.address)

    def to_string(self):
        try:
            fields = self.fields()
            index = table_index(self.address())
            names = printer_names()
        except (gdb.error, gdb.GdbError) as error:
            return printer_failure(error)
        queue = "Queue" if index is None else f"Queue: {index}"
        if fields["size"] == 0:
            return f"{queue} (unused)"
        owner = fields["owner"] & 0xFFFFFFFF
        name = names[owner] if owner < NAMED_IDS else names[NAMED_IDS]
        return (f"{queue} owner: {signed(owner)} ({name}), size: {fields['size']}, "
                f"count: {fields['count']}")


class QueuePrinter(QueueSummary):
    """A ZEPMessageQueue in use: its summary and its children."""

    def __init__(self, value):
        super().__init__(value)
        self.found = None

    def children(self):
        return iter(self.entries())

    def num_children(self):
        return len(self.entries())

    def entries(self):
        """The children, found once for this value."""
        if self.found is None:
            try:
                self.found = self.find()
            except (gdb.error, gdb.GdbError) as error:
                self.found = [("conv", printer_failure(error))]
        return self.found

    def find(self):
        fields = self.fields()
        if fields["size"] == 0:
            return []
        names = printer_names()
        address = self.address()
        found = []
        for at, head in enumerate(("emptyQ", "fullQ")):
            where = None if address is None else address + 4 * at
            found += waiting_children(head, fields[head], where, names)
        found += message_children(fields)
        return found + field_words(self.value)


def waiting_children(head, first, where, names):
    """The list's threads, as the threads themselves where the program
    describes ZEPThread, and a child for how it breaks off and for each
    thread that waits on another place than where, if known."""
    if first == 0:
        return []
    threads, end = walk(first)
    kind = program_facts()["thread"]
    found = []
    for k, (thread, fields) in enumerate(threads):
        name = f"{head}[{k}]"
        if kind is None:
            found.append((name, host_text(thread_line(thread, fields, where or fields["queue"],
                                                      names))))
        else:
            found.append((name, gdb.Value(thread).cast(kind.pointer()).dereference()))
        if where is not None and fields["queue"] != where:
            found.append((name + ".queue", elsewhere(fields)))
    if end:
        found.append((f"{head}[{len(threads)}]", host_text(end)))
    return found


def message_children(fields):
    """The pending messages, the oldest first, each named by its slot and
    shown from its place in the buffer; or a child that says why none is
    read, or where they are cut short."""
    found, why = pending(fields, MESSAGE_CHILDREN)
    if why:
        return [("messages", host_text(why))]
    buffer = gdb.Value(fields["buffer"]).cast(word_type(True).pointer())
    children = [(f"buffer[{slot}]", (buffer + slot).dereference()) for slot, _ in found]
    if fields["count"] > len(found):
        children.append(("messages", f"the first {len(found)} of {fields['count']} shown"))
    return children


class ThreadPrinter:
    """A ZEPThread: its summary, and its fields as its children."""

    def __init__(self, value):
        self.value = value

    def to_string(self):
        try:
            fields = record_words(self.value, ("pid", "priority", "state"))
            return thread_summary(fields, printer_names())
        except (gdb.error, gdb.GdbError) as error:
            return printer_failure(error)

    def children(self):
        for field in self.value.type.strip_typedefs().fields():
            yield field.name, self.value[field.name]

    def num_children(self):
        return len(self.value.type.strip_typedefs().fields())


# GDB/MI keeps a record's variable objects by position: where a stop puts
# a number where a thread or a text was, or the other way round, GDB 13 to
# 18 fail an assertion and end. So each number that a record shows is a
# word of its own type, one 32-bit word in an array of one, which is no
# more a scalar than a thread is, shown as the number by WordPrinter.

def word_type(is_signed):
    return gdb.selected_inferior().architecture().integer_type(32, is_signed).array(0)


def field_words(record):
    """A record's fields as words, in the target's byte order."""
    order = program_facts()["order"]
    found = []
    for name in FIELD_NAMES:
        field = record[name]
        data = (int(field) & 0xFFFFFFFF).to_bytes(4, order)
        found.append((name, gdb.Value(data, word_type(field.type.strip_typedefs().is_signed))))
    return found


def is_word(value):
    kind = value.type
    if kind.code != gdb.TYPE_CODE_ARRAY or kind.range() != (0, 0):
        return False
    word = kind.target()
    return word.code == gdb.TYPE_CODE_INT and word.name in ("int32_t", "uint32_t")


class WordPrinter:
    def __init__(self, value):
        self.value = value

    def to_string(self):
        return str(int(self.value[0]))


class Printers(gdb.printing.PrettyPrinter):
    """The collection conv: its printers by the name of the type that they
    print."""

    def __init__(self):
        printers = [("ZEPMessageQueue", QueuePrinter), ("ZEPThread", ThreadPrinter),
                    ("word", WordPrinter)]
        super().__init__(PRINTERS, [gdb.printing.SubPrettyPrinter(n) for n, _ in printers])
        self.classes = dict(printers)
        self.named = {p.name: p for p in self.subprinters}

    def __call__(self, value):
        kind = value.type
        code = kind.code
        if code == gdb.TYPE_CODE_ARRAY:
            return self.printer("word", value) if is_word(value) else None
        if code not in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_TYPEDEF):
            return None
        kind = kind.unqualified()
        named = kind.strip_typedefs().tag or kind.name
        if named == "ZEPMessageQueue" and unused(value):
            return self.printer(named, value, QueueSummary)
        if named in ("ZEPMessageQueue", "ZEPThread"):
            return self.printer(named, value)
        return None

    def printer(self, name, value, kind=None):
        if self.named[name].enabled:
            return (kind or self.classes[name])(value)
        return None


def unused(value):
    """Whether a record is not in use; one that cannot be read is left to
    QueuePrinter, which says why."""
    try:
        return int(value["size"]) == 0
    except gdb.error:
        return False


def register_printers():
    """The collection conv, for every program, in place of the one of an
    earlier load, and what clears its facts, once."""
    gdb.printing.register_pretty_printer(None, Printers(), replace=True)
    for name, handler in globals().get("FACT_HANDLERS", ()):
        getattr(gdb.events, name).disconnect(handler)
    handlers = [(name, forget_facts) for name in FACT_EVENTS]
    for name, handler in handlers:
        getattr(gdb.events, name).connect(handler)
    return handlers


# The windows open, kept when the extension is sourced again.
WINDOWS = globals().get("WINDOWS", [])
# None, or "asked" or "drawing" while a relayout of the window is on its way.
border = None
# True while the window reads the table.
refreshing = False
# The window's last report: ((program, its file, the table's bytes), text).
LAST_REPORT = None
# How many times a process has gone: a report of another run is not compared.
RUNS = globals().get("RUNS", 0)
PROGRAM = ConvProgram()
WINDOW_ADDRESS = ConvWindowAddress()
ConvCommand(PROGRAM)
CONNECTED = connect_handlers()
register_window()
ConvQueueCommand(PROGRAM)
FACT_HANDLERS = register_printers()
