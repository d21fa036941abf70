#!/usr/bin/env python3
"""The build tree's manual names the build tree's own files, and no page
in the source tree that a man reader opens holds a template's placeholders.

usage: manual_test.py SOURCE_DIR PAGE PROGRAM_DIR
PAGE is the build tree's manual; PROGRAM_DIR the folder of the conv built
there, beside which the GDB extension lies.
"""
import fnmatch
import os
import re
import sys
import unittest

SOURCE = PAGE = PROGRAM_DIR = None
BUILT = []
# What configure_file and manual.cmake replace, which a page must not show.
TEMPLATE_LINE = re.compile(r"@[A-Za-z_]+@|^\.so ", re.MULTILINE)


class ManualTest(unittest.TestCase):
    def test_build_tree_paths(self):
        with open(PAGE, encoding="utf-8") as f:
            page = f.read()
        extension = os.path.join(PROGRAM_DIR, "conv.py")
        program = os.path.join(PROGRAM_DIR, "conv")
        sample = os.path.join(SOURCE, "examples", "sample.dump")
        for line in ("source " + extension, "(gdb) source " + extension,
                     f"$ {program} {sample}"):
            with self.subTest(line):
                self.assertIn("\n" + line + "\n", page)
        for path in (extension, program, sample):
            with self.subTest(path):
                self.assertTrue(os.path.isfile(path))
        sourced = {line.split("source ", 1)[1] for line in page.splitlines()
                   if line.startswith(("source ", "(gdb) source ", ".B source "))}
        self.assertEqual(sourced, {extension})

    def test_no_page_holds_placeholders(self):
        pages = []
        for folder, subfolders, files in os.walk(SOURCE):
            subfolders[:] = [name for name in subfolders
                             if not built(os.path.join(folder, name))]
            pages += [os.path.join(folder, name) for name in files
                      if re.search(r"\.[1-9]$", name)]
        for page in pages:
            with self.subTest(page):
                with open(page, encoding="utf-8") as f:
                    self.assertIsNone(TEMPLATE_LINE.search(f.read()))


def built_folders():
    """The folders that .gitignore names, as paths from the top: builds,
    releases and installs that other runs may be writing at this moment."""
    try:
        with open(os.path.join(SOURCE, ".gitignore"), encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    return [line.strip("/") for line in lines if line.startswith("/") and line.endswith("/")]


def built(folder):
    """Whether FOLDER is hidden, made by a build, or a build tree itself."""
    name = os.path.relpath(folder, SOURCE)
    return (os.path.basename(folder).startswith(".")
            or any(fnmatch.fnmatch(name, pattern) for pattern in BUILT)
            or os.path.exists(os.path.join(folder, "CMakeCache.txt")))


def main(argv):
    global SOURCE, PAGE, PROGRAM_DIR, BUILT
    if len(argv) != 4:
        sys.exit(__doc__)
    SOURCE, PAGE, PROGRAM_DIR = (os.path.abspath(arg) for arg in argv[1:])
    BUILT = built_folders()
    unittest.main(argv=argv[:1], verbosity=2)


if __name__ == "__main__":
    main(sys.argv)
