#!/usr/bin/env python3
"""Drives the TUI window conv as a user does: gdb-multiarch in tmux, at a
fixed size, against the big-endian ARM target program, live under
qemu-armeb's GDB stub and as its ELF image alone, typed into and read from
the screen cell by cell, waiting for what GDB prints and never for a time.

usage: tui_test.py, with the options of gdb_harness.py; without tmux the tests
are skipped (exit 77), but fail under CI=true.
"""
import os
import shlex
import shutil
import sys
import tempfile

import gdb_harness as driver
import groups
from gdb_harness import (LITTLE_ENDIAN, LIVE_WRITES, SECOND_WRITES, SKIPPED, Screen,
                         file_command, shown, table, unreadable)


class Case(driver.Case):
    """GDB in tmux with the TUI window conv."""

    def screen(self, commands, width=100, height=60):
        argv = [driver.GDB, "-nx", "-q"]
        for command in ["set tui border-kind ascii", "set osabi none", "set confirm off",
                        "source " + driver.EXTENSION, "set conv-program " + driver.CONV] + commands:
            argv += ["-ex", command]
        screen = Screen(argv, width, height, variables=["TMPDIR=" + self.tmp])
        self.addCleanup(screen.close)
        screen.type()
        return screen

    def live(self, commands=()):
        """The target under qemu-armeb, stopped at its first ready()."""
        socket, _ = self.start_target()
        return self.screen([file_command(driver.TARGET), "target remote " + socket, "break ready",
                            "continue"] + list(commands))

    def visible(self, data, top=0, left=0, width=98):
        """The rows of conv's report of data, as the window shows them."""
        lines = self.report(data).splitlines()
        return [line[left:left + width].rstrip() for line in lines[top:]]

    def rows(self, screen):
        """The text of the window's rows."""
        return [text for text, _ in screen.window()[1]]

    def counted_conv(self):
        """conv behind a script that counts its runs; returns the script and
        a function that tells how many runs there have been. The script's
        path is ASCII: the tests of the window count runs, in any locale."""
        folder = tempfile.TemporaryDirectory(prefix="conv-counted-")
        self.addCleanup(folder.cleanup)
        log, program = self.path("runs"), os.path.join(folder.name, "conv")
        with open(program, "w", encoding="utf-8") as f:
            f.write(f'#!/bin/sh\necho run >> {shlex.quote(log)}\n'
                    f'exec {shlex.quote(driver.CONV)} "$@"\n')
        os.chmod(program, 0o700)

        def runs():
            if not os.path.exists(log):
                return 0
            with open(log, encoding="ascii") as f:
                return len(f.readlines())
        return program, runs

    def assert_no_traceback(self, screen):
        text = "\n".join(t for t, _ in screen.rows())
        self.assertNotIn("Python Exception", text)
        self.assertNotIn("Traceback", text)


