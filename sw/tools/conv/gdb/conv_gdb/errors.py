"""The extension's two failures, which need no GDB to be raised or caught."""


class Failure(Exception):
    """A command or a refresh that cannot go on: its text is the one line,
    starting with conv:, that the user sees."""


class ReadFailure(Exception):
    """Target memory that could not be read; a command shows it in place of
    what it would have read, and goes on."""
