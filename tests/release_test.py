#!/usr/bin/env python3
"""release/run's behaviour where a step fails, where git refuses the tree,
where it runs under sudo and where another run holds what it needs; as
root, which owns files for another user and hands them back.

usage: tests/release_test.py [unittest options]
"""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(TOP, "release"))
import repository  # noqa: E402

# A user and group that own nothing here.
OTHER = 65534


def load_run():
    """release/run as a module, without its main."""
    path = os.path.join(TOP, "release", "run")
    loader = importlib.machinery.SourceFileLoader("release_run", path)
    spec = importlib.util.spec_from_loader("release_run", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


RUN = load_run()


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="conv-release-test-")
        self.addCleanup(shutil.rmtree, self.dir)

    def path(self, *names):
        return os.path.join(self.dir, *names)


class FailureTest(Case):
    def failure(self, script):
        """The Failure of run() on a shell script, after a line that an
        earlier step wrote to the same log."""
        with open(self.path("step.log"), "wb") as log:
            log.write(b"an earlier step's line\n")
            with self.assertRaises(repository.Failure) as caught:
                RUN.run(["sh", "-c", script], log)
        return caught.exception

    def test_own_lines_shown(self):
        failure = self.failure("echo first; echo 'free(): invalid pointer' >&2; exit 8")
        self.assertIn("failed with status 8", str(failure))
        self.assertEqual(failure.said, "first\nfree(): invalid pointer\n")

    def test_ctest_summary_left_out(self):
        # What a failed test printed ends the lines, not ctest's list of names.
        failure = self.failure(
            "echo '1/2 Test #1: gdb.WindowsTest ...***Failed'; echo 'wine: its own line'; "
            "echo; echo '50% tests passed, 1 tests failed out of 2'; echo; "
            "echo 'The following tests FAILED:'; echo '  1 - gdb.WindowsTest (Failed)'; exit 8")
        self.assertTrue(failure.said.endswith("wine: its own line\n\n"), failure.said)
        self.assertNotIn("following tests FAILED", failure.said)

    def test_last_lines_only(self):
        failure = self.failure("seq 1 100; exit 1")
        self.assertEqual(failure.said.splitlines(), [str(n) for n in range(61, 101)])


class LockTest(Case):
    def test_second_waits_saying_so(self):
        lock = self.path("trixie.lock")
        holder = subprocess.Popen(["flock", lock, "sh", "-c", "echo held; read line"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stdin.close)
        self.assertEqual(holder.stdout.readline(), "held\n")
        said = io.StringIO()
        entered = threading.Event()

        def take():
            with repository.folder_lock(lock, "another release/run"):
                entered.set()

        with contextlib.redirect_stdout(said):
            taker = threading.Thread(target=take)
            taker.start()
            deadline = time.monotonic() + 60
            while not said.getvalue() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertFalse(entered.is_set(), "taken while another held it")
            holder.stdin.write("go\n")
            holder.stdin.close()
            taker.join(60)
        self.assertTrue(entered.is_set())
        self.assertEqual(said.getvalue(),
                         f"release: waiting for {lock}, held by another release/run\n")

    def test_free_lock_says_nothing(self):
        said = io.StringIO()
        with contextlib.redirect_stdout(said), repository.folder_lock(self.path("a.lock"), "x"):
            pass
        self.assertEqual(said.getvalue(), "")


@unittest.skipUnless(os.geteuid() == 0, "needs root, which owns files for another user")
class SudoTest(Case):
    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        saved = {name: os.environ.get(name) for name in ("SUDO_UID", "SUDO_GID")}
        self.addCleanup(restore, saved)

    def checkout(self, owner):
        tree = self.path("tree")
        subprocess.run(["git", "init", "-q", tree], check=True)
        subprocess.run(["chown", "-R", f"{owner}:{owner}", tree], check=True)
        return tree

    def git_in(self, tree, sudo_uid):
        """release/run's git() on tree, run by root, under sudo by sudo_uid
        or, if None, not under sudo."""
        os.environ.pop("SUDO_UID", None)
        if sudo_uid is not None:
            os.environ["SUDO_UID"] = str(sudo_uid)
        saved, RUN.TOP = RUN.TOP, tree
        try:
            return RUN.git("rev-parse", "--is-inside-work-tree")
        finally:
            RUN.TOP = saved

    def test_git_names_its_reason(self):
        tree = self.checkout(OTHER)
        with self.assertRaises(repository.Failure) as caught:
            self.git_in(tree, None)
        self.assertIn("dubious ownership", str(caught.exception))
        self.assertEqual(len(str(caught.exception).splitlines()), 1)

    def test_tree_of_sudo_user_trusted(self):
        tree = self.checkout(OTHER)
        self.assertEqual(self.git_in(tree, OTHER), b"true\n")
        with self.assertRaises(repository.Failure):
            self.git_in(tree, OTHER - 1)

    def test_files_given_back(self):
        tree = self.path("tree")
        chroots = os.path.join(tree, "build", "chroots")
        for folder in ("build/release/deb-amd64", "build/chroots/trixie/etc",
                       "tests/__pycache__"):
            os.makedirs(os.path.join(tree, folder))
        for name in ("build/release/deb-amd64.log", "build/chroots/trixie/etc/passwd",
                     "tests/__pycache__/gdb_test.pyc"):
            open(os.path.join(tree, name), "w").close()
        os.symlink("/etc/passwd", os.path.join(tree, "build", "link"))
        out = self.path("out")
        os.mkdir(out)
        os.environ.update(SUDO_UID=str(OTHER), SUDO_GID=str(OTHER))
        saved, repository.CHROOTS = repository.CHROOTS, chroots
        try:
            repository.give_back([tree, out], tree)
        finally:
            repository.CHROOTS = saved
        owners = {os.path.relpath(os.path.join(where, name), tree): os.lstat(
            os.path.join(where, name)).st_uid
            for where, folders, names in os.walk(tree) for name in folders + names}
        self.assertEqual(owners, {"tests": OTHER, "tests/__pycache__": OTHER,
                                  "tests/__pycache__/gdb_test.pyc": OTHER, "build": OTHER,
                                  "build/release": OTHER,
                                  "build/release/deb-amd64": OTHER,
                                  "build/release/deb-amd64.log": OTHER, "build/link": OTHER,
                                  "build/chroots": 0, "build/chroots/trixie": 0,
                                  "build/chroots/trixie/etc": 0,
                                  "build/chroots/trixie/etc/passwd": 0})
        self.assertEqual(os.stat("/etc/passwd").st_uid, 0)
        self.assertEqual(os.stat(out).st_uid, 0, "DIR, outside the tree, stays root's")

    def test_nothing_given_without_sudo(self):
        os.environ.pop("SUDO_UID", None)
        made = self.path("build")
        os.mkdir(made)
        repository.give_back([made], self.dir)
        self.assertEqual(os.stat(made).st_uid, 0)


def restore(environment):
    for name, value in environment.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value


if __name__ == "__main__":
    unittest.main()
