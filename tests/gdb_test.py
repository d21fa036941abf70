#!/usr/bin/env python3
"""Drives the GDB command conv as a user does: gdb-multiarch in batch mode
against the big-endian ARM target program, live under qemu-armeb's GDB stub,
from a core file of it and as its ELF image alone, and against a native
little-endian program.
What GDB prints for each conv command is compared byte for byte with what
conv prints for the same table built by mkdump.

usage: gdb_test.py --extension conv.py (--native ELF | --wine WINE)
                   [--target ELF --nosym ELF --nodebug ELF] [TEST...] -- CONV

--native is a native program, little-endian; --wine says that CONV is a
Windows build, which WindowsTest runs under WINE. --target is the target
program, --nosym the same without debug information and without the symbol
__zepQueues, --nodebug the same without debug information only; they exist
where arm-none-eabi-gcc does. GDB runs in the caller's locale.
Without them, gdb-multiarch or qemu-armeb, the tests are skipped (exit 77),
but fail under CI=true, where every one must run.
"""
import atexit
import os
import pty
import re
import select
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from mkdump import parse

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
TIMEOUT = 120
MARK = "@@conv-test@@"
# A shell loop that waits until process {} has ended, and so has closed its
# sockets: a zombie, or gone.
GONE = "while grep -qv '^[0-9]* (.*) Z' /proc/{0}/stat 2>/dev/null; do sleep 0.01; done"

CONV = None
GDB = None
EXTENSION = None
NATIVE = None
WINE = None
TARGET = None
NOSYM = None
NODEBUG = None
HOST_CHARSET = None
GDB_VERSION = None
QEMU_VERSION = None

# What target.c writes before it calls ready(): (record, field, value).
LIVE_WRITES = [(1, "count", 2), (3, "owner", 11), (3, "size", 12), (6, "size", 0),
               (63, "emptyQ", 0x2000FFF0)]
# What it writes before it calls ready() again.
SECOND_WRITES = [(1, "count", 3), (3, "size", 0), (5, "owner", 2)]
FIELDS = ("emptyQ", "fullQ", "owner", "count", "rptr", "size", "buffer")
LITTLE_ENDIAN = ('conv: the target is little-endian; conv reads the table of a big-endian '
                 'target (if GDB has guessed wrong, "set endian big" or load the program with '
                 '"file")')


def table(name, writes=()):
    """The 1792-byte table that tests/target/NAME.txt describes, or an empty
    one for None, with writes."""
    text = ""
    if name:
        with open(os.path.join(HERE, "target", name + ".txt"), encoding="utf-8") as f:
            text = f.read()
    data = bytearray(parse(text).ljust(1792, b"\0"))
    for index, field, value in writes:
        at = 28 * index + 4 * FIELDS.index(field)
        data[at:at + 4] = value.to_bytes(4, "big")
    return bytes(data)


def conv_report(data, folder):
    """What conv itself prints for a dump holding data."""
    path = os.path.join(folder, "expected.dump")
    with open(path, "wb") as f:
        f.write(data)
    proc = subprocess.run([CONV, path], capture_output=True, check=True, timeout=TIMEOUT)
    os.remove(path)
    return proc.stdout.decode()


def shown(text):
    """text as GDB shows it in this locale: a byte that its character set
    cannot carry as \\xNN."""
    return text.encode().decode(HOST_CHARSET, "backslashreplace")


def unreadable(address, first_unreadable=None):
    """The error for a table at address; GDB's reason names the first byte
    it could not read, where it tells which one."""
    return f"conv: cannot read 1792 bytes at {address:#x}: Cannot access memory at address " \
           f"{first_unreadable or address:#x}"


def file_command(path):
    """GDB's file command for path, quoted: that command splits its line
    into words, where the other commands used here take the whole line."""
    return 'file "' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


def core_file_command(path):
    """GDB's core-file command for path: GDB 16 and later split its line
    into words as file does, where GDB 13 takes the whole line."""
    if GDB_VERSION >= (16,):
        return "core-" + file_command(path)
    return "core-file " + path


def sources_non_ascii_paths():
    """Whether GDB sources a script from a path with a non-ASCII letter:
    in the C locale, GDB 16 and later refuse."""
    return GDB_VERSION < (16,) or HOST_CHARSET != "ANSI_X3.4-1968"


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait(timeout=TIMEOUT)


