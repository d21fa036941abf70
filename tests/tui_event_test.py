#!/usr/bin/env python3
"""Drives the TUI window conv through the events that refresh it, as
tui_test.py does: what reads the table again, how often, and what the
window shows meanwhile.

usage: tui_event_test.py, with the options of gdb_test.py; without tmux the
tests are skipped (exit 77), but fail under CI=true.
"""
import os
import shutil
import sys
import tempfile
import time

import gdb_test as driver
import tui_test
from gdb_test import LITTLE_ENDIAN, LIVE_WRITES, SECOND_WRITES, file_command, shown, table
from tui_test import Case

EXITED = "conv (the program has exited)"
RUNNING = "conv (running; the report of the last stop)"


class RefreshTest(Case):
    """Each event is one read of the table and one run of conv."""

    def test_one_run_per_event(self):
        # The window reads the table again each time, and runs conv only on
        # bytes, or with a program, other than those of its last run.
        program, runs = self.counted_conv()
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                              "set $n = 0"])
        steps = [(["layout conv"], 1), (["focus conv"], 0), (None, 0),
                 (["set conv-window-address (char *) &otherTable + 0 * $n++",
                   'printf "n=%d\\n", $n'], 1),
                 (["layout src", "layout conv"], 0), (["tui refresh"], 0)]
        for commands, more in steps:
            with self.subTest(commands):
                before = runs()
                if commands is None:
                    screen.resize(90, 60)
                    screen.keys("Down", "Right", "Up", "Left")
                else:
                    screen.type(*commands)
                self.assertEqual(runs() - before, more)
        # The expression ran once for each read.
        self.assertIn("n=1", [t.strip() for t, _ in screen.rows()])

    def test_no_second_run_on_the_same_bytes(self):
        # Stops that change nothing in the table run conv no more; a write
        # to the table, or another program, does, and so does the first
        # program again after it.
        first, runs = self.counted_conv()
        second, _ = self.counted_conv()
        screen = self.live(["set conv-program " + first, "set var $pc = &spin", "layout conv"])
        steps = [(["stepi"], 0), (["stepi", "stepi"], 0), (["set var __zepQueues[1].count = 7"], 1),
                 (["stepi"], 0), (["set conv-program " + second], 1),
                 (["set conv-program " + first], 1), (["set conv-program " + first], 0)]
        for commands, more in steps:
            with self.subTest(commands):
                before = runs()
                screen.type(*commands)
                self.assertEqual(runs() - before, more)
        rows = self.rows(screen)
        self.assertEqual(rows, self.visible(table("queues", LIVE_WRITES + [(1, "count", 7)]))[
            :len(rows)])

    def test_one_run_per_stop_after_a_switch(self):
        program, runs = self.counted_conv()
        screen = self.live(["set conv-program " + program, "layout conv", "layout src",
                            "layout conv"])
        before = runs()
        screen.type("continue")
        self.assertEqual(runs() - before, 1)
        marked = [text for text, mark in screen.window()[1] if mark]
        self.assertEqual(marked, ["  size: 2, count: 3", "Queue: 3 (unused)",
                                  "Queue: 5 owner: 2 (vq)"])

    def test_what_refreshes(self):
        # Each changes the report without a stop.
        cases = [("set var __zepQueues[5].owner = 2", [(5, "owner", 2)]),
                 ("print __zepQueues[1].count = 3", [(1, "count", 3)]),
                 ("set var $r0 = 0", None)]
        screen = self.live(["layout conv"])
        writes = list(LIVE_WRITES)
        for command, change in cases:
            with self.subTest(command):
                screen.type(command)
                if change:
                    writes += change
                    self.assertEqual(self.rows(screen),
                                     self.visible(table("queues", writes))[:len(self.rows(screen))])
        # A register write, with an address that follows the register.
        screen.type("set conv-window-address $r0", "set var $r0 = &otherTable")
        rows = self.rows(screen)
        self.assertEqual(rows, self.visible(table("other"))[:len(rows)])

    def test_frame_program_and_file(self):
        frame_dependent = "(unsigned) $pc >= (unsigned) &_start ? &otherTable : &__zepQueues"
        screen = self.live(["layout conv", "set conv-window-address " + frame_dependent])
        first, other = table("queues", LIVE_WRITES), table("other")
        for command, data in [("up", other), ("down", first), ("frame 1", other)]:
            with self.subTest(command):
                screen.type(command)
                rows = self.rows(screen)
                self.assertEqual(rows, self.visible(data)[:len(rows)])
        # From one program whose path has a non-ASCII letter to another,
        # which GDB cannot hand over in the C locale.
        screen.type("set conv-program " + self.copy_of_conv("bin é/conv"))
        program = self.fake_conv("echo 'total size = 1792'; echo 'from the other conv'")
        screen.type("set conv-program " + program)
        self.assertEqual(self.rows(screen)[:2], ["total size = 1792", "from the other conv"])
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        elsewhere = self.path("target é/target.elf")
        os.mkdir(os.path.dirname(elsewhere))
        shutil.copy(driver.NOSYM, elsewhere)
        cases = [(file_command(driver.NOSYM), "conv: no symbol __zepQueues in the program; "
                  "usage: conv [ADDRESS]"),
                 (file_command(driver.TARGET), "total size = 1792"),
                 (file_command(elsewhere), "conv: no symbol __zepQueues in the program; "
                  "usage: conv [ADDRESS]"),
                 (file_command(driver.TARGET), "total size = 1792"),
                 ("set endian little", LITTLE_ENDIAN[:98])]
        for command, first_row in cases:
            with self.subTest(command):
                screen.type(command)
                self.assertEqual(self.rows(screen)[0], first_row)

    def test_tui_disabled(self):
        screen = self.live()
        screen.type("layout conv", "tui disable", "continue")
        self.assert_no_traceback(screen)
        self.assertFalse(any(t.startswith("conv:") for t, _ in screen.rows()))
        screen.type("tui enable")
        rows = self.rows(screen)
        self.assertEqual(rows, self.visible(table("queues", LIVE_WRITES + SECOND_WRITES))[
            :len(rows)])

    def test_sourced_again(self):
        program, runs = self.counted_conv()
        screen = self.live(["set conv-program " + program])
        screen.type("layout conv", "source " + driver.EXTENSION)
        before = runs()
        screen.type("continue")
        self.assertEqual(runs() - before, 1)
        screen.type("set conv-window-address &otherTable")
        rows = self.rows(screen)
        self.assertEqual(rows, self.visible(table("other"))[:len(rows)])
        screen.type("layout src")
        self.assert_no_traceback(screen)


