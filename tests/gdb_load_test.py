#!/usr/bin/env python3
"""The extension as GDB loads it, beside the user's own scripts: loading it,
again and through the Debian package's loader, leaves GDB's __main__ as it
was, and names that a user's script defines there, before loading and after,
change nothing that the commands print; its folder comes once, last, on
Python's path, and it writes no bytecode, whether the user's Python does or
not. HarnessTest: the harness ends every process of a GDB session that times
out, and every process under one that it ends, those started as it ends
them too. Run with the options of gdb_harness.py.
"""
import ast
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import types
import unittest
import unittest.mock

import gdb_harness as harness
from gdb_harness import Case, file_command, shown, table

DEBIAN_LOADER = os.path.join(harness.HERE, "..", "debian", "gdbinit.d", "conv.py")
MAIN_NAMES = '!python print(sorted(vars(__import__("__main__"))))'
# The extension's generic names, as a user's script may have them, the
# commands' own functions among them.
USER_SCRIPT = ["python start = signed = messages = running = decode = None",
               'python report = lambda *a: "x\\n"',
               "python WINDOWS = NAMES = RUNS = PROGRAM = HANDLERS = CONNECTED = None",
               "python conv_gdb = text = state = target = records = None"]
COMMANDS = ["!conv", "!conv-queue 1", "!conv-queue 3 0xa0000000", "!conv-queue 64",
            "!show conv-program"]


class LoadTest(Case):
    def test_main_left_as_it_was(self):
        # The names before the extension, after it, after it again, and
        # after the Debian package's loader, which finds no installed
        # extension here.
        outputs, errors = self.image([MAIN_NAMES, "source " + harness.EXTENSION, MAIN_NAMES,
                                      "source " + harness.sourceable(DEBIAN_LOADER), MAIN_NAMES],
                                     extension=os.devnull)
        self.assertEqual(errors, [])
        self.assertIn("'gdb'", outputs[0])
        self.assertEqual(outputs, [outputs[0]] * 3)

    def test_user_names_change_nothing(self):
        plain, errors = self.image(COMMANDS)
        self.assertEqual(len(plain), len(COMMANDS))
        self.assertIn("Queue: 1 ", plain[1])
        user = USER_SCRIPT + ["source " + harness.EXTENSION, "set conv-program " + harness.CONV]
        outputs, user_errors = self.gdb(user + [file_command(harness.TARGET)] + USER_SCRIPT
                                        + COMMANDS, extension=os.devnull)
        self.assertEqual((outputs, user_errors), (plain, errors))

    def test_settings_kept_when_sourced_again(self):
        program = self.copy_of_conv("bin é/conv")
        outputs, errors = self.image(["set conv-program " + program,
                                      "set conv-window-address &otherTable  + 0",
                                      "source " + harness.EXTENSION, "!show conv-program",
                                      "!show conv-window-address"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(f'The conv program is "{program}".\n'),
                                   "The conv window shows the table at &otherTable  + 0.\n"])

    def test_each_copy_its_own_code(self):
        # Two copies, each with a conv beside it as in the zip: the copy
        # sourced last runs, with its own conv, also when it comes back.
        copies = []
        for name in ("first", "second"):
            folder = self.script_path(name)
            extension = harness.copy_extension(harness.EXTENSION, folder)
            shutil.copy(harness.CONV, os.path.join(folder, "conv"))
            copies.append((extension, os.path.join(folder, "conv")))
        (first, first_conv), (second, second_conv) = copies
        env = dict(os.environ, PATH=self.path("empty"))
        commands = []
        for extension in (second, first):
            commands += ["source " + extension, "!show conv-program", "!conv"]
        outputs, errors = self.image(commands, env=env, extension=first)
        report = self.report(table("queues"))
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(f'The conv program is "{second_conv}".\n'), report,
                                   shown(f'The conv program is "{first_conv}".\n'), report])

    def test_path_and_bytecode(self):
        # An installed copy, sourced three times, beside a user's module of
        # the name of the file sourced, on PYTHONPATH: its folder comes once,
        # last, on Python's path; it gets no bytecode, whether the user's
        # Python writes bytecode or not, and the user's keeps doing as it did.
        path = '!python print(ascii([__import__("os").fsencode(p) for p in __import__("sys").path]))'
        writes = '!python print(__import__("sys").dont_write_bytecode)'
        for written in (True, False):
            with self.subTest(bytecode_written=written):
                name = "writes" if written else "does not write"
                extension = harness.copy_extension(
                    harness.EXTENSION, self.script_path(f"{name}/share/conv/gdb"))
                user = self.path(f"{name} user")
                os.mkdir(user)
                with open(os.path.join(user, "conv.py"), "w", encoding="utf-8") as f:
                    f.write('WHO = "the user\'s"\n')
                env = {key: value for key, value in os.environ.items()
                       if key != "PYTHONDONTWRITEBYTECODE"}
                env["PYTHONPATH"] = user
                if not written:
                    env["PYTHONDONTWRITEBYTECODE"] = "1"
                outputs, errors = self.image(
                    [path, writes] + ["source " + extension] * 3
                    + [path, writes, "set conv-program " + harness.CONV, "!conv",
                       '!python print(__import__("conv").WHO)'], env=env, extension=os.devnull)
                self.assertEqual(errors, [])
                before, after = (ast.literal_eval(output) for output in outputs[0:3:2])
                self.assertIn(os.fsencode(user), before)
                self.assertEqual(after, before + [os.fsencode(os.path.dirname(extension))])
                self.assertEqual(outputs[1:4:2], [f"{not written}\n"] * 2)
                self.assertEqual(outputs[4:], [self.report(table("queues")), "the user's\n"])
                self.assertEqual(os.path.isdir(os.path.join(user, "__pycache__")), written)
                self.assertEqual([folder for folder, _, _ in os.walk(os.path.dirname(extension))
                                  if os.path.basename(folder) == "__pycache__"], [])


