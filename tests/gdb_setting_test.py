#!/usr/bin/env python3
"""Which conv program the GDB command runs, and the extension loaded from
the folders that it is installed in: conv-program set, as typed and kept
when the extension is sourced again, or else the conv beside the extension
or on PATH. Run with the options of gdb_harness.py.
"""
import os
import shlex
import shutil
import sys

import gdb_harness as harness
from gdb_harness import Case, file_command, shown, sources_non_ascii_paths, table


class SettingTest(Case):
    def test_program_beside_the_extension(self):
        # An installed prefix, and the Windows zip's layout: the program in
        # the extension's own folder, which comes first. The extension is
        # sourced from GDB's command line, and from a script in another
        # folder, as the Debian package's loader does.
        layouts = [("prefix", "prefix/share/conv/gdb/conv.py", "prefix/bin/conv"),
                   ("zip", "zip/conv.py", "zip/conv"),
                   ("both", "prefix/share/conv/gdb/conv.py", "prefix/share/conv/gdb/conv")]
        env = dict(os.environ, PATH=self.path("empty"))
        loader = self.script_path("loader/load.py")
        os.mkdir(os.path.dirname(loader))
        for name, extension, program in layouts:
            extension, program = self.script_path(extension), self.script_path(program)
            harness.copy_extension(harness.EXTENSION, os.path.dirname(extension))
            os.makedirs(os.path.dirname(program), exist_ok=True)
            shutil.copy(harness.CONV, program)
            with open(loader, "w", encoding="utf-8") as f:
                f.write(f"import gdb\ngdb.execute({'source ' + extension!r})\n")
            for source in (extension, loader):
                with self.subTest(name, source=source):
                    self.assert_runs(program, env=env, extension=source)

    def test_unusable_program_beside_the_extension(self):
        # A conv there that cannot run, or a folder of that name, gives way
        # to the one on PATH.
        folder = self.path("bin")
        os.mkdir(folder)
        os.symlink(harness.CONV, os.path.join(folder, "conv"))
        for name in ("not executable", "a folder"):
            with self.subTest(name):
                extension = self.script_path(f"{name}/share/conv/gdb/conv.py")
                harness.copy_extension(harness.EXTENSION, os.path.dirname(extension))
                beside = os.path.join(os.path.dirname(extension), "conv")
                if name == "a folder":
                    os.mkdir(beside)
                else:
                    shutil.copy(harness.CONV, beside)
                    os.chmod(beside, 0o644)
                self.assert_runs(f"{folder}/conv", env=dict(os.environ, PATH=folder),
                                 extension=extension)

    def test_program_on_path(self):
        folder = self.path("bin")
        os.mkdir(folder)
        program = os.path.join(folder, "conv")
        os.symlink(harness.CONV, program)
        for path, program, want in [(folder, program, self.report(table("queues"))),
                                    (self.path("empty"), "conv", "")]:
            with self.subTest(PATH=path):
                outputs, errors = self.image(["!show conv-program", "!conv"],
                                             env=dict(os.environ, PATH=path),
                                             extension=harness.EXTENSION)
                self.assertEqual(outputs, [shown(f'The conv program is "{program}".\n'), want])
                self.assertEqual(errors, [] if want else
                                 ["conv: cannot run conv: No such file or directory"])

    def test_setting_the_program(self):
        # Setting it prints nothing; an empty value, quoted or not, restores
        # the default.
        env = dict(os.environ, PATH=self.path("empty"))
        for empty in ("", ' ""', " ''"):
            with self.subTest(empty=empty):
                outputs, errors = self.image(["!set conv-program " + harness.CONV,
                                              "!show conv-program", "!set conv-program" + empty,
                                              "!show conv-program"], env=env,
                                             extension=harness.EXTENSION)
                self.assertEqual(errors, [])
                self.assertEqual(outputs, ["", shown(f'The conv program is "{harness.CONV}".\n'),
                                           "", 'The conv program is "conv".\n'])

    def test_show_as_the_manual_says(self):
        # The manual's example of show conv-program, run.
        commands, expected = manual_example("show conv-program")
        outputs, errors = self.image(["!" + command for command in commands])
        self.assertEqual(errors, [])
        self.assertEqual("".join(outputs), expected)

    def test_program_path_as_typed(self):
        # Quoted as the file command takes it, or as it is; the path has a
        # space and a non-ASCII letter, which the C locale cannot decode.
        program = self.copy_of_conv("bin é/conv")
        quoted = file_command(program)[len("file "):]
        for typed in (quoted, f"'{program}'", program):
            with self.subTest(typed=typed):
                self.assert_runs(program, ["set conv-program " + typed])

    def test_sourced_again(self):
        # As when both the Debian package's loader and ~/.gdbinit load it.
        program = self.copy_of_conv("bin é/conv")
        self.assert_runs(program, ["set conv-program " + program, "source " + harness.EXTENSION])

    def test_kept_at_every_source(self):
        # Sourced three times, as by the Debian package's loader, ~/.gdbinit
        # and a user's script: each keeps both settings. One path has a
        # letter that the C locale lacks, the other a byte that is not
        # UTF-8, which no locale here carries; the window's table has such
        # a letter too.
        programs = [self.copy_of_conv("bin é/conv"), self.copy_of_conv("bin \udcff/conv")]
        address = "&otherTable + sizeof(\"é\") - 3"
        commands, want = ["set conv-window-address " + address], []
        for program in programs:
            commands.append("set conv-program " + program)
            for _ in range(3):
                commands += ["source " + harness.EXTENSION, "!show conv-program", "!conv",
                             "!show conv-window-address"]
                want += [shown(f'The conv program is "{program}".\n'), self.report(table("queues")),
                         shown(f"The conv window shows the table at {address}.\n")]
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, want)

    def test_set_in_any_language(self):
        # GDB's value of the setting is read in C, whatever the user's
        # language, where the locale cannot carry it; the language stays
        # the user's, and no convenience variable is left behind.
        programs = [self.copy_of_conv("bin é/conv"), self.copy_of_conv("bin \udcff/conv")]
        commands, want = ["!show convenience"], []
        for language in ("rust", "fortran", "modula-2"):
            for program in programs:
                commands += ["set language " + language, "!set conv-program " + program,
                             "!show conv-program", "!conv", "!show language"]
                want += ["", shown(f'The conv program is "{program}".\n'),
                         self.report(table("queues")),
                         f'The current source language is "{language}".\n']
        # The variables are shown again in the language of the first show,
        # since GDB 18 shows a string's last byte by the language.
        outputs, errors = self.image(commands + ["set language auto", "!show convenience"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs[1:-1], want)
        self.assertIn("$_gdb_major = ", outputs[0])
        self.assertEqual(outputs[-1], outputs[0])

    def test_names_of_the_program_set(self):
        # conv-queue and the printers name processes as the conv set names
        # them: another program, and the same one rebuilt in its place.
        folder = harness.ascii_folder()
        self.addCleanup(shutil.rmtree, folder)
        program = os.path.join(folder, "conv")
        sed = [shlex.quote(os.path.join(folder, f"names{at}.sed")) for at in ("", 1, 2)]
        names = [("(jm)", "(compass)"), ("(jay)", "(kompass)"), ("(jem)", "(kumpas)")]
        for at, (jm, compass) in enumerate(names[1:], 1):
            with open(os.path.join(folder, f"names{at}.sed"), "w", encoding="ascii") as f:
                f.write(f"s/(jm)/{jm}/g\ns/(compass)/{compass}/g\n")
        # conv's own path may be in any alphabet, as the tree's folder is.
        with open(program, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(f'#!/bin/sh\n{shlex.quote(harness.CONV)} "$@" | sed -f {sed[0]}\n')
        os.chmod(program, 0o700)
        shown_names = ["!conv-queue 2 &waitArea.table", "!output waitArea.threads[0]"]
        commands = list(shown_names)
        for rebuilt in sed[1:]:
            commands += [f"shell cp {rebuilt} {sed[0]}", "set conv-program " + program]
            commands += shown_names
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        self.assertEqual(len(outputs), 6)
        self.assertIn("pid: 12 (jm)", outputs[0])
        self.assertTrue(outputs[1].startswith("pid: 1 (compass) "), outputs[1])
        for at, (jm, compass) in enumerate(names[1:], 1):
            with self.subTest(names=(jm, compass)):
                self.assertEqual(outputs[2 * at:2 * at + 2],
                                 [output.replace("(jm)", jm).replace("(compass)", compass)
                                  for output in outputs[:2]])

    def test_gdb_without_tui_windows(self):
        # As in a GDB built without the TUI: the extension loads as before.
        loader = self.script_path("loader.py")
        with open(loader, "w", encoding="utf-8") as f:
            f.write(f"import gdb\ndel gdb.register_window_type\n"
                    f"gdb.execute({'source ' + harness.EXTENSION!r})\n")
        outputs, errors = self.image(["set conv-program " + harness.CONV, "!conv"], extension=loader)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [self.report(table("queues"))])

    def test_sourced_from_a_non_ascii_path(self):
        # GDB's own limit, before the extension runs: in the C locale GDB 16
        # and later refuse the path, where GDB 13 and a UTF-8 locale take it.
        extension = harness.copy_extension(harness.EXTENSION, self.dir.name)
        outputs, errors = self.image(["set conv-program " + harness.CONV, "!conv"], extension=extension)
        if sources_non_ascii_paths():
            self.assertEqual((outputs, errors), ([self.report(table("queues"))], []))
        else:
            self.assertEqual(outputs, [""])
            self.assertIn("UnicodeDecodeError", errors[0])


def manual_example(command):
    """The GDB commands of the manual's example for command, without their
    prompts, and the output that it shows after them."""
    with open(os.path.join(harness.HERE, "..", "sw", "tools", "conv", "conv.1.in"),
              encoding="utf-8") as f:
        page = f.read()
    entry = page.split("\n.B " + command + "\n", 1)[1].split("\n.TP\n", 1)[0]
    example = entry.split("\n.EX\n", 1)[1].split("\n.EE\n", 1)[0]
    lines = example.splitlines()
    commands = [line[len("(gdb) "):] for line in lines if line.startswith("(gdb) ")]
    output = "".join(line + "\n" for line in lines if not line.startswith("(gdb) "))
    return commands, output


if __name__ == "__main__":
    harness.main(sys.argv)
