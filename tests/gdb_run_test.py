#!/usr/bin/env python3
"""How conv is stopped while GDB waits for it in the TUI window conv: at
Ctrl-C, and after the window's time limit, whatever signals conv or a
child of it ignores. Driven in tmux as tui_test.py does; each conv is a
script that writes the number of the process that should be stopped.

usage: gdb_run_test.py, with the options of gdb_harness.py; without tmux the
tests are skipped (exit 77), but fail under CI=true.
"""
import os
import shlex
import signal
import sys
import time

import gdb_harness as driver
import tui_test
from gdb_harness import TIMEOUT, file_command, gone, shown
from tui_test import Case

# Far longer than any bound of these tests: a conv that is not stopped is
# still there when they look.
FOREVER = "sleep 1000"


class StopTest(Case):
    def test_ctrl_c(self):
        pid_file = self.pid_file("conv")
        program = self.fake_conv(writes_pid("$$", pid_file) + "exec " + FOREVER)
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.press("-l", "set conv-program " + program)
        screen.press("Enter")
        screen.wait(lambda rows: os.path.exists(pid_file))
        screen.press("C-c")
        self.wait_gone(pid_file)
        screen.type()
        self.assert_no_traceback(screen)

    def test_signals_ignored(self):
        # SIGTERM, which a conv may ignore, would leave it running, and GDB
        # waiting for its output. Each case: what the script starts, the
        # process to stop, and how the script goes on.
        cases = [("conv", "", "$$", "exec " + FOREVER),
                 ("its child, which holds the output", FOREVER + " &\n", "$!",
                  f'exec {shlex.quote(driver.CONV)} "$@"')]
        for name, start, which, rest in cases:
            with self.subTest(name):
                pid_file = self.pid_file(name)
                program = self.fake_conv(f"trap '' TERM\n{start}{writes_pid(which, pid_file)}"
                                         + rest)
                screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                                      "layout conv"])
                self.assertEqual(self.rows(screen)[0], shown(
                    f"conv: {program} took longer than 2 s; the window stopped it")[:98])
                self.wait_gone(pid_file)

    def pid_file(self, name):
        """The file for the number of the process that name should stop;
        the process is ended after the test if it is still there."""
        path = self.path("pid of " + name)
        self.addCleanup(end, path)
        return path

    def wait_gone(self, pid_file):
        pid = read_pid(pid_file)
        deadline = time.monotonic() + TIMEOUT / 2
        while not gone(pid):
            self.assertLess(time.monotonic(), deadline, f"process {pid} stays")
            time.sleep(0.02)


def writes_pid(which, pid_file):
    """The shell line that writes the process number which to pid_file,
    whole, at once."""
    pid_file = shlex.quote(pid_file)
    return f"echo {which} > {pid_file}.new && mv {pid_file}.new {pid_file}\n"


def read_pid(pid_file):
    with open(pid_file, encoding="ascii") as f:
        return int(f.read())


def end(pid_file):
    """Kills what a failed test left running: the process that pid_file
    names, if any, and if it still is the script's sleep."""
    if not os.path.exists(pid_file):
        return
    pid = read_pid(pid_file)
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            if f.read() == FOREVER.replace(" ", "\0").encode() + b"\0" and not gone(pid):
                os.kill(pid, signal.SIGKILL)
    except (FileNotFoundError, ProcessLookupError):
        pass


if __name__ == "__main__":
    tui_test.main(sys.argv)
