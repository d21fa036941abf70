"""The TUI window conv (layout conv): the report of the table at each stop,
with the lines that changed since the stop before in reverse video, and the
events that make it read the table again, once for each prompt."""
import os
import shutil

import gdb

from . import conv_command, report, settings, state, target
from .entry import entry_point, host_text
from .errors import Failure
from .running import report as run_conv
from .text import cells, fitted

# How long the window waits for conv at a refresh, in seconds: GDB waits
# with it, and a conv takes a few milliseconds.
LIMIT = 2
EXITED = " (the program has exited)"
RUNNING = " (running; the report of the last stop)"
NO_PROGRAM = "conv: no program is loaded; load one with file, or set conv-window-address"

# None, or "asked" or "drawing" while a relayout of the window is on its way.
border = None
# True while the window reads the table.
refreshing = False
# The last report: ((conv program, its file, the table's bytes), text).
last_report = None


def window_report():
    """The report that the window shows. Its ADDRESS may not call a function
    in the program: that would change the target, and could stop it. The
    table's symbol calls none."""
    address = settings.window_address()
    if address.strip():
        with target.calls_refused():
            table = conv_command.table(address)
    elif program_loaded():
        table = conv_command.table("")
    else:
        raise Failure(NO_PROGRAM)
    return report_of(settings.program(), table)


def report_of(program, table):
    """conv's report of table: the last one again where the program, as a
    file, and the table's bytes are those of the last run, which a stop
    that changes nothing leaves as they were."""
    global last_report
    source = (program, program_file(program), table)
    if last_report is not None and last_report[0] == source:
        return last_report[1]
    text = run_conv(program, table, LIMIT)
    last_report = (source, text)
    return text


def program_file(program):
    """What tells a program file from a new one at the same path."""
    path = program if os.path.dirname(program) else shutil.which(program)
    try:
        found = os.stat(path)
    except (OSError, TypeError, ValueError):
        return None
    return (found.st_dev, found.st_ino, found.st_size, found.st_mtime_ns)


def program_loaded():
    """Whether GDB has a program; one whose file name GDB cannot hand over
    in this locale is there all the same."""
    try:
        return gdb.selected_inferior().progspace.filename is not None
    except UnicodeError:
        return True


def failed(line):
    return None, line


@entry_point(failed)
def read_report():
    """(the report, None), or (None, the line that says why it failed)."""
    return window_report(), None


def address_or_none():
    try:
        return settings.window_address()
    except Failure:
        return None


def shown_cells(line):
    """line's cells as the window shows them, in GDB's character set."""
    return cells(host_text(line))


def columns(line):
    """The columns that line takes in the window."""
    if line.isascii() and line.isprintable():
        return len(line)
    return len(shown_cells(line))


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
        # What the window shows, as draw last drew it.
        self.shown = None
        state.WINDOWS.append(self)

    def close(self):
        if self in state.WINDOWS:
            state.WINDOWS.remove(self)

    def render(self):
        """GDB draws the window anew: when it opens, after tui enable, or a
        resize. Only a window that missed an event reads the table again."""
        if self.stale:
            self.refresh()
        else:
            self.draw()
        redraw_border_soon()

    def refresh(self, now=None):
        """Reads the table again, once; a stop that the read itself causes
        does not start another. What a stop marks is what differs from the
        report shown before it, if that was read from the same process and
        the same ADDRESS; any other refresh keeps the comparison. now is
        the situation, where the caller has just found it."""
        global refreshing
        self.stale = False
        self.seen = now or situation()
        source = (state.RUNS, self.seen[:2], address_or_none())
        if source != self.read_from:
            self.baseline = None
        elif self.at_stop:
            self.baseline = self.good
        self.at_stop = False
        refreshing = True
        try:
            good, self.failure = read_report()
            if good is not None:
                self.good, self.read_from = good, source
        # As GDB does for a command that Ctrl-C cuts off.
        except KeyboardInterrupt:
            self.failure = "conv: Ctrl-C cut the window's refresh off"
            gdb.write("Quit\n", gdb.STDERR)
        finally:
            refreshing = False
            self.draw(again=False)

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
            self.refresh(now)

    def vscroll(self, lines):
        self.top += lines
        self.draw()

    def hscroll(self, columns):
        self.left += columns
        self.draw()

    def draw(self, again=True):
        """Draws the window; with again False, only where it would show
        other than what it shows: a stop that leaves the report as it was
        draws nothing."""
        if not self.tui.is_valid():
            return
        width, height = self.tui.width, self.tui.height
        self.set_title(width)
        shown = (self.failure, self.good, self.baseline, self.top, self.left, width, height,
                 self.tui.title)
        if not again and shown == getattr(self, "shown", None):
            return
        self.shown = shown
        if self.failure:
            rows = [fitted(shown_cells(self.failure), 0, width)]
        elif self.good is None:
            rows = []
        else:
            lines = report.marked(self.baseline, self.good)
            self.top = max(0, min(self.top, len(lines) - height))
            widest = max(columns(text) for text, _ in lines)
            self.left = max(0, min(self.left, widest - width))
            rows = [f"\x1b[7m{fitted(shown_cells(text), self.left, width)}\x1b[0m" if mark
                    else fitted(shown_cells(text), self.left, width)
                    for text, mark in lines[self.top:self.top + height]]
        self.tui.erase()
        self.tui.write("".join(rows))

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


