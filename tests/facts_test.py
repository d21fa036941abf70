#!/usr/bin/env python3
"""Checks release/facts.py, the one place of the version, the suites served
and the mirror: the mirror from each kind of APT sources that a machine may
have, the version read and raised in a copy of CMakeLists.txt, and the
command line that the shell scripts read.

usage: facts_test.py [TEST...]
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FACTS = os.path.join(HERE, "..", "release", "facts.py")
sys.path.insert(0, os.path.dirname(FACTS))
sys.dont_write_bytecode = True
import facts  # noqa: E402


class MirrorTest(unittest.TestCase):
    def mirror(self, deb822, one_line):
        """facts.mirror() on a machine whose sources.list.d holds the files
        of deb822, {name: text}, and whose sources.list is one_line, or
        none where one_line is None."""
        with tempfile.TemporaryDirectory() as folder:
            for name, text in deb822.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            one_line_path = os.path.join(folder, "sources.list")
            if one_line is not None:
                with open(one_line_path, "w", encoding="utf-8") as f:
                    f.write(one_line)
            saved = facts.APT_SOURCES, facts.ONE_LINE_SOURCES
            facts.APT_SOURCES = os.path.join(folder, "*.sources")
            facts.ONE_LINE_SOURCES = one_line_path
            try:
                return facts.mirror()
            finally:
                facts.APT_SOURCES, facts.ONE_LINE_SOURCES = saved

    def test_mirror(self):
        deb822 = "Types: deb\nURIs: http://a.example/debian http://b.example/debian\nSuites: x\n"
        cases = [
            ("deb822", {"debian.sources": deb822}, None, "http://a.example/debian"),
            ("deb822 in name order", {"b.sources": "URIs: http://b.example/d\n",
                                      "a.sources": "URIs: http://a.example/d\n"}, None,
             "http://a.example/d"),
            ("deb822 before the one-line list", {"debian.sources": deb822},
             "deb http://c.example/debian bookworm main\n", "http://a.example/debian"),
            ("a .sources without URIs", {"x.sources": "Types: deb\n"},
             "deb http://c.example/debian bookworm main\n", "http://c.example/debian"),
            ("one-line, options and deb-src", {},
             "# deb http://old.example/debian\ndeb-src http://src.example/debian x main\n"
             "deb [arch=amd64 signed-by=/k.gpg] http://c.example/debian bookworm main\n",
             "http://c.example/debian"),
            ("other files ignored", {"x.list": "URIs: http://list.example/\n"}, None,
             facts.DEBIAN_MIRROR),
            ("no sources", {}, None, facts.DEBIAN_MIRROR),
        ]
        for name, deb822_files, one_line, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.mirror(deb822_files, one_line), expected)


class VersionTest(unittest.TestCase):
    def test_read_and_raised(self):
        with tempfile.TemporaryDirectory() as folder:
            project = os.path.join(folder, "CMakeLists.txt")
            with open(project, "w", encoding="utf-8") as f:
                f.write('cmake_minimum_required(VERSION 3.25)\n'
                        'project(conv VERSION 1.2.3 DESCRIPTION "x" LANGUAGES CXX)\n')
            saved = facts.PROJECT
            facts.PROJECT = project
            try:
                self.assertEqual(facts.version(), "1.2.3")
                self.assertTrue(facts.set_version("1.2.4"))
                self.assertEqual(facts.version(), "1.2.4")
                with open(project, encoding="utf-8") as f:
                    self.assertEqual(f.read().splitlines()[1],
                                     'project(conv VERSION 1.2.4 DESCRIPTION "x" LANGUAGES CXX)')
                with open(project, "w", encoding="utf-8") as f:
                    f.write("project(other VERSION 1.0)\n")
                self.assertIsNone(facts.version())
                self.assertFalse(facts.set_version("2.0.0"))
            finally:
                facts.PROJECT = saved


class CommandLineTest(unittest.TestCase):
    def facts(self, *args):
        proc = subprocess.run([sys.executable, FACTS] + list(args), capture_output=True,
                              text=True, check=False)
        return proc.returncode, proc.stdout, proc.stderr

    def test_printed(self):
        self.assertEqual(self.facts("version"), (0, facts.version() + "\n", ""))
        self.assertEqual(self.facts("suites"), (0, " ".join(facts.SUITES) + "\n", ""))
        status, out, err = self.facts("mirror")
        self.assertEqual((status, err, len(out.splitlines())), (0, "", 1))
        self.assertRegex(out, r"^[a-z]+://")

    def test_usage(self):
        for args in [(), ("nothing",), ("version", "1.0.0"), ("set-version",)]:
            with self.subTest(args):
                status, out, err = self.facts(*args)
                self.assertEqual((status, out), (1, ""))
                self.assertIn("usage: release/facts.py", err)


if __name__ == "__main__":
    unittest.main()
