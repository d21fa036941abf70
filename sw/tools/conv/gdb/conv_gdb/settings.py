"""The settings conv-program, the conv program that the commands and the
window run, and conv-window-address, the table that the window shows."""
import os
import shutil

import gdb

from . import state
from .entry import host_text
from .errors import Failure
from .records import TABLE_SYMBOL
from .target import language_c
from .text import file_name

PROGRAM_NAME = "conv.exe" if os.name == "nt" else "conv"
# The Windows zip has conv.exe beside conv.py, the package's folder; an
# installed prefix has PREFIX/share/conv/gdb/conv.py and PREFIX/bin/conv.
HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS_BESIDE = (os.path.join(HERE, PROGRAM_NAME),
                   os.path.normpath(os.path.join(HERE, "..", "..", "..", "bin", PROGRAM_NAME)))


def default_program():
    for program in PROGRAMS_BESIDE:
        if os.path.isfile(program) and os.access(program, os.X_OK):
            return program
    return shutil.which(PROGRAM_NAME) or PROGRAM_NAME


def windows_stale():
    """The windows read again at the next prompt; the printers learn the
    program's process names again."""
    for window in state.WINDOWS:
        window.stale = True
    state.PRINTER_FACTS.clear()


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
        # The value as typed, read once at each set: where GDB cannot hand
        # it over, reading it sets the language, which GDB/MI announces, in
        # the middle of a result when a printer asks for the program.
        self.typed = ""
        # The value given back is no new program: the names learnt stay.
        self.restoring = True
        super().__init__("conv-program", gdb.COMMAND_DATA, gdb.PARAM_OPTIONAL_FILENAME)
        unshown = state.UNSHOWN_PROGRAM
        if unshown and earlier == unshown[0]:
            # A path that is not UTF-8, which GDB holds as text: the path
            # itself comes from the state.
            self.value, self.typed = unshown
        elif earlier:
            # A value whose bytes are not text in the locale cannot be given
            # back; the default serves then.
            try:
                gdb.execute("set conv-program " + earlier, to_string=True)
            except UnicodeError:
                pass
        self.restoring = False

    def program(self):
        """The path set, without the quotes that GDB's file command takes,
        or else the default."""
        typed = self.typed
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
        self.typed = setting_as_typed()
        # GDB hands the value to get_show_string as UTF-8, and fails on a
        # path that is not: it holds such a path with those bytes as \xNN
        # instead, and the state the path, for the setting of a second source.
        state.UNSHOWN_PROGRAM = None
        try:
            self.typed.encode("utf-8")
        except UnicodeEncodeError:
            held = self.typed.encode("utf-8", "surrogateescape").decode("ascii", "backslashreplace")
            self.value = held
            state.UNSHOWN_PROGRAM = (held, self.typed)
        # conv-queue learns the process names again, also from a program
        # rebuilt at the same path.
        if not self.restoring:
            state.NAMES.clear()
        windows_stale()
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
    return setting_text("conv-program")


def setting_text(name):
    """Setting name's value as setting_as_typed takes it; evaluated as a
    value, which leaves no convenience variable behind."""
    try:
        return gdb.parameter(name) or ""
    except UnicodeError:
        pass
    with language_c():
        value = gdb.parse_and_eval(f'$_gdb_setting_str("{name}")')
    return value.string("utf-8", "surrogateescape")


class ConvWindowAddress(gdb.Parameter):
    """The table that the TUI window conv shows.

An ADDRESS expression, as for the conv command, evaluated again at each
refresh, so that $r4 follows the register. Empty: the table __zepQueues.
The window refuses an ADDRESS that calls a function in the program."""

    set_doc = "Set the table that the conv window shows."
    show_doc = "Show the table that the conv window shows."

    def __init__(self):
        # As conv-program, it keeps the value of the one before it.
        # A letter that the locale lacks is read as conv-program's is, and
        # given back through GDB's own set, which takes it as UTF-8.
        try:
            earlier = setting_text("conv-window-address")
        except RuntimeError:
            earlier = None
        super().__init__("conv-window-address", gdb.COMMAND_DATA, gdb.PARAM_STRING_NOESCAPE)
        if earlier:
            try:
                gdb.execute("set conv-window-address " + earlier, to_string=True)
            except UnicodeError:
                pass

    def get_set_string(self):
        windows_stale()
        return ""

    def get_show_string(self, svalue):
        return host_text(f"The conv window shows the table at {svalue or TABLE_SYMBOL}.")


def window_address():
    """conv-window-address, which GDB cannot hand over as text where the
    locale's character set lacks one of its bytes."""
    try:
        return WINDOW_ADDRESS.value or ""
    except UnicodeError:
        raise Failure("conv: conv-window-address holds a letter that this locale cannot "
                      "carry; a UTF-8 locale can") from None


def program():
    """The conv program to run."""
    return PROGRAM.program()


def register():
    """Both settings, anew at each load; conv-program keeps its value."""
    global PROGRAM, WINDOW_ADDRESS
    PROGRAM = ConvProgram()
    WINDOW_ADDRESS = ConvWindowAddress()


PROGRAM = WINDOW_ADDRESS = None
