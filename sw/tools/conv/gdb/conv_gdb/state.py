"""What outlives a second source of the extension, which reloads every other
module: the open windows, the event handlers connected, conv's process names
learnt for each conv program, the path of conv-program that GDB cannot
hold, how many processes have gone, and the printers' handlers and what
they learnt. This module is imported once and never reloaded."""

# The windows open; each takes the code of the latest load.
WINDOWS = []
# The (event name, handler) pairs connected, to disconnect at the next load.
CONNECTED = []
# {conv program: its process names by ID, then the name of any other ID}
NAMES = {}
# conv-program's value as GDB holds it and the path as typed, where the
# path is not UTF-8, which GDB cannot hand to the show of the setting.
UNSHOWN_PROGRAM = None
# How many times a process has gone: a report of another run is not compared.
RUNS = 0
# The printers' event handlers connected, and what they learnt of the
# program until the next of those events.
PRINTER_HANDLERS = []
PRINTER_FACTS = {}