class Case(unittest.TestCase):
    def setUp(self):
        # A name with a space and a non-ASCII letter, as a user's may have.
        self.dir = tempfile.TemporaryDirectory(prefix="conv gdb é ")
        self.addCleanup(self.dir.cleanup)
        self.tmp = self.path("tmp")
        os.mkdir(self.tmp)
        # Where the extension is copied to be sourced: this folder, where
        # GDB sources from it.
        self.scripts = self.dir.name
        if not sources_non_ascii_paths():
            self.scripts = ascii_folder()
            self.addCleanup(shutil.rmtree, self.scripts)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def script_path(self, name):
        """A path for a script that GDB is to source."""
        return os.path.join(self.scripts, name)

    def fake_conv(self, script):
        """A conv program that runs the shell script."""
        program = self.path("fake conv")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(program, stat.S_IRWXU)
        return program

    def report(self, data):
        return conv_report(data, self.dir.name)

    def gdb(self, commands, env=None, extension=None, osabi="none"):
        """Runs GDB on commands; returns what each command marked with a
        leading '!' printed, and the error lines. GDB's own warnings are
        left out; the extension's temporary folder must be empty after.
        osabi, unless None, is set first."""
        prologue = ["set confirm off", "source " + (extension or EXTENSION)]
        if osabi:
            prologue.insert(0, "set osabi " + osabi)
        if extension is None:
            prologue.append("set conv-program " + CONV)
        argv = [GDB, "-batch", "-nx"]
        for command in prologue + commands:
            if command.startswith("!"):
                argv += ["-ex", f"echo {MARK}\\n", "-ex", command[1:], "-ex", f"echo {MARK}\\n"]
            else:
                argv += ["-ex", command]
        env = dict(env or os.environ, TMPDIR=self.tmp)
        proc = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, env=env,
                              timeout=TIMEOUT)
        self.assertEqual(os.listdir(self.tmp), [], "a file outlived the command")
        self.status = proc.returncode
        # Decoded without newline translation, so that a stray CR shows.
        outputs = proc.stdout.decode().split(MARK + "\n")[1::2]
        errors = [line for line in proc.stderr.decode().splitlines()
                  if not line.startswith("warning: ")]
        return outputs, errors

    def image(self, commands, elf=None, **kw):
        """GDB on the target's ELF file alone, with no process."""
        return self.gdb([file_command(elf or TARGET)] + commands, **kw)

    def live(self, commands):
        """GDB on the target program stopped at ready() under qemu-armeb."""
        return self.attach([file_command(TARGET), "target remote {socket}", "break ready",
                            "continue"] + commands + ["kill"])

    def attach(self, commands, **kw):
        """GDB on commands, with the target program started under qemu-armeb
        and waiting at its first instruction on the socket that "{socket}"
        in commands stands for; "{qemu}" stands for qemu's process ID."""
        socket, qemu = self.start_target()
        return self.gdb([c.replace("{socket}", socket).replace("{qemu}", str(qemu.pid))
                         for c in commands], **kw)

    def start_target(self):
        """The target program under qemu-armeb, waiting at its first
        instruction; returns the socket it listens on, and qemu."""
        socket = self.path("gdb.sock")
        if os.path.exists(socket):
            os.remove(socket)
        qemu = subprocess.Popen(["qemu-armeb", "-g", socket, TARGET], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, qemu)
        deadline = time.monotonic() + 30
        while not os.path.exists(socket):
            self.assertIsNone(qemu.poll(), "qemu-armeb ended before it listened")
            self.assertLess(time.monotonic(), deadline, "qemu-armeb did not listen")
            time.sleep(0.02)
        return socket, qemu

    def copy_of_conv(self, name):
        """A copy of conv at name, in a folder of its own."""
        program = self.path(name)
        os.makedirs(os.path.dirname(program))
        shutil.copy(CONV, program)
        return program

    def assert_runs(self, program, commands=(), **kw):
        """GDB on the ELF file, after commands, shows program as conv-program,
        and the command's report is that of conv."""
        outputs, errors = self.image(list(commands) + ["!show conv-program", "!conv"], **kw)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [shown(f'The conv program is "{program}".\n'),
                                   self.report(table("queues"))])


