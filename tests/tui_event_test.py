#!/usr/bin/env python3
"""Drives the TUI window conv through the events that refresh it, as
tui_test.py does: what reads the table again, how often, and what the
window shows meanwhile.

usage: tui_event_test.py, with the options of gdb_harness.py; without tmux the
tests are skipped (exit 77), but fail under CI=true.
"""
import os
import shlex
import shutil
import sys
import tempfile
import time

import gdb_harness as driver
import tui_test
from gdb_harness import LITTLE_ENDIAN, LIVE_WRITES, SECOND_WRITES, file_command, shown, table
from tui_test import Case

EXITED = "conv (the program has exited)"
RUNNING = "conv (running; the report of the last stop)"


class RefreshTest(Case):
    """Each event is one read of the table, and a run of conv where its
    bytes or the program are not those of the last run."""

    def test_one_run_per_event(self):
        # The window reads the table again each time, and runs conv only on
        # bytes, or with a program, other than those of its last run.
        program, runs = self.counted_conv()
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                              "set $n = 0"])
        # A resize, scrolling, a tui refresh and Ctrl-L draw the window
        # again without reading the table.
        steps = [(["layout conv"], 1), (["focus conv"], 0), ("resize and scroll", 0),
                 (["set conv-window-address (char *) &otherTable + 0 * $n++",
                   'printf "n=%d\\n", $n'], 1),
                 (["layout src", "layout conv"], 0), (["tui refresh"], 0), ("Ctrl-L", 0)]
        for commands, more in steps:
            with self.subTest(commands):
                before = runs()
                if commands == "resize and scroll":
                    screen.resize(90, 60)
                    screen.keys("Down", "Right", "Up", "Left")
                elif commands == "Ctrl-L":
                    screen.keys("C-l")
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

    def test_program_replaced_at_its_path(self):
        # A conv rebuilt at the path that conv-program names, whether
        # rewritten in place or replaced by a new file moved over it: the
        # next stop, which changes nothing in the table, shows the new
        # program's report, never the one kept from the old program.
        def built(line):
            return f"echo 'total size = 1792'; echo {shlex.quote(line)}"

        program = self.fake_conv(built("from conv as first built"))
        screen = self.live(["set conv-program " + program, "set var $pc = &spin", "layout conv"])
        self.assertEqual(self.rows(screen)[:2], ["total size = 1792", "from conv as first built"])
        moved = self.path("new conv")
        cases = [("rewritten in place", "from conv rebuilt in place, longer"),
                 ("moved over it", "from conv rebuilt elsewhere and moved")]
        for how, line in cases:
            with self.subTest(how):
                if how == "rewritten in place":
                    self.fake_conv(built(line))
                else:
                    with open(moved, "w", encoding="utf-8") as f:
                        f.write(f"#!/bin/sh\n{built(line)}\n")
                    os.chmod(moved, 0o700)
                    os.replace(moved, program)
                screen.type("stepi")
                self.assertEqual(self.rows(screen)[:3], ["total size = 1792", line, ""])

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

    def test_one_run_for_two_writes(self):
        program, runs = self.counted_conv()
        screen = self.live(["set conv-program " + program, "layout conv"])
        before = runs()
        screen.type("set var __zepQueues[5].owner = 3, __zepQueues[7].owner = 3")
        self.assertEqual(runs() - before, 1)
        rows = self.rows(screen)
        writes = LIVE_WRITES + [(5, "owner", 3), (7, "owner", 3)]
        self.assertEqual(rows, self.visible(table("queues", writes))[:len(rows)])

    def test_file_without_argument(self):
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.type("file")
        self.assertEqual(self.rows(screen)[0], driver.NO_PROGRAM)

    def test_tui_disabled_until_exit(self):
        screen = self.live()
        screen.type("layout conv", "tui disable", "continue", "continue")
        self.assertIn("exited normally", "\n".join(t for t, _ in screen.rows()))
        self.assert_no_traceback(screen)
        self.assertFalse(any("TUI window is invalid" in t for t, _ in screen.rows()))
        screen.type("tui enable")
        self.assertEqual(self.rows(screen)[0], "total size = 1792")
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

    def test_write_after_a_stop_keeps_marks(self):
        screen = self.live()
        screen.type("layout conv", "continue", "set var __zepQueues[5].owner = 3",
                    "set var __zepQueues[4].owner = 3")
        title, rows = screen.window()
        self.assertEqual([t for t, mark in rows if mark],
                         ["  size: 2, count: 3", "Queue: 3 (unused)", "Queue: 4 owner: 3 (pz)",
                          "Queue: 5 owner: 3 (pz)"])
        writes = LIVE_WRITES + SECOND_WRITES + [(5, "owner", 3), (4, "owner", 3)]
        self.assertEqual([t for t, _ in rows], self.visible(table("queues", writes))[:len(rows)])

    def test_stop_that_changes_nothing_clears_marks(self):
        # The marks are what changed between the last two stops: a write
        # of a register keeps them; a stop after which the table is as it
        # was marks nothing, also where a write since the stop before had
        # marked a line. The program spins, so that each stepi stops it
        # again.
        second = ["  size: 2, count: 3", "Queue: 3 (unused)", "Queue: 5 owner: 2 (vq)"]
        screen = self.live()
        screen.type("layout conv", "continue")
        self.assertEqual([t for t, mark in screen.window()[1] if mark], second)
        steps = [("set var $pc = &spin", second), ("stepi", []),
                 ("set var __zepQueues[4].owner = 3", ["Queue: 4 owner: 3 (pz)"]), ("stepi", [])]
        for command, marked in steps:
            with self.subTest(command):
                screen.type(command)
                title, rows = screen.window()
                self.assertEqual(title, "conv")
                self.assertEqual([t for t, mark in rows if mark], marked)
        writes = LIVE_WRITES + SECOND_WRITES + [(4, "owner", 3)]
        self.assertEqual([t for t, _ in rows], self.visible(table("queues", writes))[:len(rows)])

    def test_exit_then_another_program(self):
        # After the program has exited, another program's file is that
        # program's table, read from its image, with nothing marked; also
        # from a program whose path has a non-ASCII letter to another, which
        # GDB cannot hand over in the C locale. The process ran the target
        # program, whose copy GDB took its symbols from.
        folder = self.path("target é")
        os.mkdir(folder)
        copies = [shutil.copy(elf, folder) for elf in (driver.TARGET, driver.NODEBUG)]
        for first, then in [(driver.TARGET, driver.NODEBUG), copies]:
            with self.subTest(first=first, then=then):
                socket, _ = self.start_target()
                screen = self.screen([file_command(first), "target remote " + socket,
                                      "break ready", "continue", "layout conv"])
                screen.type("continue", "continue")
                self.assertEqual(screen.window()[0], EXITED)
                screen.type(file_command(then))
                title, rows = screen.window()
                self.assertEqual(title, "conv")
                self.assertEqual([t for t, _ in rows], self.visible(table("queues"))[:len(rows)])
                self.assertFalse(any(mark for _, mark in rows))

    def test_failed_refreshes_compare_nothing(self):
        # The stop came while nothing could be read: the first report of
        # the new address is compared with none.
        screen = self.live(["layout conv"])
        screen.type("set conv-program " + self.path("missing"),
                    "set conv-window-address &otherTable", "continue",
                    "set conv-program " + driver.CONV)
        title, rows = screen.window()
        self.assertEqual(title, "conv &otherTable")
        self.assertEqual([t for t, _ in rows], self.visible(table("other"))[:len(rows)])
        self.assertFalse(any(mark for _, mark in rows))

    def test_exit_then_file_and_resize(self):
        screen = self.live()
        screen.type("layout conv", "continue", "continue", file_command(driver.TARGET))
        screen.resize(90, 60)
        title, rows = screen.window()
        self.assertEqual(title, EXITED)
        second = table("queues", LIVE_WRITES + SECOND_WRITES)
        self.assertEqual([t for t, _ in rows], self.visible(second, width=88)[:len(rows)])

    def test_exit_and_a_new_stop_in_one_command(self):
        screen = self.live(["layout conv", "continue"])
        # The first qemu removes the socket's path as it ends: the second
        # listens at a path of its own.
        socket = self.path("second.sock")
        os.rename(self.start_target()[0], socket)
        screen.type("define exit_and_attach", "continue", "target remote " + socket, "end",
                    "exit_and_attach")
        self.assertIn("exited normally", "\n".join(t for t, _ in screen.rows()))
        title, rows = screen.window()
        self.assertEqual(title, "conv")
        self.assertFalse(any(mark for _, mark in rows))
        self.assertEqual([t for t, _ in rows], self.visible(table("queues"))[:len(rows)])

    def test_title_forms(self):
        # The address as one line with single spaces; a long one is cut,
        # and the word conv and the state stay, within the border.
        long = "&otherTable" + " + 0" * 80
        cases = [("&otherTable  +  0", [], "conv &otherTable + 0", ""),
                 (long, ["set var $pc = &spin", "continue &"], "conv " + long, RUNNING[4:])]
        screen = self.live(["layout conv"])
        for address, commands, whole, state in cases:
            with self.subTest(address=address[:20]):
                screen.type("set conv-window-address " + address, *commands)
                title = screen.window()[0]
                border = next(t for t, _ in screen.rows() if t.startswith("+-conv"))
                self.assertEqual(len(border), 100)
                self.assertTrue(border.endswith("+"), border)
                if len(whole) + len(state) < 97:
                    self.assertEqual(title, whole + state)
                    continue
                self.assertTrue(title.endswith("..." + state), title)
                self.assertTrue(whole.startswith(title[:-len("..." + state)]), title)
                self.assertGreater(len(title), 80)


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

    def test_may_call_functions_kept(self):
        # Each refresh, whether it succeeds or fails, leaves the setting as
        # the user set it.
        cases = [("off", "", "total size = 1792"),
                 ("on", "noSuchTable", 'conv: noSuchTable: No symbol "noSuchTable" in current '
                  "context."),
                 ("off", "noSuchTable", 'conv: noSuchTable: No symbol "noSuchTable" in current '
                  "context.")]
        screen = self.screen([file_command(driver.TARGET)])
        for setting, address, first_row in cases:
            with self.subTest(setting=setting, address=address):
                screen.type("set may-call-functions " + setting, "layout conv",
                            "set conv-window-address " + address, "layout src", "layout conv",
                            "show may-call-functions")
                self.assertEqual(self.rows(screen)[0], first_row)
                shows = [t.strip() for t, _ in screen.rows() if t.startswith("Permission to call")]
                self.assertEqual(shows[-1],
                                 f"Permission to call functions in the program is {setting}.")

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
