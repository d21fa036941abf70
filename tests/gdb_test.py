#!/usr/bin/env python3
"""Drives the GDB command conv as a user does: gdb-multiarch in batch mode
against the big-endian ARM target program, live under qemu-armeb's GDB stub,
from a core file of it and as its ELF image alone, and against a native
little-endian program.
What GDB prints for each conv command is compared byte for byte with what
conv prints for the same table built by mkdump.

usage: harness.py with the options of gdb_harness.py.
"""
import os
import re
import shlex
import stat
import subprocess
import sys

import gdb_harness as harness
from gdb_harness import (GONE, LITTLE_ENDIAN, LIVE_WRITES, MARK, TIMEOUT, Case, core_file_command,
                         file_command, table, unreadable)


class LiveTest(Case):
    def test_live_table(self):
        want = self.report(table("queues", LIVE_WRITES))
        self.assertNotEqual(want, self.report(table("queues")), "no live change to see")
        outputs, errors = self.live(["!conv", "!conv &__zepQueues"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want, want])

    def test_dump_as_the_readme_takes_it(self):
        # GDB's own dump of the table, which conv then reads as a file. The
        # dump command takes a file name without spaces, so it is written
        # in GDB's working folder, as a user writes it.
        dump = self.path("queues.dump")
        outputs, errors = self.live(["cd " + self.dir.name,
                                     "dump binary memory queues.dump &__zepQueues &__zepQueues+1",
                                     "!conv"])
        self.assertEqual(errors, [])
        with open(dump, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 1792)
        self.assertEqual(outputs, [self.report(data)])

    def test_address_of_a_second_table(self):
        want = self.report(table("other"))
        addresses = ["&otherTable", "otherTable", "$r0", "(char *) &otherTable"]
        outputs, errors = self.live(["!conv " + a for a in addresses])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want] * len(addresses))

    def test_function_stands_for_its_address(self):
        outputs, errors = self.live(["!conv ready", "!conv &ready"])
        self.assertEqual(errors, [])
        self.assertTrue(outputs[0].startswith("total size = 1792\n"), outputs[0])
        self.assertEqual(outputs[0], outputs[1])

    def test_no_program_loaded(self):
        # Without the ELF file, GDB takes the target for little-endian; the
        # bytes that conv reads do not depend on that setting.
        outputs, _ = self.image(["!output/x (unsigned) &__zepQueues"])
        address = outputs[0]
        # qemu 10 and later name their program to GDB, which then loads it,
        # unless told not to ask.
        outputs, errors = self.attach(["set remote pid-to-exec-file-packet off",
                                       "target remote {socket}", "!conv " + address,
                                       "set endian big", "!conv " + address, "kill"])
        # The second line of GDB's warning that no program is loaded.
        errors = [e for e in errors if not e.startswith("determining executable automatically")]
        self.assertEqual(errors, [LITTLE_ENDIAN])
        self.assertEqual(outputs, ["", self.report(table("queues"))])

    def test_program_named_by_the_server(self):
        # qemu 10 and 11 name their program to GDB, which loads it: conv then
        # finds its table. qemu 7.2 does not, and GDB has no symbols.
        outputs, errors = self.attach(["target remote {socket}", "!conv", "kill"])
        errors = [e for e in errors if not e.startswith("determining executable automatically")]
        if harness.QEMU_VERSION >= (10,):
            self.assertEqual((outputs, errors), ([self.report(table("queues"))], []))
        else:
            self.assertEqual(outputs, [""])
            self.assertEqual(errors, ["conv: no symbol __zepQueues in the program; usage: conv "
                                      "[ADDRESS]"])

    def test_core_file(self):
        core = self.path("target.core")
        _, errors = self.live(["gcore " + core])
        self.assertEqual(errors, [])
        outputs, errors = self.image([core_file_command(core), "!conv"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [self.report(table("queues", LIVE_WRITES))])

    def test_core_file_as_the_readme_takes_it(self):
        # Under qemu 10 and later, a gcore that takes the program for a
        # Linux process writes the emulator's reserved mappings, gigabytes;
        # the README's lines write the program's memory, under any qemu.
        core = self.path("target.core")
        lines = readme_gcore_lines()
        _, errors = self.attach([file_command(harness.TARGET), "target remote {socket}",
                                 "break ready", "continue"]
                                + [line.replace("target.core", core) for line in lines]
                                + ["kill"], osabi=None)
        self.assertEqual(errors, [])
        self.assertLess(os.path.getsize(core), 1 << 20)
        outputs, errors = self.image([core_file_command(core), "!conv"])
        self.assertEqual((outputs, errors), ([self.report(table("queues", LIVE_WRITES))], []))

    def test_table_through_a_typedef(self):
        want = self.report(table(None, [(2, "owner", 9), (2, "count", 1), (2, "size", 4)]))
        outputs, errors = self.live(["!conv typedTable", "!conv &typedTable"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want, want])

    def test_server_gone(self):
        # The address is a number, so that only the read meets the loss; a
        # plain conv may meet it in the symbol lookup. GDB goes on after it:
        # it answers, and quits with status 0.
        for argument in ("$table", ""):
            with self.subTest(argument=argument):
                outputs, errors = self.attach([file_command(harness.TARGET),
                                               "target remote {socket}",
                                               "set $table = (unsigned) &__zepQueues",
                                               "shell kill -9 {qemu}; " + GONE.format("{qemu}"),
                                               "!conv " + argument, "!info inferiors"])
                self.assertEqual(outputs[0], "")
                self.assertRegex(outputs[1], r"^\s*Num\s+Description")
                self.assertEqual(self.status, 0)
                self.assertEqual(len(errors), 1, errors)
                read = r"cannot read 1792 bytes at 0x[0-9a-f]+: "
                self.assertRegex(errors[0], f"^conv: {read}Remote " if argument else
                                 f"^conv: ({read})?Remote ")

    def test_memory_that_cannot_be_read(self):
        # qemu 10 and later read the pages that they reserve, such as those
        # around the program's segments, as zeros. No version maps the
        # lowest page, nor anything past the page of ARM Linux's vectors at
        # 0xffff0000, which a table at 0xffff0a00 runs into.
        outputs, errors = self.live(["!x/xw 0xffff0a00", "!conv 0x10", "!conv 0xffff0a00"])
        self.assertEqual(outputs[1:], ["", ""])
        self.assertTrue(outputs[0].startswith("0xffff0a00:"), outputs[0])
        self.assertEqual(errors, [unreadable(0x10), unreadable(0xffff0a00)])


class ImageTest(Case):
    def test_elf_alone(self):
        # The second table's address has its top bit set: as an int it is
        # negative, and still the address.
        want = [self.report(table("queues"))] + [self.report(table("other"))] * 2
        outputs, errors = self.image(["!conv", "!conv &otherTable", "!conv (int) &otherTable"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, want)

    def test_symbols_without_debug_information(self):
        outputs, errors = self.image(["!conv &otherTable"], elf=harness.NOSYM)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [self.report(table("other"))])

    def test_completion(self):
        cases = [("&__zep", "&__zepQueues"), ("otherT", "otherTable"),
                 ("(char *) &other", "(char *) &otherTable"),
                 ("&otherTable[1].si", "&otherTable[1].size")]
        outputs, errors = self.image([f"!complete conv {typed}" for typed, _ in cases])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [f"conv {done}\n" for _, done in cases])


    def test_help(self):
        # The command's help leads to the other command, to the window and to
        # the manual.
        outputs, errors = self.image(["!help conv"])
        self.assertEqual(errors, [])
        self.assertTrue(outputs[0].startswith("Print conv's report of the target's message-queue "
                                              "table.\n\nUsage: conv [ADDRESS]\n"), outputs[0])
        words = " ".join(outputs[0].split())
        for named in ('"conv-queue INDEX"', '"layout conv"', '"man conv"'):
            self.assertIn(named, words)