class LiveTest(Case):
    def test_live_table(self):
        want = self.report(table("queues", LIVE_WRITES))
        self.assertNotEqual(want, self.report(table("queues")), "no live change to see")
        outputs, errors = self.live(["!conv", "!conv &__zepQueues"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want, want])

    def test_dump_as_the_readme_takes_it(self):
        # GDB's own dump of the table, which conv then reads as a file. The
        # dump command takes a file name without spaces, so it is written
        # in GDB's working folder, as a user writes it.
        dump = self.path("queues.dump")
        outputs, errors = self.live(["cd " + self.dir.name,
                                     "dump binary memory queues.dump &__zepQueues &__zepQueues+1",
                                     "!conv"])
        self.assertEqual(errors, [])
        with open(dump, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 1792)
        self.assertEqual(outputs, [self.report(data)])

    def test_address_of_a_second_table(self):
        want = self.report(table("other"))
        addresses = ["&otherTable", "otherTable", "$r0", "(char *) &otherTable"]
        outputs, errors = self.live(["!conv " + a for a in addresses])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want] * len(addresses))

    def test_function_stands_for_its_address(self):
        outputs, errors = self.live(["!conv ready", "!conv &ready"])
        self.assertEqual(errors, [])
        self.assertTrue(outputs[0].startswith("total size = 1792\n"), outputs[0])
        self.assertEqual(outputs[0], outputs[1])

    def test_no_program_loaded(self):
        # Without the ELF file, GDB takes the target for little-endian; the
        # bytes that conv reads do not depend on that setting.
        outputs, _ = self.image(["!output/x (unsigned) &__zepQueues"])
        address = outputs[0]
        # qemu 10 and later name their program to GDB, which then loads it,
        # unless told not to ask.
        outputs, errors = self.attach(["set remote pid-to-exec-file-packet off",
                                       "target remote {socket}", "!conv " + address,
                                       "set endian big", "!conv " + address, "kill"])
        # The second line of GDB's warning that no program is loaded.
        errors = [e for e in errors if not e.startswith("determining executable automatically")]
        self.assertEqual(errors, [LITTLE_ENDIAN])
        self.assertEqual(outputs, ["", self.report(table("queues"))])

    def test_program_named_by_the_server(self):
        # qemu 10 and 11 name their program to GDB, which loads it: conv then
        # finds its table. qemu 7.2 does not, and GDB has no symbols.
        outputs, errors = self.attach(["target remote {socket}", "!conv", "kill"])
        errors = [e for e in errors if not e.startswith("determining executable automatically")]
        if QEMU_VERSION >= (10,):
            self.assertEqual((outputs, errors), ([self.report(table("queues"))], []))
        else:
            self.assertEqual(outputs, [""])
            self.assertEqual(errors, ["conv: no symbol __zepQueues in the program; usage: conv "
                                      "[ADDRESS]"])

    def test_core_file(self):
        core = self.path("target.core")
        _, errors = self.live(["gcore " + core])
        self.assertEqual(errors, [])
        outputs, errors = self.image([core_file_command(core), "!conv"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [self.report(table("queues", LIVE_WRITES))])

    def test_core_file_as_the_readme_takes_it(self):
        # Under qemu 10 and later, a gcore that takes the program for a
        # Linux process writes the emulator's reserved mappings, gigabytes;
        # the README's lines write the program's memory, under any qemu.
        core = self.path("target.core")
        lines = readme_gcore_lines()
        _, errors = self.attach([file_command(TARGET), "target remote {socket}", "break ready",
                                 "continue"] + [line.replace("target.core", core) for line in lines]
                                + ["kill"], osabi=None)
        self.assertEqual(errors, [])
        self.assertLess(os.path.getsize(core), 1 << 20)
        outputs, errors = self.image([core_file_command(core), "!conv"])
        self.assertEqual((outputs, errors), ([self.report(table("queues", LIVE_WRITES))], []))

    def test_table_through_a_typedef(self):
        want = self.report(table(None, [(2, "owner", 9), (2, "count", 1), (2, "size", 4)]))
        outputs, errors = self.live(["!conv typedTable", "!conv &typedTable"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want, want])

    def test_server_gone(self):
        # The address is a number, so that only the read meets the loss; a
        # plain conv may meet it in the symbol lookup. GDB goes on after it:
        # it answers, and quits with status 0.
        for argument in ("$table", ""):
            with self.subTest(argument=argument):
                outputs, errors = self.attach([file_command(TARGET), "target remote {socket}",
                                               "set $table = (unsigned) &__zepQueues",
                                               "shell kill -9 {qemu}; " + GONE.format("{qemu}"),
                                               "!conv " + argument, "!info inferiors"])
                self.assertEqual(outputs[0], "")
                self.assertRegex(outputs[1], r"^\s*Num\s+Description")
                self.assertEqual(self.status, 0)
                self.assertEqual(len(errors), 1, errors)
                read = r"cannot read 1792 bytes at 0x[0-9a-f]+: "
                self.assertRegex(errors[0], f"^conv: {read}Remote " if argument else
                                 f"^conv: ({read})?Remote ")

    def test_memory_that_cannot_be_read(self):
        # qemu 10 and later read the pages that they reserve, such as those
        # around the program's segments, as zeros. No version maps the
        # lowest page, nor anything past the page of ARM Linux's vectors at
        # 0xffff0000, which a table at 0xffff0a00 runs into.
        outputs, errors = self.live(["!x/xw 0xffff0a00", "!conv 0x10", "!conv 0xffff0a00"])
        self.assertEqual(outputs[1:], ["", ""])
        self.assertTrue(outputs[0].startswith("0xffff0a00:"), outputs[0])
        self.assertEqual(errors, [unreadable(0x10), unreadable(0xffff0a00)])


class ImageTest(Case):
    def test_elf_alone(self):
        # The second table's address has its top bit set: as an int it is
        # negative, and still the address.
        want = [self.report(table("queues"))] + [self.report(table("other"))] * 2
        outputs, errors = self.image(["!conv", "!conv &otherTable", "!conv (int) &otherTable"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, want)

    def test_symbols_without_debug_information(self):
        outputs, errors = self.image(["!conv &otherTable"], elf=NOSYM)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [self.report(table("other"))])

    def test_completion(self):
        cases = [("&__zep", "&__zepQueues"), ("otherT", "otherTable"),
                 ("(char *) &other", "(char *) &otherTable"),
                 ("&otherTable[1].si", "&otherTable[1].size")]
        outputs, errors = self.image([f"!complete conv {typed}" for typed, _ in cases])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [f"conv {done}\n" for _, done in cases])