class TuiTest(Case):
    """The TUI window conv, in GDB's layout conv."""

    def test_stops_and_exit(self):
        first = table("queues", LIVE_WRITES)
        second = table("queues", LIVE_WRITES + SECOND_WRITES)
        screen = self.live()
        screen.type("layout conv")
        title, rows = screen.window()
        self.assertEqual(title, "conv")
        height = len(rows)
        self.assertEqual([text for text, _ in rows], self.visible(first)[:height])
        self.assertFalse(any(mark for _, mark in rows), "the first display marks a line")
        screen.type("continue")
        title, rows = screen.window()
        self.assertEqual([text for text, _ in rows], self.visible(second)[:height])
        marked = [text for text, mark in rows if mark]
        self.assertEqual(marked, ["  size: 2, count: 3", "Queue: 3 (unused)",
                                  "Queue: 5 owner: 2 (vq)"])
        # A redraw keeps what the stop marked.
        screen.resize(90, 60)
        title, rows = screen.window()
        self.assertEqual([text for text, mark in rows if mark], marked)
        self.assertEqual([text for text, _ in rows], self.visible(second, width=88)[:height])
        screen.type("continue")
        title, rows = screen.window()
        self.assertEqual(title, "conv (the program has exited)")
        self.assertEqual([text for text, _ in rows], self.visible(second, width=88)[:height])

    def test_scrolling(self):
        # 28 columns inside the border, for 38 in the widest line.
        data = table("queues")
        lines = self.report(data).splitlines()
        widest = max(len(line) for line in lines)
        screen = self.screen([file_command(driver.TARGET)], width=30)
        screen.type("layout conv", "focus conv")
        height = len(screen.window()[1])
        cases = [(["Down", "Down"], 2, 0), (["NPage"] * 20, len(lines) - height, 0),
                 (["PPage"] * 20, 0, 0), (["Right"] * 3, 0, 3),
                 (["Right"] * 40, 0, widest - 28), (["Left"] * 60, 0, 0)]
        for keys, top, left in cases:
            with self.subTest(keys=keys):
                screen.keys(*keys)
                want = self.visible(data, top, left, 28)[:height]
                self.assertEqual([text for text, _ in screen.window()[1]], want)
        # The position is kept across a refresh.
        screen.keys("Down", "Right")
        screen.type("set conv-window-address")
        self.assertEqual([text for text, _ in screen.window()[1]],
                         self.visible(data, 1, 1, 28)[:height])

    def test_address_setting(self):
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.type("set conv-window-address &otherTable")
        title, rows = screen.window()
        self.assertEqual(title, "conv &otherTable")
        self.assertEqual([t for t, _ in rows], self.visible(table("other"))[:len(rows)])
        self.assertFalse(any(mark for _, mark in rows[:1]))
        screen.type("set conv-window-address")
        title, rows = screen.window()
        self.assertEqual(title, "conv")
        self.assertEqual([t for t, _ in rows], self.visible(table("queues"))[:len(rows)])

    def test_control_characters(self):
        # Nothing that conv prints moves the cursor or restyles the screen.
        program = self.fake_conv("printf 'total size = 1792\\n\\033[2J\\033[7mQueue: 0 \\007"
                                 "(unused)\\n'")
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                              "layout conv"])
        _, rows = screen.window()
        self.assertEqual(rows[:3], [("total size = 1792", False),
                                    ("[2J[7mQueue: 0 (unused)", False), ("", False)])

    def test_bytes_that_are_no_text(self):
        # A NUL and a byte that is not UTF-8 show as \xNN, in a report and in
        # a failure's line, as the command shows them.
        cases = [("report", "printf 'total size = 1792\\nQueue: 0 (a\\000b\\377)\\n'",
                  ["total size = 1792", "Queue: 0 (a\\x00b\\xff)"]),
                 ("failure", "printf 'bad\\000dump\\377\\n' >&2; exit 1",
                  ["failed (exit status 1): bad\\x00dump\\xff", ""])]
        for name, script, want in cases:
            with self.subTest(name):
                program = self.fake_conv(script)
                screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                                      "layout conv"], width=200)
                rows = self.rows(screen)[:2]
                if name == "failure":
                    rows[0] = rows[0].removeprefix(shown(f"conv: {program} "))
                self.assertEqual(rows, want)
                self.assert_no_traceback(screen)

    def test_failures(self):
        # Each the conv command's own line, never marked; the window
        # recovers at the next refresh that succeeds.
        missing = self.path("missing")
        reset = "set conv-window-address"
        cases = [([], [reset], driver.NO_PROGRAM, [file_command(driver.TARGET), reset]),
                 ([file_command(driver.TARGET)], [reset + " 0x10"], unreadable(0x10), [reset]),
                 ([file_command(driver.NATIVE)], [reset + " 0x1000"], LITTLE_ENDIAN, None),
                 ([file_command(driver.TARGET)], ["set conv-program " + missing, reset],
                  shown(f"conv: cannot run {missing}: No such file or directory"),
                  ["set conv-program " + driver.CONV, reset])]
        for before, failing, message, recovery in cases:
            with self.subTest(message):
                screen = self.screen(before + ["layout conv"])
                screen.type(*failing)
                _, rows = screen.window()
                self.assertEqual(rows[0], (message[:98], False))
                self.assertEqual([t for t, _ in rows[1:]], [""] * (len(rows) - 1))
                if recovery:
                    screen.type(*recovery)
                    _, rows = screen.window()
                    self.assertEqual(rows[0], ("total size = 1792", False))




