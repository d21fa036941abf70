#!/usr/bin/env python3
"""The GDB command conv's failures, each its one line that starts with
"conv:": a missing table, an address that is no address or lies past the
target's, memory that cannot be read, a little-endian target, and a conv
program that cannot start or fails. Run with the options of gdb_harness.py.
"""
import os
import re
import sys

import gdb_harness as harness
from gdb_harness import LITTLE_ENDIAN, Case, file_command, shown, unreadable


class FailureTest(Case):
    def test_no_table_symbol(self):
        usage = "conv: no symbol __zepQueues in the program; usage: conv [ADDRESS]"
        for name, commands in [("no file", []), ("no such symbol", [file_command(harness.NOSYM)])]:
            with self.subTest(name):
                outputs, errors = self.gdb(commands + ["!conv"])
                self.assertEqual((outputs, errors), ([""], [usage]))

    def test_bad_address_expression(self):
        # Each gets one line, whatever the API raises for it.
        no_address = "it has no address in the target's memory"
        cases = [("noSuchTable", 'No symbol "noSuchTable" in current context.'),
                 (",", "A syntax error in expression, near `,'."),
                 ("__zepQueues[0]", "Cannot convert value to long."),
                 ('"abc"', no_address), ("{1, 2}", no_address),
                 ("$_as_string(1)", no_address)]
        outputs, errors = self.image(["!conv " + expression for expression, _ in cases])
        self.assertEqual(outputs, [""] * len(cases))
        self.assertEqual(errors, [f"conv: {expression}: {reason}" for expression, reason in cases])

    def test_address_past_the_target(self):
        # GDB would read these at their low 32 bits, or wrap at the top.
        too_wide = "does not fit in the target's 32-bit addresses"
        cases = [("0x100000000 + (unsigned) &__zepQueues", "0x1{:08x} " + too_wide),
                 ("0x100000000", "0x100000000 " + too_wide),
                 ("(long long) -1", "0xffffffffffffffff " + too_wide),
                 ("0xfffff901", "the table at 0xfffff901 runs past the end of the target's "
                                "32-bit addresses")]
        commands = ["!output/x (unsigned) &__zepQueues"] + ["!conv " + e for e, _ in cases]
        # The last table that fits is read, and found unreadable here.
        commands.append("!conv 0xfffff900")
        for name, run in [("image", self.image), ("live", self.live)]:
            with self.subTest(name):
                outputs, errors = run(commands)
                self.assertEqual(outputs[1:], [""] * (len(cases) + 1))
                table_at = int(outputs[0], 16)
                self.assertEqual(errors, [f"conv: {e}: " + reason.format(table_at)
                                          for e, reason in cases] + [unreadable(0xfffff900)])

    def test_addresses_as_x_reads_them(self):
        # A value narrower than an address, with its top bit set, widens to
        # the target's 32 bits as it does for x.
        cases = [("0", 0x0), ("(short) -32768", 0xffff8000), ("(signed char) -128", 0xffffff80),
                 ("(short) 0x7ff0", 0x7ff0), ("(unsigned short) 0xc000", 0xc000),
                 ("(unsigned char) 0x80", 0x80), ("(int) 0x10", 0x10)]
        for expression, address in cases:
            with self.subTest(expression):
                outputs, errors = self.image(["!x/xb " + expression, "!conv " + expression])
                self.assertEqual(outputs, [f"{address:#x}:\t", ""])
                self.assertEqual(len(errors), 2, errors)
                self.assertEqual(errors[0], f"Cannot access memory at address {address:#x}")
                self.assertRegex(errors[1], f"^conv: .* at {address:#x}[: ]")

    def test_unreadable_in_the_image(self):
        # The image holds the table's last record and nothing behind it.
        outputs, errors = self.image(["!output/x (unsigned) &otherTable[63]",
                                      "!output/x (unsigned) &otherTable[64]", "!conv 0x10",
                                      "!conv &otherTable[63]"])
        self.assertEqual(outputs[2:], ["", ""])
        last, end = (int(out, 16) for out in outputs[:2])
        self.assertEqual(errors, [unreadable(0x10), unreadable(last, end)])

    def test_little_endian_target(self):
        outputs, errors = self.gdb([file_command(harness.NATIVE), "!conv 0x1000"])
        self.assertEqual((outputs, errors), ([""], [LITTLE_ENDIAN]))

    def test_tool_that_cannot_start(self):
        missing = self.path("missing")
        unusable = self.path("unusable")
        with open(unusable, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n")
        cases = [(missing, "No such file or directory"), (unusable, "Permission denied"),
                 (self.dir.name, "Permission denied")]
        for program, reason in cases:
            with self.subTest(program):
                outputs, errors = self.image(["set conv-program " + program, "!conv"])
                self.assertEqual(outputs, [""])
                self.assertEqual(errors, [shown(f"conv: cannot run {program}: {reason}")])

    def test_no_room_for_the_copy(self):
        # As when the temporary folder has gone, or cannot be written; its
        # name as Python takes it from TMPDIR.
        missing = self.path("gone")
        outputs, errors = self.image(["python import os, tempfile; tempfile.tempdir = "
                                      f"os.fsdecode({os.fsencode(missing)!r})", "!conv"])
        self.assertEqual(outputs, [""])
        self.assertEqual(errors, [shown(f"conv: cannot keep a copy of the table in {missing}: "
                                        f"No such file or directory")])

    def test_tool_that_fails(self):
        cases = [
            ("message on stdout", "echo 'total size = 1792'; echo 'Cannot read x: I/O error'; "
             "exit 1", "failed (exit status 1): Cannot read x: I/O error"),
            ("message on stderr", "echo 'total size = 1792'; "
             "echo 'conv: cannot write standard output: No space left on device' >&2; exit 1",
             "failed (exit status 1): conv: cannot write standard output: No space left on "
             "device"),
            ("no message", "exit 3", "failed (exit status 3)"),
            ("killed", "kill -9 $$", "failed (killed by signal 9)"),
            ("no report", "echo 'first' >&2; echo 'conv: out of luck' >&2",
             "printed no report (exit status 0): conv: out of luck"),
            ("nothing at all", "exit 0", "printed no report (exit status 0)"),
            ("a message not in UTF-8", "printf 'Cannot open \\377\\n'; exit 1",
             "failed (exit status 1): Cannot open \\xff"),
        ]
        for name, script, reason in cases:
            with self.subTest(name):
                program = self.fake_conv(script)
                outputs, errors = self.image(["set conv-program " + program, "!conv"])
                self.assertEqual(outputs, [""])
                self.assertEqual(errors, [shown(f"conv: {program} {reason}")])

    def test_message_naming_the_copy(self):
        # The copy lies in TMPDIR, whose name has a non-ASCII letter.
        program = self.fake_conv('echo "Cannot read $1: I/O error"; exit 1')
        outputs, errors = self.image(["set conv-program " + program, "!conv"])
        self.assertEqual(outputs, [""])
        self.assertEqual(len(errors), 1, errors)
        self.assertRegex(errors[0], "^" + re.escape(shown(
            f"conv: {program} failed (exit status 1): Cannot read {self.tmp}/conv-gdb-")) +
            r"[^/]+/queues\.dump: I/O error$")

    def test_report_not_in_utf8(self):
        program = self.fake_conv("printf 'total size = 1792\\n\\377\\n'")
        outputs, errors = self.image(["set conv-program " + program, "!conv"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, ["total size = 1792\n\\xff\n"])


if __name__ == "__main__":
    harness.main(sys.argv)