class LanguageTest(Case):
    """The command's own lookups hold in any source language; the user's
    ADDRESS is read in the current one, as x reads it."""

    LANGUAGES = ("c", "rust", "ada", "pascal", "fortran", "go", "modula-2")

    def test_default_table(self):
        want = self.report(table("queues"))
        for name, elf in [("debug information", TARGET), ("symbol table only", NODEBUG)]:
            with self.subTest(name):
                commands = []
                for language in self.LANGUAGES:
                    commands += ["set language " + language, "!conv"]
                outputs, errors = self.image(commands, elf=elf)
                self.assertEqual(errors, [])
                self.assertEqual(outputs, [want] * len(self.LANGUAGES))

    def test_address_in_the_language(self):
        want = self.report(table("other"))
        cases = [("c", "&otherTable"), ("go", "&otherTable"), ("fortran", "&otherTable"),
                 ("pascal", "@otherTable"), ("ada", "<otherTable>'Address")]
        commands = []
        for language, address in cases:
            commands += ["set language " + language, "!conv " + address]
        outputs, errors = self.image(commands)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [want] * len(cases))

    def test_language_kept(self):
        outputs, errors = self.image(["set language pascal", "conv", "!show language",
                                      "set language auto", "conv", "!show language"],
                                     elf=NODEBUG)
        self.assertEqual(errors, [])
        self.assertEqual(outputs, ['The current source language is "pascal".\n',
                                   'The current source language is "auto; currently c".\n'])


class TerminalTest(Case):
    def test_enter_does_not_repeat(self):
        # On a terminal an empty line repeats the last command, which would
        # print the report a second time.
        commands = ["set height 0", "set width 0", "set confirm off", "set osabi none",
                    "source " + EXTENSION, "set conv-program " + CONV, file_command(TARGET),
                    "conv", "", f"echo {MARK}\\n", "quit"]
        screen = self.terminal(commands)
        self.assertEqual(screen.count("total size = 1792"), 1, screen)

    def terminal(self, lines):
        """What GDB shows on a terminal where lines are typed, up to the
        first MARK that it echoes."""
        main, side = pty.openpty()
        proc = subprocess.Popen([GDB, "-nx", "-q"], stdin=side, stdout=side, stderr=side,
                                env=dict(os.environ, TMPDIR=self.tmp))
        self.addCleanup(stop, proc)
        os.close(side)
        self.addCleanup(os.close, main)
        os.write(main, "".join(line + "\n" for line in lines).encode())
        screen, deadline = b"", time.monotonic() + TIMEOUT
        while (MARK + "\r\n").encode() not in screen:
            self.assertLess(time.monotonic(), deadline, screen)
            if select.select([main], [], [], 1)[0]:
                screen += os.read(main, 65536)
        return screen.decode(errors="replace")