class LanguageTest(Case):
    """The command's own lookups hold in any source language; the user's
    ADDRESS is read in the current one, as x reads it."""

    LANGUAGES = ("c", "rust", "ada", "pascal", "fortran", "go", "modula-2")

    def test_default_table(self):
        want = self.report(table("queues"))
        for name, elf in [("debug information", harness.TARGET),
                          ("symbol table only", harness.NODEBUG)]:
            with self.subTest(name):
                commands = []
                for language in self.LANGUAGES:
                    commands += ["set language " + language, "!conv"]
                outputs, errors = self.image(commands, elf=elf)
                self.assertEqual(errors, [])
                self.assertEqual(outputs, [want] * len(self.LANGUAGES))

    def test_address_in_the_language(self):
        want = self.report(table("other"))
        cases = [("c", "&otherTable"), ("go", "&otherTable"), ("fortran", "&otherTable"),
                 ("pascal", "@otherTable"), ("ada", "<otherTable>'Address")]
        commands = []
        for language, address in cases:
            commands += ["set language " + language, "!conv " + address]
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want] * len(cases))

    def test_language_kept(self):
        outputs, errors = self.image(["set language pascal", "conv", "!show language",
                                      "set language auto", "conv", "!show language"],
                                     elf=harness.NODEBUG)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, ['The current source language is "pascal".\n',
                                   'The current source language is "auto; currently c".\n'])