def situation():
    """What the report depends on besides the target's memory and the
    settings: the program, the process, the frame where an ADDRESS may
    name a register or a local, and the byte order. The table's symbol
    names neither, and GDB 13 takes a tenth of a millisecond to find the
    frame after a stop."""
    inferior = gdb.selected_inferior()
    frame = None
    if (address_or_none() or "").strip() and inferior.pid and gdb.selected_thread() is not None:
        try:
            frame = gdb.selected_frame()
        except gdb.error:
            pass
    try:
        image = inferior.progspace.filename
    except UnicodeError:
        image = program_as_listed()
    # "set endian" selects another architecture; gdb.parameter("endian")
    # would take a tenth of a millisecond in the TUI.
    return (inferior.num, inferior.pid, image, frame, inferior.architecture())


def program_as_listed():
    """What tells one program from another where GDB cannot hand over the
    file name, which its character set cannot carry: info inferiors, which
    names it all the same, or where GDB cannot hand that over either (GDB
    18), the same read with every byte taken as a letter of ISO-8859-1 for
    a moment. After an exit the window keeps the last report until the
    program or the process differs, so another program must show here,
    and the same program keep it."""
    try:
        return gdb.execute("info inferiors", to_string=True)
    except gdb.error:
        return None
    except UnicodeError:
        pass
    charset = gdb.parameter("host-charset")
    try:
        gdb.execute("set host-charset ISO-8859-1", to_string=True)
        return gdb.execute("info inferiors", to_string=True)
    except (gdb.error, UnicodeError):
        return None
    finally:
        gdb.execute("set host-charset " + charset, to_string=True)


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
    for window in state.WINDOWS:
        window.state = ""
        window.stale = window.at_stop = True


def on_exit(event):
    """A program that exits leaves its last report; after kill or detach the
    window reads what is left, the program's image, with nothing marked."""
    state.RUNS += 1
    exited = hasattr(event, "exit_code")
    for window in state.WINDOWS:
        if exited:
            window.state = EXITED
            window.seen = None
            window.draw()
        else:
            window.stale = True


def on_change(*_):
    for window in state.WINDOWS:
        if not window.state:
            window.stale = True


def on_prompt():
    """The one place that reads the table after an event, so that each
    event, or a run of them, costs one read and one run of conv."""
    for window in list(state.WINDOWS):
        if window.tui.is_valid():
            window.catch_up()


def running():
    thread = gdb.selected_thread()
    return thread is not None and thread.is_running()


HANDLERS = (("stop", on_stop), ("exited", on_exit), ("memory_changed", on_change),
            ("register_changed", on_change), ("new_objfile", on_change),
            ("clear_objfiles", on_change), ("before_prompt", on_prompt))


def connect_handlers():
    """Each event's handler once, also when the extension is sourced again:
    the handlers of the earlier load go, and its open windows stay open and
    take this load's code."""
    for name, handler in state.CONNECTED:
        getattr(gdb.events, name).disconnect(handler)
    state.CONNECTED[:] = HANDLERS
    for name, handler in HANDLERS:
        getattr(gdb.events, name).connect(handler)
    for window in state.WINDOWS:
        window.__class__ = ConvWindow


def register():
    """The window conv, and the layout conv that shows it between the source
    and the command windows, where GDB has a TUI. The status line lies
    between the source window and this one, whose top border the source
    window would otherwise draw over, title and all."""
    connect_handlers()
    try:
        gdb.register_window_type("conv", ConvWindow)
        gdb.execute("tui new-layout conv src 1 status 0 conv 1 cmd 1", to_string=True)
    except (AttributeError, RuntimeError, gdb.error):
        pass