class WindowsTest(Case):
    """For a Windows conv, which ends its lines with CR LF, run under wine."""

    def setUp(self):
        if WINE is None:
            self.skipTest("needs a Windows conv and wine")
        super().setUp()

    def test_line_ends(self):
        # wine keeps files of its own in TMPDIR, which must be another
        # folder than the one whose emptiness the test checks.
        wine_tmp = self.path("wine tmp")
        os.mkdir(wine_tmp)
        wrapper = self.path("conv under wine")
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nTMPDIR={shlex.quote(wine_tmp)} exec {shlex.quote(WINE)} "
                    f'{shlex.quote(CONV)} "$@"\n')
        os.chmod(wrapper, stat.S_IRWXU)
        dump = self.path("queues.dump")
        with open(dump, "wb") as f:
            f.write(table("queues"))
        raw = subprocess.run([wrapper, dump], capture_output=True, check=True,
                             timeout=TIMEOUT).stdout
        self.assertIn(b"Queue: 0 owner: 0 (anchor)\r\n", raw)
        outputs, errors = self.image(["set conv-program " + wrapper, "!conv"])
        self.assertEqual(errors, [])
        self.assertEqual(outputs, [raw.replace(b"\r\n", b"\n").decode()])


def ascii_folder():
    """A new folder whose path is ASCII, for the scripts that GDB sources."""
    base = tempfile.gettempdir()
    return tempfile.mkdtemp(prefix="conv-gdb-", dir=base if base.isascii() else "/tmp")


def sourceable(extension):
    """The extension, or a copy of it in an ASCII folder where GDB would
    refuse its path."""
    if extension.isascii() or sources_non_ascii_paths():
        return extension
    folder = ascii_folder()
    atexit.register(shutil.rmtree, folder)
    return shutil.copy(extension, folder)


def missing_tools(tests):
    missing = [tool for tool in ("gdb-multiarch", "qemu-armeb") if shutil.which(tool) is None]
    if not all(elf and os.path.exists(elf) for elf in (TARGET, NOSYM, NODEBUG)):
        missing.append("the target program, built where arm-none-eabi-gcc is found")
    return missing


def main(argv):
    global CONV, GDB, EXTENSION, NATIVE, WINE, TARGET, NOSYM, NODEBUG, HOST_CHARSET, GDB_VERSION
    global QEMU_VERSION
    if "--" not in argv or argv.index("--") != len(argv) - 2:
        sys.exit(__doc__)
    split = argv.index("--")
    CONV = argv[split + 1]
    options, tests, given = argv[1:split], [], {}
    while options:
        word = options.pop(0)
        if word in ("--extension", "--native", "--wine", "--target", "--nosym", "--nodebug"):
            given[word] = options.pop(0)
        else:
            tests.append(word)
    EXTENSION, NATIVE, WINE = (given.get(o) for o in ("--extension", "--native", "--wine"))
    TARGET, NOSYM, NODEBUG = (given.get(o) for o in ("--target", "--nosym", "--nodebug"))
    if not (EXTENSION and (NATIVE or WINE)):
        sys.exit(__doc__)
    GDB = shutil.which("gdb-multiarch")
    missing = missing_tools(tests)
    if missing:
        print("skipped: needs " + ", ".join(missing))
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    HOST_CHARSET, GDB_VERSION = gdb_facts()
    QEMU_VERSION = qemu_version()
    EXTENSION = sourceable(EXTENSION)
    unittest.main(argv=[argv[0]] + tests, verbosity=2)


def readme_gcore_lines():
    """The GDB lines of the README's "Taking a dump" that write a core file:
    the block of them that holds gcore, without their prompts."""
    with open(os.path.join(HERE, "..", "README.md"), encoding="utf-8") as f:
        section = f.read().split("\n## Taking a dump\n")[1].split("\n## ")[0]
    for block in re.findall(r"(?:^    \(gdb\) .*\n)+", section, re.MULTILINE):
        lines = [line[len("    (gdb) "):] for line in block.splitlines()]
        if any(line.startswith("gcore ") for line in lines):
            return lines
    raise AssertionError('README.md has no gcore line under "Taking a dump"')


def qemu_version():
    """qemu-armeb's version, as a tuple of numbers."""
    proc = subprocess.run(["qemu-armeb", "--version"], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, check=True, timeout=TIMEOUT)
    version = re.search(r"version (\d+(\.\d+)*)", proc.stdout).group(1)
    return tuple(int(n) for n in version.split("."))


def gdb_facts():
    """The character set that GDB takes for the terminal in this locale, and
    GDB's version, as a tuple of numbers."""
    proc = subprocess.run([GDB, "-batch", "-nx", "-ex", "python print(gdb.host_charset())",
                           "-ex", "python print(gdb.VERSION)"], stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, check=True, timeout=TIMEOUT)
    charset, version = proc.stdout.split()
    return charset, tuple(int(n) for n in re.findall(r"\d+", version))


if __name__ == "__main__":
    main(sys.argv)
