#!/usr/bin/env python3
"""The extension as GDB loads it, beside the user's own scripts: loading it,
again and through the Debian package's loader, leaves GDB's __main__ as it
was, and names that a user's script defines there, before loading and after,
change nothing that the commands print. Run with the options of
gdb_harness.py.
"""
import os
import sys

import gdb_harness as harness
from gdb_harness import Case, file_command

DEBIAN_LOADER = os.path.join(harness.HERE, "..", "debian", "gdbinit.d", "conv.py")
MAIN_NAMES = '!python print(sorted(vars(__import__("__main__"))))'
# The extension's generic names, as a user's script may have them, the
# commands' own functions among them.
USER_SCRIPT = ["python start = signed = messages = running = decode = None",
               'python report = lambda *a: "x\\n"',
               "python WINDOWS = NAMES = RUNS = PROGRAM = HANDLERS = CONNECTED = None",
               "python conv_gdb = text = state = target = records = None"]
COMMANDS = ["!conv", "!conv-queue 1", "!conv-queue 3 0xa0000000", "!conv-queue 64",
            "!show conv-program"]


class LoadTest(Case):
    def test_main_left_as_it_was(self):
        # The names before the extension, after it, after it again, and
        # after the Debian package's loader, which finds no installed
        # extension here.
        outputs, errors = self.image([MAIN_NAMES, "source " + harness.EXTENSION, MAIN_NAMES,
                                      "source " + DEBIAN_LOADER, MAIN_NAMES],
                                     extension=os.devnull)
        self.assertEqual(errors, [])
        self.assertIn("'gdb'", outputs[0])
        self.assertEqual(outputs, [outputs[0]] * 3)

    def test_user_names_change_nothing(self):
        plain, errors = self.image(COMMANDS)
        self.assertEqual(len(plain), len(COMMANDS))
        self.assertIn("Queue: 1 ", plain[1])
        user = USER_SCRIPT + ["source " + harness.EXTENSION, "set conv-program " + harness.CONV]
        outputs, user_errors = self.gdb(user + [file_command(harness.TARGET)] + USER_SCRIPT
                                        + COMMANDS, extension=os.devnull)
        self.assertEqual((outputs, user_errors), (plain, errors))


if __name__ == "__main__":
    harness.main(sys.argv)
