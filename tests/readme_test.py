#!/usr/bin/env python3
"""Runs the README's shell sessions as written and compares what each
command prints with the lines that the README shows after it.

A session is a fenced block whose first line starts with "$ ": each "$ "
line is a command, run by bash in the source folder, and the lines up to
the next one are its standard output. The sessions run on the build of
"Try it", build/.

usage: readme_test.py [BUILD_DIR]
Without BUILD_DIR, runs in the current folder, a source folder whose build/
is that build, as CI does. With it, runs in a folder of its own whose
build/ is BUILD_DIR. Without gdb-multiarch or the tests' target program the
test is skipped (exit 77), but fails under CI=true.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "README.md")
SKIPPED = 77
TIMEOUT = 120
FOLDER = None


def sessions(text):
    """Each session of text: a list of (command, expected output)."""
    found = []
    for block in re.findall(r"^```\n(\$ .*?)^```$", text, re.MULTILINE | re.DOTALL):
        steps = []
        for line in block.splitlines(keepends=True):
            if line.startswith("$ "):
                steps.append([line[2:].rstrip("\n"), ""])
            else:
                steps[-1][1] += line
        found.append([tuple(step) for step in steps])
    return found


class ReadmeTest(unittest.TestCase):
    def test_sessions(self):
        with open(README, encoding="utf-8") as f:
            found = sessions(f.read())
        self.assertGreaterEqual(len(found), 2, "README.md has fewer sessions than it shows")
        home = tempfile.TemporaryDirectory(prefix="conv-readme-home-")
        self.addCleanup(home.cleanup)
        # No init file of the user's own.
        env = dict(os.environ, HOME=home.name)
        for session in found:
            for command, expected in session:
                with self.subTest(command):
                    proc = subprocess.run(["bash", "-c", command], cwd=FOLDER, env=env,
                                          stdin=subprocess.DEVNULL, capture_output=True,
                                          text=True, timeout=TIMEOUT)
                    self.assertEqual(proc.returncode, 0, proc.stderr)
                    self.assertEqual(proc.stdout, expected)


def folder_with_build(build):
    """A folder of its own whose build/ is build."""
    folder = tempfile.mkdtemp(prefix="conv-readme-")
    os.symlink(os.path.abspath(build), os.path.join(folder, "build"))
    return folder


def main(argv):
    global FOLDER
    if len(argv) > 2:
        sys.exit(__doc__)
    FOLDER = folder_with_build(argv[1]) if len(argv) == 2 else os.getcwd()
    missing = [name for name in ("gdb-multiarch",) if not shutil.which(name)]
    if not os.path.isfile(os.path.join(FOLDER, "build", "tests", "target", "target.elf")):
        missing.append("the tests' target program (arm-none-eabi-gcc)")
    try:
        if missing:
            print("skipped: needs " + ", ".join(missing))
            sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
        unittest.main(argv=argv[:1], verbosity=2)
    finally:
        if len(argv) == 2:
            shutil.rmtree(FOLDER)


if __name__ == "__main__":
    main(sys.argv)
