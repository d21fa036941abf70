"""The harness of the GDB drivers (gdb_test.py, gdb_*_test.py, queue_test.py,
tui_test.py, tui_event_test.py) and of bench/gdb.py: the options that CTest
passes, what the tools at hand are, the target started under qemu-armeb,
GDB run in batch mode, on a terminal, or in tmux with its screen read cell
by cell, and the extension copied wherever a test sources it from. Every
process that GDB runs in ends with the test, whatever its outcome, a
timeout included, and so does every process under it.

usage: DRIVER --extension conv.py (--native ELF | --wine WINE)
              [--target ELF --nosym ELF --nodebug ELF] [GROUP...] -- CONV
       DRIVER --list-groups

--extension is the file that users source, with the package beside it;
--native is a native program, little-endian; --wine says that CONV is a
Windows build, which WindowsTest runs under WINE. --target is the target
program, --nosym the same without debug information and without the symbol
__zepQueues, --nodebug the same without debug information only; they exist
where arm-none-eabi-gcc does. GDB runs in the caller's locale. Without
them, gdb-multiarch or qemu-armeb, the tests are skipped (exit 77), but
fail under CI=true, where every one must run. --list-groups prints the
driver's groups, one a line, for CTest.
"""
import argparse
import atexit
import itertools
import os
import pty
import re
import select
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import groups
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
# The window's line where there is no program, and so no table, to read.
NO_PROGRAM = "conv: no program is loaded; load one with file, or set conv-window-address"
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
    cannot carry as \\xNN, and so does a byte of a path that is not UTF-8."""
    return text.encode("utf-8", "surrogateescape").decode(HOST_CHARSET, "backslashreplace")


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


def refuses_tree_paths():
    """Why GDB cannot hand this tree's paths to Python, or None: in the C
    locale, GDB fails to convert a non-ASCII path, the program's and its
    sources', in its own commands too (info pretty-printer, the DAP
    server)."""
    if HOST_CHARSET != "ANSI_X3.4-1968" or os.path.abspath(TARGET).isascii():
        return None
    return (f"GDB {'.'.join(map(str, GDB_VERSION))} in the C locale cannot hand this tree's "
            "non-ASCII paths to Python; an ASCII folder or a UTF-8 locale can")


def ascii_copy(path):
    """path, or a copy of it in a new ASCII folder where GDB cannot hand
    path to Python."""
    if refuses_tree_paths() is None:
        return path
    folder = ascii_folder()
    atexit.register(shutil.rmtree, folder)
    return shutil.copy(path, folder)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait(timeout=TIMEOUT)


# How long a process that the harness ends may take to end on its own: GDB
# ends at the hangup that tmux's end sends it, unless it is busy.
GRACE = 2


def status(pid):
    """The fields of /proc/PID/stat after the command's name, or None once
    the process has gone. A process reaped between the open and the read
    fails the read with ESRCH."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None


def identity(pid):
    """pid and its start time, which tells it from a later process of the
    same ID, or None once it has ended: gone, or a zombie."""
    fields = status(pid)
    return None if fields is None or fields[0] == "Z" else (pid, fields[19])


def children():
    """{process ID: its children's identities}, of the processes running."""
    found = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        fields = status(name)
        if fields is not None and fields[0] != "Z":
            found.setdefault(int(fields[1]), []).append((int(name), fields[19]))
    return found


def with_descendants(processes):
    """processes, identities, and every process under them, those in
    sessions of their own too, of those running."""
    tree, found = children(), set(processes)
    under = list(found)
    while under:
        for child in tree.get(under.pop()[0], []):
            if child not in found:
                found.add(child)
                under.append(child)
    return {process for process in found if identity(process[0]) == process}


def send(found, number):
    """Sends signal number to process found, an identity, unless it has
    ended. The signal goes through a descriptor of the process, checked to
    be found's, so that it never reaches a later process of the same ID."""
    try:
        descriptor = os.pidfd_open(found[0])
    except ProcessLookupError:
        return
    try:
        if identity(found[0]) == found:
            signal.pidfd_send_signal(descriptor, number)
    except ProcessLookupError:
        pass
    finally:
        os.close(descriptor)


