"""Text as GDB and the terminal take it: a byte or a letter that the host
character set cannot carry as \\xNN, and the cells that a line takes in a
window. Needs no GDB: the character set is an argument."""
import os
import sys
import unicodedata


def escaped(text, charset):
    """text as GDB can print it in charset, its host character set, which in
    the C locale is ASCII: a byte that the set cannot carry shows as \\xNN.
    GDB raises for any character of an error or a show string that it cannot
    convert. A path holds its bytes as Python decodes file names, which in
    the C locale is UTF-8 or ASCII, whichever the GDB chose; a letter that
    Python's file-name encoding lacks came as UTF-8, from GDB or conv."""
    try:
        data = text.encode(sys.getfilesystemencoding(), "surrogateescape")
    except UnicodeEncodeError:
        data = text.encode("utf-8", "surrogateescape")
    try:
        return data.decode(charset, "backslashreplace")
    except LookupError:
        return data.decode("ascii", "backslashreplace")


def file_name(text):
    """A path that GDB handed over, as UTF-8 whatever the locale, as Python
    takes file names, whose encoding is ASCII in GDB 18's C locale."""
    return os.fsdecode(text.encode("utf-8", "surrogateescape"))


def decoded(output):
    """conv's output as text: a byte that is not UTF-8 shows as \\xNN, and so
    does a NUL, which no text that GDB prints may hold."""
    return output.decode("utf-8", "backslashreplace").replace("\0", "\\x00")


def cells(text):
    """text, as GDB prints it, as the terminal shows it: each cell's text, a
    tab expanded to the next multiple of 8; nothing that would move the
    cursor or restyle the screen. A wide character's second cell is ""."""
    # conv's own reports are printable ASCII: one cell to a character.
    if text.isascii() and text.isprintable():
        return list(text)
    row = []
    for char in text:
        if char == "\t":
            row += [" "] * (8 - len(row) % 8)
        elif char.isprintable():
            width = char_width(char)
            if width == 2:
                row += [char, ""]
            elif width == 1:
                row.append(char)
            # A combining character that starts the line is drawn on a
            # space, in a cell of its own, as a terminal would.
            elif not row:
                row.append(" " + char)
            else:
                row[-1] += char
    return row


def char_width(char):
    """The columns that char takes on a terminal: 0 for one that combines
    with the one before it, 2 for a wide one."""
    if unicodedata.combining(char) or unicodedata.category(char) in ("Mn", "Me", "Cf"):
        return 0
    return 2 if unicodedata.east_asian_width(char) in ("W", "F") else 1


def fitted(row, left, width):
    """The columns left to left + width of a row of cells, padded; a wide
    character cut in half shows as a space."""
    row = row[left:left + width]
    if row and row[0] == "":
        row[0] = " "
    if len(row) == width and row[-1] != "" and char_width(row[-1][0]) == 2:
        row[-1] = " "
    return "".join(row) + " " * (width - len(row))
