"""conv for GDB: the command `conv [ADDRESS]` reads the message-queue table
of the debugged target and prints the report of the conv program on it;
`conv-queue INDEX [ADDRESS]` shows one queue in full; the TUI window conv
(`layout conv`) shows the report at every stop, with what changed since the
stop before in reverse video; the pretty-printers of the collection conv
show a queue record and a thread in print, GDB/MI and GDB's DAP server.

GDB loads the package through conv.py beside it, which runs boot.py; the
modules that need no GDB import in a plain python3, as the package does. The decoding is conv's
own: the extension only reads the table's bytes from the target, which it
never writes, and runs conv on a copy of them.
"""
import importlib
import sys

# In the order in which they import each other; state is never reloaded.
MODULES = ("errors", "text", "records", "report", "running", "target", "entry", "settings",
           "conv_command", "queue_command", "window", "printers")
# What each load registers with GDB, in this order.
REGISTERED = ("settings", "conv_command", "window", "queue_command", "printers")


def load():
    """Imports each module, or reloads it, from this package's folder, when
    the extension is sourced again, and registers the settings, the
    commands and the window anew."""
    globals()["state"] = importlib.import_module(__name__ + ".state")
    for name in MODULES:
        module = sys.modules.get(f"{__name__}.{name}")
        if module is None:
            module = importlib.import_module(f"{__name__}.{name}")
        else:
            module = importlib.reload(module)
        globals()[name] = module
    for name in REGISTERED:
        globals()[name].register()