# A GDB that cannot end: a Python command that starts a process in a session
# of its own, as the extension runs conv, writes a file, then sleeps, deaf
# to the hangup that GDB gets when its terminal goes. The file's path comes
# as bytes, which GDB's Python takes in any locale: in the C locale, GDB 18's
# cannot encode a non-ASCII name.
STUCK = ("python import signal, subprocess, time; "
         "subprocess.Popen(['sleep', '3600'], start_new_session=True); "
         "signal.signal(signal.SIGHUP, signal.SIG_IGN); open({!r}, 'w').close(); "
         "time.sleep(3600)")

# How long the harness waits for what comes, unless a test makes it shorter.
WAIT = harness.TIMEOUT


class Stuck(Case):
    """A test of each kind of GDB session that times out, TIMEOUT seconds
    after GDB, however slowly it starts, is stuck: it has started its
    process and written the file. reached tells whether it was."""

    TIMEOUT = 1
    reached = False

    def setUp(self):
        super().setUp()
        self.stuck = self.path("stuck")
        self.command = STUCK.format(os.fsencode(self.stuck))

    def wait_stuck(self, running=lambda: True):
        """Waits until GDB is stuck, failing if running() tells that it has
        ended."""
        deadline = time.monotonic() + WAIT
        while not os.path.exists(self.stuck):
            self.assertTrue(running(), "GDB ended")
            self.assertLess(time.monotonic(), deadline, "GDB is not stuck")
            time.sleep(0.01)
        self.reached = True

    def test_batch(self):
        # The harness ends GDB at the timeout once GDB is stuck, with its
        # own time to do so.
        end_process = harness.end_process

        def ended_once_stuck(proc):
            self.wait_stuck(lambda: proc.poll() is None)
            with unittest.mock.patch.object(harness, "TIMEOUT", WAIT):
                end_process(proc)
        with unittest.mock.patch.object(harness, "end_process", ended_once_stuck), \
                unittest.mock.patch.object(harness, "TIMEOUT", self.TIMEOUT):
            self.gdb([self.command], extension=os.devnull)

    def test_terminal(self):
        # terminal() counts its time from its first look at the clock, once
        # it has typed the lines: here from when GDB is stuck.
        def monotonic():
            self.wait_stuck()
            return time.monotonic()
        clock = types.SimpleNamespace(monotonic=monotonic, sleep=time.sleep)
        with unittest.mock.patch.object(harness, "time", clock), \
                unittest.mock.patch.object(harness, "TIMEOUT", self.TIMEOUT):
            self.terminal([self.command])

    def test_tmux(self):
        # Times out on the wait for a command typed once GDB is stuck.
        screen = harness.Screen([harness.GDB, "-nx", "-q"])
        self.addCleanup(screen.close)
        screen.press("-l", self.command)
        screen.press("Enter")
        self.wait_stuck()
        with unittest.mock.patch.object(harness, "TIMEOUT", self.TIMEOUT):
            screen.type()