class TerminalTest(Case):
    def test_enter_does_not_repeat(self):
        # On a terminal an empty line repeats the last command, which would
        # print the report a second time.
        commands = ["set height 0", "set width 0", "set confirm off", "set osabi none",
                    "source " + harness.EXTENSION, "set conv-program " + harness.CONV,
                    file_command(harness.TARGET),
                    "conv", "", f"echo {MARK}\\n", "quit"]
        screen = self.terminal(commands)
        self.assertEqual(screen.count("total size = 1792"), 1, screen)


class WindowsTest(Case):
    """For a Windows conv, which ends its lines with CR LF, run under wine."""

    def setUp(self):
        if harness.WINE is None:
            self.skipTest("needs a Windows conv and wine")
        super().setUp()

    def test_line_ends(self):
        # GDB runs conv with the TMPDIR of the extension's own folder, which
        # WINE must keep from wine.
        wrapper = self.path("conv under wine")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\nexec {shlex.quote(harness.WINE)} {shlex.quote(harness.CONV)} "$@"\n')
        os.chmod(wrapper, stat.S_IRWXU)
        dump = self.path("queues.dump")
        with open(dump, "wb") as f:
            f.write(table("queues"))
        proc = subprocess.run([wrapper, dump], capture_output=True,
                              env=dict(os.environ, TMPDIR=self.tmp), timeout=TIMEOUT)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode(errors="replace"))
        raw = proc.stdout
        self.assertIn(b"Queue: 0 owner: 0 (anchor)\r\n", raw)
        outputs, errors = self.image(["set conv-program " + wrapper, "!conv"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [raw.replace(b"\r\n", b"\n").decode()])


def readme_gcore_lines():
    """The GDB lines of the README's "Taking a dump" that write a core file:
    the block of them that holds gcore, without their prompts."""
    with open(os.path.join(harness.HERE, "..", "README.md"), encoding="utf-8") as f:
        section = f.read().split("\n## Taking a dump\n")[1].split("\n## ")[0]
    for block in re.findall(r"(?:^    \(gdb\) .*\n)+", section, re.MULTILINE):
        lines = [line[len("    (gdb) "):] for line in block.splitlines()]
        if any(line.startswith("gcore ") for line in lines):
            return lines
    raise AssertionError('README.md has no gcore line under "Taking a dump"')


if __name__ == "__main__":
    harness.main(sys.argv)
