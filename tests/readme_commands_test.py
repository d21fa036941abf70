#!/usr/bin/env python3
"""Checks tests/readme_commands.py, which finds the README's commands that
CI runs by their marks: on small READMEs, indented, re-indented and
fenced, and failing where a mark is missing, doubled or followed by no
code block; and on the README and HACKING.md, which hold each mark that CI
uses.

usage: readme_commands_test.py [TEST...]
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HELPER = os.path.join(HERE, "readme_commands.py")
TOP = os.path.join(HERE, "..")
# The marks that .ci/run, tests/apt_repository_test.sh,
# tests/install_test.sh and tests/dap_test.py take commands by, with the
# file that holds each.
USED = [(os.path.join(TOP, "README.md"), name)
        for name in ("sample", "test", "apt", "apt-debug", "install-source", "tarball-prefix",
                     "uninstall", "dap-gdb", "dap-attach")]
USED += [(os.path.join(TOP, "HACKING.md"), name) for name in ("signing", "rebuild")]


def commands(readme_text, name):
    """(status, stdout, stderr) of the helper on a README of readme_text."""
    with tempfile.TemporaryDirectory() as folder:
        readme = os.path.join(folder, "README.md")
        with open(readme, "w", encoding="utf-8") as f:
            f.write(readme_text)
        proc = subprocess.run([sys.executable, HELPER, "--readme", readme, name],
                              capture_output=True, text=True, check=False)
    return proc.returncode, proc.stdout, proc.stderr


class CommandsTest(unittest.TestCase):
    def test_found(self):
        cases = [
            ("indented", "Run:\n\n<!-- ci: x -->\n\n    a b\n    c\n\ntext\n", "a b\nc\n"),
            ("no blank line", "<!-- ci: x -->\n    a\n", "a\n"),
            ("deeper in a list", "- run:\n\n  <!-- ci: x -->\n\n      a\n        b\n\n  more\n",
             "a\n  b\n"),
            ("blank line inside", "<!-- ci: x -->\n\n    a\n\n    b\ntext\n", "a\n\nb\n"),
            ("fenced", "<!-- ci: x -->\n```sh\na\n  b\n```\n    not this\n", "a\n  b\n"),
            ("other marks", "<!-- ci: y -->\n    y\n<!--  ci: x  -->\n    x\n", "x\n"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(commands(text, "x"), (0, expected, ""))

    def test_refused(self):
        cases = [
            ("missing", "    a\n", "0 marks <!-- ci: x -->, not one"),
            ("doubled", "<!-- ci: x -->\n    a\n<!-- ci: x -->\n    b\n",
             "2 marks <!-- ci: x -->, not one"),
            ("prose after", "<!-- ci: x -->\n\ntext\n    a\n", "no code block after"),
            ("at the end", "<!-- ci: x -->\n\n", "no code block after"),
            ("unclosed fence", "<!-- ci: x -->\n```\na\n", "no code block after"),
            ("another name", "<!-- ci: xy -->\n    a\n", "0 marks"),
        ]
        for name, text, said in cases:
            with self.subTest(name):
                status, out, err = commands(text, "x")
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn(said, err)
                self.assertTrue(err.startswith("readme_commands: "), err)

    def test_readme(self):
        for readme, name in USED:
            with self.subTest(name):
                proc = subprocess.run([sys.executable, HELPER, "--readme", readme, name],
                                      capture_output=True, text=True, check=False)
                self.assertEqual((proc.returncode, proc.stderr), (0, ""))
                self.assertTrue(proc.stdout.strip())


if __name__ == "__main__":
    unittest.main()