class DisplayTest(Case):
    """What the window shows of a report: cells, title and status line."""

    def test_cells(self):
        # Each row fills the width of the window, whatever its characters;
        # cut after escaping, with tabs expanded, a lone CR kept in its line.
        lines = ["\tTAB\tX", "a\rb", "é" * 40, "漢" * 40, "e\u0301" * 40, "end"]
        data = "".join(line + "\\n" for line in lines)
        program = self.fake_conv(f"printf 'total size = 1792\\n{data}'")
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                              "layout conv"], width=30)
        want = ["total size = 1792", "        TAB     X", "ab", shown("é" * 40)[:28],
                "漢" * 14, "e\u0301" * 28, "end"]
        if driver.HOST_CHARSET != "UTF-8":
            want[4:6] = [shown("漢" * 40)[:28], shown("e\u0301" * 40)[:28]]
        self.assertEqual(self.rows(screen)[:7], want)

    def test_cell_widths(self):
        # 30 columns inside the border: each case's line after as many
        # Right keys, in UTF-8; elsewhere as GDB shows it, scrolled as far.
        # A combining character with nothing before it is drawn on a space;
        # the ruler below shows how far the window scrolled.
        ruler = "0123456789" * 6
        cases = [("\u0301abc", 0, 0, " \u0301abc"),
                 ("漢" * 40, 60, 50, "漢" * 15),
                 ("漢" * 40, 1, 1, " " + "漢" * 14),
                 ("Ａ" * 40, 0, 0, "Ａ" * 15)]
        for line, rights, left, want in cases:
            with self.subTest(line=line[:3], rights=rights):
                program = self.fake_conv(f"printf 'total size = 1792\\n{line}\\n{ruler}\\n'")
                screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                                      "layout conv", "focus conv"], width=32)
                screen.keys(*["Right"] * rights)
                if driver.HOST_CHARSET != "UTF-8":
                    left = min(rights, max(len(shown(line)), len(ruler)) - 30)
                    want = shown(line)[left:left + 30]
                self.assertEqual(self.rows(screen)[1:3], [want, ruler[left:left + 30]])

    def test_wide_cells_fill_the_row(self):
        # 80 columns of fullwidth letters in a row of 98, and nothing on
        # the row below but the next line.
        program = self.fake_conv("printf 'total size = 1792\\n%s\\nend\\n' " + "Ａ" * 40)
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program,
                              "layout conv"])
        self.assertEqual(self.rows(screen)[1:4], [shown("Ａ" * 40)[:98], "end", ""])

    def test_title_drawn_when_it_changes(self):
        # A scroll draws the window's rows; a new title lays the window out
        # again, which draws its border, whose bottom line is 98 dashes. A
        # terminal library may scroll the rows with the border the first
        # time, and draw that again once.
        bottom = b"-" * 98
        data = table("queues")
        screen = self.screen([file_command(driver.TARGET), "layout conv", "focus conv"])
        height = len(self.rows(screen))
        sent = screen.piped(self.path("scrolled"), lambda: screen.keys(*["Down"] * 10))
        self.assertEqual(self.rows(screen), self.visible(data, 10)[:height])
        self.assertIn(self.visible(data, 10)[height - 1].strip().encode(), sent)
        self.assertLessEqual(sent.count(bottom), 1)
        sent = screen.piped(self.path("retitled"),
                            lambda: screen.type("set conv-window-address &otherTable"))
        self.assertEqual(screen.window()[0], "conv &otherTable")
        self.assertGreaterEqual(sent.count(bottom), 1)

    def test_title_stays(self):
        screen = self.live()
        screen.type("layout conv")
        for command in ("stepi", "next", "up", "down", "list", "info frame"):
            with self.subTest(command):
                screen.type(command)
                self.assertEqual(screen.window()[0], "conv")
                self.assertTrue(any("PC: " in t for t, _ in screen.rows()), "no status line")

    def test_long_address(self):
        address = "&otherTable" + " + 0" * 80
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.type("set conv-window-address " + address)
        title, rows = screen.window()
        # The word conv stays, with as much of the address as fits.
        self.assertTrue(title.endswith("...") and (f"conv {address}").startswith(title[:-3]),
                        title)
        self.assertGreater(len(title), 80)
        self.assertLess(len(title), 98)
        self.assertEqual([t for t, _ in rows], self.visible(table("other"))[:len(rows)])

    def test_address_as_typed(self):
        cases = [("&otherTable[(int) '\\\\' - 92]", table("other")), ("", table("queues"))]
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        for address, data in cases:
            with self.subTest(address):
                screen.type("set conv-window-address " + address)
                title, rows = screen.window()
                self.assertEqual(title, f"conv {address}".strip())
                self.assertEqual([t for t, _ in rows], self.visible(data)[:len(rows)])
        outputs, errors = self.image(["!show conv-window-address"])
        self.assertEqual((outputs, errors),
                         (["The conv window shows the table at __zepQueues.\n"], []))

    def test_address_not_in_the_locale(self):
        screen = self.screen([file_command(driver.TARGET), "layout conv"])
        screen.type("set conv-window-address &otherTablé")
        title, rows = screen.window()
        if driver.HOST_CHARSET == "UTF-8":
            self.assertEqual((title, rows[0][0]), ("conv &otherTablé", 'conv: &otherTablé: No '
                                                   'symbol "otherTablé" in current context.'))
        else:
            self.assertEqual((title, rows[0][0]), ("conv ?", "conv: conv-window-address holds a "
                                                   "letter that this locale cannot carry; a UTF-8 "
                                                   "locale can"[:98]))
        self.assert_no_traceback(screen)

    def test_error_line_unscrolled(self):
        data = table("queues")
        screen = self.screen([file_command(driver.TARGET)], width=30)
        screen.type("layout conv", "focus conv")
        screen.keys("Down", "Right")
        screen.type("set conv-window-address 0x10")
        self.assertEqual(self.rows(screen)[0], unreadable(0x10)[:28])
        screen.type("set conv-window-address")
        height = len(self.rows(screen))
        self.assertEqual(self.rows(screen), self.visible(data, 1, 1, 28)[:height])

    def test_record_line_alone(self):
        program = self.fake_conv("printf 'total size = 1792\\nQueue: \\nQueue: 1\\n'")
        screen = self.screen([file_command(driver.TARGET), "set conv-program " + program])
        screen.type("layout conv")
        self.assertEqual(self.rows(screen)[:4], ["total size = 1792", "Queue:", "Queue: 1", ""])
        self.assert_no_traceback(screen)


def main(argv):
    groups.list_if_asked(argv)
    if shutil.which("tmux") is None:
        print("skipped: needs tmux")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    driver.main(argv)


if __name__ == "__main__":
    main(sys.argv)