class StateTest(Case):
    """The program's state in the title, and what the marks compare."""

    def test_kill_detach_and_core(self):
        with tempfile.TemporaryDirectory(prefix="conv-core-") as folder:
            core = os.path.join(folder, "target.core")
            screen = self.live(["gcore " + core, "layout conv", "kill"])
            image, first = table("queues"), table("queues", LIVE_WRITES)
            for command, data in [(None, image), ("core-file " + core, first)]:
                with self.subTest(command):
                    if command:
                        screen.type(command)
                    title, rows = screen.window()
                    self.assertEqual(title, "conv")
                    self.assertEqual([t for t, _ in rows], self.visible(data)[:len(rows)])
                    self.assertFalse(any(mark for _, mark in rows))
        socket, _ = self.start_target()
        screen.type("core-file", "target remote " + socket, "continue", "detach")
        title, rows = screen.window()
        self.assertEqual(title, "conv")
        self.assertEqual([t for t, _ in rows], self.visible(image)[:len(rows)])

    def test_exit_and_a_new_run(self):
        screen = self.live()
        screen.type("layout conv", "continue", "continue")
        self.assertEqual(screen.window()[0], EXITED)
        socket, _ = self.start_target()
        screen.type("target remote " + socket)
        title, rows = screen.window()
        self.assertEqual(title, "conv")
        self.assertFalse(any(mark for _, mark in rows))
        self.assertEqual([t for t, _ in rows], self.visible(table("queues"))[:len(rows)])
        # The first stop of the new run compares with its own start, never
        # with the run before.
        screen.type("continue")
        title, rows = screen.window()
        self.assertEqual([t for t, mark in rows if mark],
                         ["  size: 2, count: 2", "Queue: 3 owner: 11 (xy)", "  size: 12, count: 2",
                          "  emptyQ: 0x0, fullQ: 0x0"])
        self.assertEqual([t for t, _ in rows], self.visible(table("queues", LIVE_WRITES))[
            :len(rows)])
        screen.resize(90, 60)
        self.assertEqual(screen.window()[0], "conv")

    def test_new_address_marks_nothing(self):
        screen = self.live()
        screen.type("layout conv", "continue")
        self.assertTrue(any(mark for _, mark in screen.window()[1]))
        for address in ("&otherTable", ""):
            with self.subTest(address=address):
                screen.type("set conv-window-address " + address)
                self.assertFalse(any(mark for _, mark in screen.window()[1]))

    def test_running(self):
        screen = self.live()
        screen.type("layout conv", "set var $pc = &spin", "continue &")
        first = table("queues", LIVE_WRITES)
        for step in ("continued", "resized"):
            with self.subTest(step):
                if step == "resized":
                    screen.resize(90, 60)
                title, rows = screen.window()
                self.assertEqual(title, RUNNING)
                width = 98 if step == "continued" else 88
                self.assertEqual([t for t, _ in rows], self.visible(first, width=width)[:len(rows)])


