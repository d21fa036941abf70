#!/usr/bin/env python3
"""Drives the GDB command conv at its edges, in batch mode as gdb_test.py
does: a conv-program path whose bytes are not UTF-8, read in any source
language; the language set back after a conv that failed; a 64-bit target;
a conv slower than the window would wait for; a conv that prints only blank
lines, or ends its lines with CR LF.

usage: gdb_edge_test.py, with the options of gdb_harness.py.
"""
import os
import shlex
import shutil
import sys

import gdb_harness as driver
from gdb_harness import LITTLE_ENDIAN, Case, file_command, table


class EdgeTest(Case):
    def test_program_path_not_in_utf8(self):
        # A copy of conv in a folder whose name has the byte 0xe9 alone,
        # which is text in no UTF-8 locale, read whatever the language.
        folder = os.fsencode(self.dir.name) + b"/bin \xe9"
        os.mkdir(folder)
        shutil.copy(driver.CONV, folder + b"/conv")
        path = os.fsdecode(folder + b"/conv")
        want = self.report(table("queues"))
        for language in ("c", "rust", "fortran", "modula-2"):
            with self.subTest(language):
                outputs, errors = self.image(["set conv-program " + path,
                                              "set language " + language, "!conv"])
                self.assertEqual((outputs, errors), ([want], []))

    def test_language_kept_after_a_failure(self):
        outputs, errors = self.image(["set language pascal", "!conv",
                                      "!show language"], elf=driver.NOSYM)
        self.assertEqual(len(errors), 1, errors)
        self.assertEqual(outputs[1], 'The current source language is "pascal".\n')

    def test_64_bit_target(self):
        # A 64-bit address fits; the target is refused for its byte order.
        outputs, errors = self.gdb([file_command(driver.NATIVE), "!conv 0x100000000"])
        self.assertEqual((outputs, errors), ([""], [LITTLE_ENDIAN]))

    def test_slow_conv(self):
        # Only the window stops a conv that takes long: the command waits.
        program = self.fake_conv(f'sleep 3; exec {shlex.quote(driver.CONV)} "$@"')
        outputs, errors = self.image(["set conv-program " + program, "!conv"])
        self.assertEqual((outputs, errors), ([self.report(table("queues"))], []))

    def test_conv_output(self):
        cases = [("blank lines", "printf '\\n\\n  \\n'", None),
                 ("CR LF", "printf 'total size = 1792\\r\\nQueue: 0 (unused)\\r\\n'",
                  "total size = 1792\nQueue: 0 (unused)\n")]
        for name, script, output in cases:
            with self.subTest(name):
                program = self.fake_conv(script)
                outputs, errors = self.image(["set conv-program " + program, "!conv"])
                if output:
                    self.assertEqual((outputs, errors), ([output], []))
                else:
                    self.assertEqual(outputs, [""])
                    self.assertEqual(errors, [driver.shown(
                        f"conv: {program} printed no report (exit status 0)")])

    def test_bytes_that_are_no_text(self):
        # A NUL and a byte that is not UTF-8, in a report and in a failure:
        # each shows as \xNN, in the report or in the command's one line.
        report = "printf 'total size = 1792\\nQueue: 3 owner: 3 (a\\000b\\377)\\n'"
        failing = "printf 'bad\\000dump\\377\\n' >&2; exit 1"
        block = "Queue: 3 owner: 3 (a\\x00b\\xff)\n"
        cases = [("report", report, "conv", "total size = 1792\n" + block),
                 ("report", report, "conv-queue 3", block),
                 ("failure", failing, "conv", None), ("failure", failing, "conv-queue 3", None)]
        for name, script, command, output in cases:
            with self.subTest(name, command=command):
                program = self.fake_conv(script)
                outputs, errors = self.image(["set conv-program " + program, "!" + command])
                if output:
                    self.assertEqual((outputs, errors), ([output], []))
                else:
                    self.assertEqual(outputs, [""])
                    self.assertEqual(errors, [driver.shown(
                        f"conv: {program} failed (exit status 1): bad\\x00dump\\xff")])


if __name__ == "__main__":
    driver.main(sys.argv)