PR_SET_CHILD_SUBREAPER = 36


# A process that keeps starting processes, each in a session of its own,
# up to a bound, then sleeps.
STARTER = ("import subprocess, time\n"
           "for _ in range(1000):\n"
           "    subprocess.Popen(['sleep', '3600'], start_new_session=True)\n"
           "time.sleep(3600)\n")


class HarnessTest(Case):
    def take_in_orphans(self):
        """Makes this process take in what the processes under it leave,
        whose parents have gone, so that under() tells of them; what a
        failing test leaves is killed at its end."""
        prctl = ctypes.CDLL(None, use_errno=True).prctl
        self.assertEqual(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0)
        self.addCleanup(prctl, PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        self.addCleanup(lambda: kill_if_left(under(os.getpid())))

    def test_processes_ended_at_a_timeout(self):
        # Each session times out once GDB is stuck, on the wait of its kind;
        # once its test has ended, so has every process that it started:
        # GDB, the process that GDB started and, in tmux, the tmux server.
        self.take_in_orphans()
        # What each raises at its timeout: in tmux, the wait's own, or that
        # of the tmux command that it runs.
        timeouts = {"batch": r"subprocess\.TimeoutExpired", "terminal": "AssertionError",
                    "tmux": r"AssertionError|subprocess\.TimeoutExpired"}
        for kind, timeout in timeouts.items():
            with self.subTest(kind):
                result, test = unittest.TestResult(), Stuck("test_" + kind)
                test.run(result)
                left = under(os.getpid())
                kill_if_left(left)
                ended = result.failures + result.errors
                self.assertTrue(test.reached, ended)
                self.assertEqual(len(ended), 1, ended)
                self.assertRegex(ended[0][1], re.compile(f"^({timeout}):", re.M))
                self.assertEqual(left, set())

    def test_processes_started_while_ended(self):
        # A process ended while it keeps starting processes, each in a
        # session of its own, leaves none of them: not even one started as
        # the harness ends it, which would be left out of the processes
        # killed, its parent gone.
        self.take_in_orphans()
        for _ in range(3):
            starter = subprocess.Popen([sys.executable, "-c", STARTER], stdin=subprocess.DEVNULL)
            deadline = time.monotonic() + WAIT
            while len(under(os.getpid())) < 2:
                self.assertIsNone(starter.poll())
                self.assertLess(time.monotonic(), deadline, "no process started")
                time.sleep(0.01)
            harness.end_process(starter)
            left = under(os.getpid())
            kill_if_left(left)
            self.assertEqual(left, set())


def under(pid):
    """The processes under process pid that have not ended, as identities:
    read here, not with the harness's functions, which are what is tested."""
    parents = {}
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{name}/stat", encoding="ascii") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if fields[0] != "Z":
            parents[int(name), fields[19]] = int(fields[1])
    found, above = set(), {pid}
    while above:
        new = {process for process, parent in parents.items() if parent in above} - found
        found |= new
        above = {process_id for process_id, _ in new}
    return found


def kill_if_left(processes):
    """Kills the processes, identities, that a failing test has left."""
    for process in processes:
        harness.send(process, signal.SIGKILL)


if __name__ == "__main__":
    harness.main(sys.argv)
