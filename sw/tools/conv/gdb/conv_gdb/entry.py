"""The one wrapper of every entry point that GDB calls, the commands, their
completion and the window's refresh: whatever fails there reaches the user
as one conv: line, in GDB's host character set, and never as a traceback."""
import functools

import gdb

from .errors import Failure
from .text import escaped


def host_text(text):
    """text as GDB can print it in its host character set: see text.escaped."""
    return escaped(text, gdb.host_charset())


def failure_line(error):
    """The one line that error gives the user."""
    if isinstance(error, (Failure, gdb.GdbError)):
        return host_text(str(error))
    return host_text(f"conv: {error}")


def refuse(line):
    """A command's failure, which GDB prints as it prints its own errors."""
    raise gdb.GdbError(line)


def entry_point(on_failure):
    """Wraps function, an entry point, so that any Exception it raises is
    handed to on_failure as its one line, and what that returns is the
    entry point's result. Ctrl-C is not an Exception: it stops the command,
    as it does GDB's own."""
    def wrap(function):
        @functools.wraps(function)
        def guarded(*args):
            try:
                return function(*args)
            except Exception as error:
                return on_failure(failure_line(error))
        return guarded
    return wrap


def write(text):
    """Prints text in GDB's host character set."""
    gdb.write(host_text(text))