def stopped(found):
    """Whether process found, an identity, has stopped, or has ended, or
    is in an uninterruptible wait, which it leaves only to stop: a parent
    stays in one in the middle of a vfork until its child, which may have
    stopped first, starts a program."""
    fields = status(found[0])
    return fields is None or fields[19] != found[1] or fields[0] in "TtDZX"


def freeze(processes, deadline):
    """Stops processes, identities, and every process under them; returns
    those that have not ended. Once sent SIGSTOP, a process starts no
    other, as the kernel undoes a fork under way, so the children found
    once it has stopped are all that it has; those found anew are stopped
    in turn, until there are none."""
    done = set()
    while True:
        found = with_descendants(done | set(processes))
        new = found - done
        if not new:
            return found
        for process in new:
            send(process, signal.SIGSTOP)
        while not all(stopped(process) for process in new):
            if time.monotonic() > deadline:
                raise AssertionError(f"processes {sorted(pid for pid, _ in new)} do not stop")
            time.sleep(0.01)
        done = found


def end_all(processes, grace=GRACE):
    """Ends processes, identities, and every process under them: each has
    grace seconds to end on its own, a process that they start meanwhile
    too; then all are stopped, so that none starts another that would leave
    their tree, and killed. Returns once all have gone."""
    alive, start = set(processes), time.monotonic()
    while True:
        alive = with_descendants(alive)
        if not alive or time.monotonic() - start >= grace:
            break
        time.sleep(0.01)
    deadline = time.monotonic() + TIMEOUT
    alive = freeze(alive, deadline)
    for found in alive:
        send(found, signal.SIGKILL)
    while True:
        alive = {found for found in alive if identity(found[0]) == found}
        if not alive:
            return
        if time.monotonic() > deadline:
            raise AssertionError(f"processes {sorted(pid for pid, _ in alive)} stay")
        time.sleep(0.01)


def end_process(proc):
    """Ends proc, a Popen, and what it started; then reaps it."""
    found = identity(proc.pid)
    end_all({found} if found else set(), grace=0)
    proc.wait(timeout=TIMEOUT)


def run_ended(argv, **kw):
    """subprocess.run of argv with its output captured, within TIMEOUT; at
    the timeout, which it raises, it ends the process and what it started."""
    with subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw) as proc:
        try:
            stdout, stderr = proc.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            end_process(proc)
            raise
    return subprocess.CompletedProcess(argv, proc.returncode, stdout, stderr)