class GuardTest(Case):
    """What the window refuses, and how long it waits."""

    def test_function_call_refused(self):
        address = "(ready(0), &otherTable)"
        screen = self.live(["layout conv", 'printf "sp=%x\\n", $sp'])
        screen.type("set conv-window-address " + address, "continue")
        self.assertEqual(self.rows(screen)[0], f"conv: {address}: Cannot call functions in the "
                         "program: may-call-functions is off."[:98])
        # The one stop is the program's own second one, at the same depth.
        screen.type('printf "sp=%x\\n", $sp')
        lines = [t.strip() for t, _ in screen.rows()]
        self.assertEqual(sum(line.startswith("Breakpoint 1, ready") for line in lines), 1)
        depths = [line for line in lines if line.startswith("sp=")]
        self.assertEqual(len(depths), 2, lines)
        self.assertEqual(depths[0], depths[1])
        self.assert_no_traceback(screen)

    def test_time_limit(self):
        for name, script in [("slow", "exec sleep 30"),
                             ("child keeps the output", f'sleep 30 & exec "{driver.CONV}" "$@"')]:
            with self.subTest(name):
                program = self.fake_conv(script)
                started = time.monotonic()
                screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                                      "layout conv"])
                self.assertLess(time.monotonic() - started, 20)
                self.assertEqual(self.rows(screen)[0], shown(
                    f"conv: {program} took longer than 2 s; the window stopped it")[:98])

    def test_ctrl_c(self):
        started = self.path("started")
        program = self.fake_conv(f"touch '{started}'; exec sleep 30")
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.press("-l", "set conv-program " + program)
        screen.press("Enter")
        screen.wait(lambda rows: os.path.exists(started))
        screen.press("C-c")
        screen.type()
        self.assertEqual(self.rows(screen)[0], "conv: Ctrl-C cut the window's refresh off")
        self.assertIn("Quit", [t.strip() for t, _ in screen.rows()])
        self.assert_no_traceback(screen)


if __name__ == "__main__":
    tui_test.main(sys.argv)
