#!/usr/bin/env python3
"""Which conv program the GDB command runs, and the extension loaded from
the folders that it is installed in: conv-program set, as typed and kept
when the extension is sourced again, or else the conv beside the extension
or on PATH. Run with the options of gdb_harness.py.
"""
import os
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
