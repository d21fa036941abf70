#!/usr/bin/env python3
"""The extension as GDB loads it, beside the user's own scripts: loading it,
again and through the Debian package's loader, leaves GDB's __main__ as it
was, and names that a user's script defines there, before loading and after,
change nothing that the commands print. Run with the options of
gdb_harness.py.
"""
import os
import shutil
import sys

import gdb_harness as harness
from gdb_harness import Case, file_command, shown, table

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
                                      "source " + harness.sourceable(DEBIAN_LOADER), MAIN_NAMES],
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

    def test_settings_kept_when_sourced_again(self):
        program = self.copy_of_conv("bin é/conv")
        outputs, errors = self.image(["set conv-program " + program,
                                      "set conv-window-address &otherTable  + 0",
                                      "source " + harness.EXTENSION, "!show conv-program",
                                      "!show conv-window-address"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(f'The conv program is "{program}".\n'),
                                   "The conv window shows the table at &otherTable  + 0.\n"])

    def test_each_copy_its_own_code(self):
        # Two copies, each with a conv beside it as in the zip: the copy
        # sourced last runs, with its own conv, also when it comes back.
        copies = []
        for name in ("first", "second"):
            folder = self.script_path(name)
            extension = harness.copy_extension(harness.EXTENSION, folder)
            shutil.copy(harness.CONV, os.path.join(folder, "conv"))
            copies.append((extension, os.path.join(folder, "conv")))
        (first, first_conv), (second, second_conv) = copies
        env = dict(os.environ, PATH=self.path("empty"))
        commands = []
        for extension in (second, first):
            commands += ["source " + extension, "!show conv-program", "!conv"]
        outputs, errors = self.image(commands, env=env, extension=first)
        report = self.report(table("queues"))
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(f'The conv program is "{second_conv}".\n'), report,
                                   shown(f'The conv program is "{first_conv}".\n'), report])


if __name__ == "__main__":
    harness.main(sys.argv)