def start_target(target, folder):
    """target under qemu-armeb, waiting at its first instruction for GDB on
    a socket in folder; returns the socket, and qemu."""
    socket = os.path.join(folder, "gdb.sock")
    if os.path.exists(socket):
        os.remove(socket)
    qemu = subprocess.Popen(["qemu-armeb", "-g", socket, target], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not os.path.exists(socket):
        if qemu.poll() is not None or time.monotonic() > deadline:
            stop(qemu)
            raise AssertionError("qemu-armeb did not listen")
        time.sleep(0.02)
    return socket, qemu


def gone(pid):
    """Whether process pid has ended: gone, or a zombie. A process reaped
    between the open and the read fails the read with ESRCH."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        return True


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


SERVERS = itertools.count()


class Screen:
    """GDB, argv, in tmux at a fixed size, typed into and read from the
    screen cell by cell: each row is its text and, for each of its cells,
    whether it is in reverse video. tmux runs in env, and GDB with the
    variables given too. What does not come in time raises AssertionError."""

    SGR = re.compile(r"\x1b\[([0-9;]*)m")

    def __init__(self, argv, width=100, height=60, env=None, variables=()):
        self.marks = 0
        # A name that no other server of this or another run has had.
        name = f"conv-test-{os.getpid()}-{next(SERVERS)}"
        self.tmux = ["tmux", "-L", name, "-f", os.devnull]
        settings = []
        for variable in variables:
            settings += ["-e", variable]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(width), "-y", str(height)]
                       + settings + [shlex.join(argv)], check=True, timeout=TIMEOUT, env=env)
        self.server = int(self.query("#{pid}"))

    def query(self, what):
        """A tmux format, such as #{pane_pid}, as tmux fills it in."""
        return subprocess.run(self.tmux + ["display-message", "-p", what], capture_output=True,
                              check=True, text=True, timeout=TIMEOUT).stdout.strip()

    def close(self):
        """Ends the tmux server, and waits until it has gone, and so has
        every process under it: GDB, which a busy GDB ignores the hangup
        of, and what GDB started, each killed if it stays."""
        server = identity(self.server)
        under = with_descendants({server}) - {server} if server else set()
        subprocess.run(self.tmux + ["kill-server"], capture_output=True, timeout=TIMEOUT)
        deadline = time.monotonic() + TIMEOUT
        while not gone(self.server):
            if time.monotonic() > deadline:
                raise AssertionError(f"tmux server {self.server} stays")
            time.sleep(0.01)
        end_all(under)

    def type(self, *commands):
        """Types each command, then waits until GDB has run them all."""
        self.marks += 1
        mark = f"{MARK}{self.marks}"
        for command in commands + (f"echo {mark}\\n",):
            subprocess.run(self.tmux + ["send-keys", "-l", command], check=True, timeout=TIMEOUT)
            subprocess.run(self.tmux + ["send-keys", "Enter"], check=True, timeout=TIMEOUT)
        self.wait(lambda rows: any(text.strip() == mark for text, _ in rows))

    def keys(self, *keys):
        """Presses keys, which a TUI window takes, then waits as type does."""
        self.press(*keys)
        self.type()

    def press(self, *keys):
        """Presses keys, as tmux's send-keys names them, and waits for nothing."""
        subprocess.run(self.tmux + ["send-keys"] + list(keys), check=True, timeout=TIMEOUT)

    def piped(self, log, act):
        """What the terminal is sent, as bytes, while act() types into GDB
        and GDB has run it."""
        part = log + ".part"
        subprocess.run(self.tmux + ["pipe-pane", "-o", f"cat > {shlex.quote(part)} && "
                                    f"mv {shlex.quote(part)} {shlex.quote(log)}"],
                       check=True, timeout=TIMEOUT)
        act()
        # The echo that type ends with, as GDB prints it: its command line
        # ends in a backslash instead.
        mark = f"{MARK}{self.marks}\r".encode()
        self.wait(lambda rows: os.path.exists(part) and mark in read_bytes(part))
        subprocess.run(self.tmux + ["pipe-pane"], check=True, timeout=TIMEOUT)
        self.wait(lambda rows: os.path.exists(log))
        return read_bytes(log)

    def resize(self, width, height):
        subprocess.run(self.tmux + ["resize-window", "-x", str(width), "-y", str(height)],
                       check=True, timeout=TIMEOUT)
        self.type()

    def wait(self, done):
        deadline = time.monotonic() + TIMEOUT
        while not done(self.rows()):
            if time.monotonic() > deadline:
                raise AssertionError("\n".join(t for t, _ in self.rows()))
            time.sleep(0.02)

    def rows(self):
        out = subprocess.run(self.tmux + ["capture-pane", "-p", "-e"], capture_output=True,
                             check=True, text=True, timeout=TIMEOUT).stdout
        return [self.parse(line) for line in out.split("\n")]

    def parse(self, line):
        text, reverse, on = "", [], False
        for at, piece in enumerate(self.SGR.split(line)):
            if at % 2:
                for code in (piece or "0").split(";"):
                    on = {"0": False, "7": True, "27": False}.get(code or "0", on)
            else:
                text += piece
                reverse += [on] * len(piece)
        return text, reverse

    def window(self):
        """The conv window: its title, and its rows inside the border, each
        with whether the whole row is in reverse video."""
        rows = self.rows()
        for top, (text, _) in enumerate(rows):
            if text.startswith("+-conv"):
                break
        else:
            raise AssertionError("no conv window:\n" + "\n".join(t for t, _ in rows))
        title = text[2:].rstrip("-+")
        inside = []
        for text, reverse in rows[top + 1:]:
            if text.startswith("+"):
                break
            inside.append((text[1:-1].rstrip(), all(reverse[1:-1])))
            if set(reverse[1:-1]) not in ({True}, {False}):
                raise AssertionError("a row half reversed")
        return title, inside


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
        proc = run_ended(argv, stdin=subprocess.DEVNULL, env=env)
        self.assertEqual(os.listdir(self.tmp), [], "a file outlived the command")
        self.status = proc.returncode
        # Decoded without newline translation, so that a stray CR shows; a
        # byte that is not UTF-8 is held as Python holds it in a file name.
        outputs = proc.stdout.decode("utf-8", "surrogateescape").split(MARK + "\n")[1::2]
        errors = [line for line in proc.stderr.decode("utf-8", "surrogateescape").splitlines()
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
        socket, qemu = start_target(TARGET, self.dir.name)
        self.addCleanup(stop, qemu)
        return socket, qemu

    def terminal(self, lines):
        """What GDB shows on a terminal where lines are typed, up to the
        first MARK that it echoes."""
        main, side = pty.openpty()
        proc = subprocess.Popen([GDB, "-nx", "-q"], stdin=side, stdout=side, stderr=side,
                                env=dict(os.environ, TMPDIR=self.tmp))
        self.addCleanup(end_process, proc)
        os.close(side)
        self.addCleanup(os.close, main)
        os.write(main, "".join(line + "\n" for line in lines).encode())
        screen, deadline = b"", time.monotonic() + TIMEOUT
        while (MARK + "\r\n").encode() not in screen:
            self.assertLess(time.monotonic(), deadline, screen)
            if select.select([main], [], [], 1)[0]:
                screen += os.read(main, 65536)
        return screen.decode(errors="replace")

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


def ascii_folder():
    """A new folder whose path is ASCII, for the scripts that GDB sources."""
    base = tempfile.gettempdir()
    return tempfile.mkdtemp(prefix="conv-gdb-", dir=base if base.isascii() else "/tmp")


def copy_extension(extension, folder):
    """A copy of the extension, the file that users source and the package
    beside it, everything of its folder, in folder; returns the copy of the
    file."""
    source = os.path.dirname(extension)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(source):
        if name == "__pycache__":
            continue
        if os.path.isdir(os.path.join(source, name)):
            shutil.copytree(os.path.join(source, name), os.path.join(folder, name),
                            dirs_exist_ok=True, ignore=shutil.ignore_patterns("__pycache__"))
        else:
            shutil.copy(os.path.join(source, name), folder)
    return os.path.join(folder, os.path.basename(extension))


def sourceable(extension):
    """The extension, or a copy of it in an ASCII folder where GDB would
    refuse its path."""
    if extension.isascii() or sources_non_ascii_paths():
        return extension
    folder = ascii_folder()
    atexit.register(shutil.rmtree, folder)
    return copy_extension(extension, folder)


def missing_tools():
    missing = [tool for tool in ("gdb-multiarch", "qemu-armeb") if shutil.which(tool) is None]
    if not all(elf and os.path.exists(elf) for elf in (TARGET, NOSYM, NODEBUG)):
        missing.append("the target program, built where arm-none-eabi-gcc is found")
    return missing


def parse_options(argv):
    """The options before the last --, and CONV after it."""
    parser = argparse.ArgumentParser(prog=os.path.basename(argv[0]), usage=__doc__.split(
        "\n\n")[1])
    parser.add_argument("--extension", required=True)
    parser.add_argument("--native")
    parser.add_argument("--wine")
    for option in ("--target", "--nosym", "--nodebug"):
        parser.add_argument(option)
    parser.add_argument("groups", nargs="*")
    if "--" not in argv or argv[::-1].index("--") != 1:
        parser.error("the last two words must be -- CONV")
    options = parser.parse_args(argv[1:-2])
    if not (options.native or options.wine):
        parser.error("one of --native and --wine is needed")
    options.conv = argv[-1]
    return options


def main(argv):
    """Runs the groups of the driver that calls it, as argv asks."""
    global CONV, GDB, EXTENSION, NATIVE, WINE, TARGET, NOSYM, NODEBUG, HOST_CHARSET, GDB_VERSION
    global QEMU_VERSION
    groups.list_if_asked(argv)
    options = parse_options(argv)
    CONV, EXTENSION, NATIVE, WINE = options.conv, options.extension, options.native, options.wine
    TARGET, NOSYM, NODEBUG = options.target, options.nosym, options.nodebug
    GDB = shutil.which("gdb-multiarch")
    missing = missing_tools()
    if missing:
        print("skipped: needs " + ", ".join(missing))
        sys.exit(1 if os.environ.get("CI") == "true" else SKIPPED)
    HOST_CHARSET, GDB_VERSION = gdb_facts()
    QEMU_VERSION = qemu_version()
    EXTENSION = sourceable(EXTENSION)
    unittest.main(argv=[argv[0]] + options.groups, verbosity=2)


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
