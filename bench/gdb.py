#!/usr/bin/env python3
"""Measures what the GDB extension costs, on each GDB of the suite's
systems, in one run.

usage: bench/gdb.py [--quick] [--root SUITE=ROOT]... BUILD

BUILD is a build folder of this tree (such as build/default) that holds conv
and the test target, tests/target/target.elf. Each measurement runs on this
machine's GDB, and again in a Debian system of each SUITE, by
tests/in_debian.sh: in ROOT where --root names one (made there if missing,
and kept), else in one made for this run and removed after it, for trixie
and sid. Those systems need root, for debootstrap, mount and chroot; run
by another user, it measures this machine's GDB alone, and says so at
once. GDB runs in the C.UTF-8 locale, attached to the target under
qemu-armeb and stopped at its first ready(). Each figure is the median
wall time of one call of a GDB command, timed from inside GDB, so that
neither GDB's nor qemu's start-up counts; the commands of one measurement
take turns, so that a machine that slows down weighs on them alike.
The window's rows are per stop instead: GDB in tmux at 100x60, stepping
the target's spin loop, each stepi typed once GDB has shown the one before,
in the plain CLI, layout src, layout conv, layout regs and the CLI with
display/448xw of the table, and in layout src and layout conv with a hook
that writes the table at each stop, as the processor time that GDB and conv
take; the wall time holds tmux's own round trip, the same for each, which
hides the window's share. The GDBs of these modes run at once and step in
turns, a tenth of the stops each. The floor of the window's refresh is one
read of the table and one run of conv.
The printers' rows time print of the whole table next to print/r and x;
the DAP rows, on GDB 14 and later, a watch of the record of 8 threads and
16 messages with its children next to conv-queue in the REPL, both asked
through GDB's DAP server by the DAP client that the tests' npm ci installs
in BUILD, installed there first where it is not. Each goal is a ratio of
two rows.
--quick takes few runs, to check that the script works.

A measurement is a function of BUILD and the number of runs that returns
{label: ms per call}, most often by timed(), listed in MEASUREMENTS; each
label is a row of the table.
"""
import contextlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests"))
sys.dont_write_bytecode = True
# The target's start and the screen reader of the GDB tests.
import gdb_harness  # noqa: E402
EXTENSION = os.path.join(TOP, "sw", "tools", "conv", "gdb", "conv.py")
SUITES = ("trixie", "sid")
MARK = "@@bench@@"
TIMEOUT = 600

# Run inside GDB: times each command of commands, a {label: command}, runs
# times in turn after one call each, and prints the median of each in ms.
TIMER = """
import json, statistics, time
def bench(commands, runs):
    for command in commands.values():
        gdb.execute(command, to_string=True)
    times = {label: [] for label in commands}
    for _ in range(runs):
        for label, command in commands.items():
            start = time.perf_counter()
            gdb.execute(command, to_string=True)
            times[label].append(time.perf_counter() - start)
    medians = {label: 1000 * statistics.median(t) for label, t in times.items()}
    print(MARK + json.dumps(medians))
"""


def fail(message):
    sys.exit("bench/gdb.py: " + message)


def start_target(target, folder):
    """qemu-armeb running target, waiting for GDB on a socket in folder."""
    try:
        socket, qemu = gdb_harness.start_target(target, folder)
    except AssertionError as error:
        fail(str(error))
    return qemu, socket


def run_gdb(commands):
    """What GDB in batch mode prints for commands, with the extension loaded."""
    argv = ["gdb-multiarch", "-batch", "-nx", "-ex", "set confirm off", "-ex",
            "source " + EXTENSION]
    for command in commands:
        argv += ["-ex", command]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    proc = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env=env, timeout=TIMEOUT, check=False)
    if MARK not in proc.stdout:
        lines = proc.stderr.strip().splitlines() or ["no figures"]
        fail("GDB: " + lines[-1])
    return proc.stdout


def target_of(build):
    return os.path.join(build, "tests", "target", "target.elf")


def conv_of(build):
    return os.path.join(build, "sw", "tools", "conv", "conv")


def timed(build, commands, runs, setup=()):
    """ms per call of each GDB command of commands, {label: command}, in one
    GDB attached to the target stopped at ready(), after setup."""
    target, conv = target_of(build), conv_of(build)
    with tempfile.TemporaryDirectory(prefix="conv-bench-") as folder:
        qemu, socket = start_target(target, folder)
        try:
            out = run_gdb([f'file "{target}"', "set conv-program " + conv,
                           "target remote " + socket, "break ready", "continue"] +
                          list(setup) +
                          [f"python MARK = {MARK!r}", f"python exec({TIMER!r})",
                           f"python bench({commands!r}, {runs})", "kill"])
        finally:
            qemu.kill()
            qemu.wait()
    return json.loads(out.split(MARK, 1)[1].splitlines()[0])


def command_cost(build, runs):
    """The conv command, next to x reading and printing the same table."""
    return timed(build, {"conv": "conv", "x/448xw": "x/448xw &__zepQueues"}, runs)


# The record of the test target's waitArea with 8 waiting threads and 16
# messages, and the table's address, BASE in tests/mkwaits.py.
QUEUE_OF_8_THREADS = 3
WAIT_AREA = 0xA0000000


def queue_command_cost(build, runs):
    """conv-queue on a queue with 8 waiting threads and 16 messages, next to
    conv and x/448xw, in one GDB: the rows "queue run: ..."."""
    command = f"conv-queue {QUEUE_OF_8_THREADS} {WAIT_AREA:#x}"
    check_queue_command(build, command)
    figures = timed(build, {"conv-queue": command, "conv": "conv",
                            "x/448xw": "x/448xw &__zepQueues"}, runs)
    return {f"queue run: {label}": ms for label, ms in figures.items()}


def check_queue_command(build, command):
    """The queue measured has the threads and messages that it is said to."""
    out = run_gdb([f'file "{target_of(build)}"', "set conv-program " + conv_of(build), command,
                   f"python print({MARK!r})"])
    threads, messages = out.count(" pid: "), out.count("    buffer[")
    if (threads, messages) != (8, 16):
        fail(f"{command} shows {threads} threads and {messages} messages, not 8 and 16")


# What each measured GDB does before its stops; each ends with stepi at
# the target's spin loop, a stop that stays in place.
WINDOW_MODES = [("plain CLI", []), ("layout src", ["layout src"]),
                ("layout conv", ["layout conv"]), ("layout regs", ["layout regs"]),
                ("display/448xw", ["display/448xw &__zepQueues"]),
                ("src, new table", ["layout src", "source {changes}"]),
                ("conv, new table", ["layout conv", "source {changes}"])]
# Sourced by the modes whose table changes at each stop: a hook that writes
# it before the window reads it.
CHANGES = """define hook-stop
set var __zepQueues[1].count = __zepQueues[1].count + 1
end
"""
# The turns that the window's modes take.
WINDOW_TURNS = 10
TMUX_ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color",
                    "HOME": "/nonexistent"}


class TuiSession:
    """GDB in tmux on the target under qemu-armeb, with the extension loaded
    and the target stopped at spin, after commands."""

    def __init__(self, folder, build, commands):
        target = target_of(build)
        self.qemu, socket = start_target(target, folder)
        prologue = ["set confirm off", "set pagination off", "set osabi none",
                    "source " + EXTENSION, "set conv-program " + conv_of(build),
                    "file " + target, "target remote " + socket, "set var $pc = &spin"]
        changes = os.path.join(folder, "changes.gdb")
        with open(changes, "w", encoding="utf-8") as f:
            f.write(CHANGES)
        self.argv = ["gdb-multiarch", "-nx", "-q"]
        for command in prologue + commands:
            self.argv += ["-ex", command.replace("{changes}", changes)]

    def __enter__(self):
        try:
            self.screen = gdb_harness.Screen(self.argv, 100, 60, env=TMUX_ENVIRONMENT)
            self.screen.type()
        except AssertionError as error:
            fail("GDB in tmux did not start: " + str(error))
        self.gdb = gdb_process(int(self.screen.query("#{pane_pid}")))
        return self

    def __exit__(self, *_):
        self.screen.close()
        self.qemu.kill()
        self.qemu.wait(timeout=TIMEOUT)

    def cpu_seconds(self):
        """The processor time that GDB and the children it has waited for,
        conv among them, have taken so far."""
        with open(f"/proc/{self.gdb}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return sum(int(n) for n in fields[11:15]) / os.sysconf("SC_CLK_TCK")

    def type_and_wait(self, commands):
        """Types the commands, and a mark that GDB echoes, and waits for the
        mark. Commands typed ahead would share one prompt, where the window
        reads the table once for them all."""
        try:
            self.screen.type(*commands)
        except AssertionError:
            fail("GDB in tmux did not finish its commands")


def gdb_process(pane):
    """GDB's process ID: the pane's own, or that of its shell's child."""
    with open(f"/proc/{pane}/comm", encoding="ascii") as f:
        if f.read().strip().startswith("gdb"):
            return pane
    with open(f"/proc/{pane}/task/{pane}/children", encoding="ascii") as f:
        return int(f.read().split()[0])


def window_cost(build, runs):
    """The processor ms per stop of each of WINDOW_MODES, each in a GDB of
    its own, what the window adds to layout src, and the floor of its
    refresh: the rows "stop: ..." and "refresh: ...". The GDBs run at once
    and take turns, a tenth of the stops each, so that a machine that slows
    down weighs on every mode alike."""
    figures = dict.fromkeys((f"stop: {name}" for name, _ in WINDOW_MODES), 0.0)
    turn = max(1, runs // WINDOW_TURNS)
    with contextlib.ExitStack() as stack:
        sessions = []
        for name, commands in WINDOW_MODES:
            folder = stack.enter_context(tempfile.TemporaryDirectory(prefix="conv-bench-"))
            sessions.append((name, stack.enter_context(TuiSession(folder, build, commands))))
        for _, session in sessions:
            for _ in range(10):
                session.type_and_wait(["stepi"])
        for _ in range(WINDOW_TURNS):
            for name, session in sessions:
                cpu = session.cpu_seconds()
                for _ in range(turn):
                    session.type_and_wait(["stepi"])
                figures[f"stop: {name}"] += 1000 * (session.cpu_seconds() - cpu)
    for label in figures:
        figures[label] /= turn * WINDOW_TURNS
    figures["stop: conv - src"] = figures["stop: layout conv"] - figures["stop: layout src"]
    floor = timed(build, {"read": "python target.read_table(target.symbol_address())",
                          "conv": "python running.report(settings.program(), TABLE)"}, runs,
                  setup=["python from conv_gdb import running, settings, target",
                         "python TABLE = target.read_table(target.symbol_address())"])
    figures.update({f"refresh: {label}": ms for label, ms in floor.items()})
    return figures


def printer_cost(build, runs):
    """print of the whole table with the printers, next to print/r of it
    and x/448xw: the rows "printers: ..."."""
    figures = timed(build, {"print": "print __zepQueues", "print/r": "print/r __zepQueues",
                            "x/448xw": "x/448xw &__zepQueues"}, runs)
    return {f"printers: {label}": ms for label, ms in figures.items()}


def dap_cost(build, runs):
    """Through GDB's DAP server, as an editor asks: a watch of the record of
    8 threads and 16 messages with its children, next to conv-queue for it
    in the REPL: the rows "dap: ...". GDB 13 has no DAP server."""
    if int(gdb_version().split(".")[0]) < 14:
        return {}
    modules = os.path.join(dap_folder(build), "node_modules")
    if shutil.which("node") is None:
        fail("needs node")
    steps = [{"evaluate": f"waitArea.table[{QUEUE_OF_8_THREADS}]", "context": "watch",
              "expand": {}},
             {"evaluate": f"conv-queue {QUEUE_OF_8_THREADS} {WAIT_AREA:#x}", "context": "repl"}]
    with tempfile.TemporaryDirectory(prefix="conv-bench-") as folder:
        qemu, socket = start_target(target_of(build), folder)
        runtime = os.path.join(folder, "gdb-dap")
        options = ["-nx", "-q", "-iex", "set osabi none", "-iex", "source " + EXTENSION,
                   "-iex", "set conv-program " + conv_of(build), "-i=dap"]
        with open(runtime, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nexec gdb-multiarch {shlex.join(options)}\n")
        os.chmod(runtime, 0o700)
        plan = os.path.join(folder, "plan.json")
        with open(plan, "w", encoding="utf-8") as f:
            json.dump({"modules": modules, "runtime": runtime, "executable": "",
                       "attach": {"program": target_of(build), "target": socket},
                       "function": "ready",
                       "steps": steps + [{"time": steps, "runs": runs}]}, f)
        try:
            proc = subprocess.run(["node", os.path.join(TOP, "tests", "dap", "client.js"), plan],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=TIMEOUT,
                                  check=False)
        finally:
            qemu.kill()
            qemu.wait()
    answer = json.loads((proc.stdout.strip().splitlines() or ["{}"])[-1])
    if "results" not in answer:
        fail("DAP: " + answer.get("error", proc.stderr.strip() or "no answer"))
    children = answer["results"][0].get("children", [])
    threads = sum(1 for c in children if re.fullmatch(r"(emptyQ|fullQ)\[\d+\]", c["name"]))
    messages = sum(1 for c in children if c["name"].startswith("buffer["))
    if (threads, messages) != (8, 16):
        fail(f"the watch shows {threads} threads and {messages} messages, not 8 and 16")
    variables, queue = answer["results"][-1]["ms"]
    return {"dap: variables": variables, "dap: conv-queue": queue}


def dap_folder(build):
    return os.path.join(build, "tests", "dap")


def install_dap_client(build):
    """The DAP tests' client in BUILD, as their npm ci installs it, here,
    where npm reaches its registry, for the Debian systems too."""
    folder = dap_folder(build)
    if os.path.isdir(os.path.join(folder, "node_modules")):
        return
    if shutil.which("npm") is None:
        fail("needs npm, which installs the DAP tests' client")
    os.makedirs(folder, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(TOP, "tests", "dap", name), folder)
    proc = subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=folder,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=TIMEOUT, check=False)
    if proc.returncode != 0:
        fail("npm ci: " + (proc.stderr.strip().splitlines() or ["failed"])[-1])


MEASUREMENTS = [command_cost, queue_command_cost, printer_cost, dap_cost, window_cost]
# Each goal: a ratio of two rows, and the most that it may be.
GOALS = [("conv / x/448xw", "conv", "x/448xw", None),
         ("print / x/448xw", "printers: print", "printers: x/448xw", 1.0),
         ("dap variables / queue", "dap: variables", "dap: conv-queue", 2.0),
         ("stop: conv / src", "stop: layout conv", "stop: layout src", 1.3),
         ("new table: conv / src", "stop: conv, new table", "stop: src, new table", None)]


def gdb_version():
    proc = subprocess.run(["gdb-multiarch", "-batch", "-nx", "-ex", "python print(gdb.VERSION)"],
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True)
    return proc.stdout.strip()


def measure_here(build, runs):
    """This system's GDB version and every measurement's figures."""
    figures = {}
    for measurement in MEASUREMENTS:
        figures.update(measurement(build, runs))
    return {"gdb": gdb_version(), "figures": figures}


def measure_in(suite, root, build, runs):
    """The figures of measure_here, from the Debian system at root."""
    proc = subprocess.run([os.path.join(TOP, "tests", "in_debian.sh"), "--tree", TOP, suite,
                           root, "python3", os.path.abspath(__file__), "--here", str(runs),
                           build], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          check=False)
    if proc.returncode != 0 or MARK not in proc.stdout:
        lines = (proc.stderr + proc.stdout).strip().splitlines() or ["no figures"]
        fail(f"{suite}: {lines[-1]}")
    return json.loads(proc.stdout.split(MARK, 1)[1])


def print_table(systems):
    """One row for each figure, one column for each GDB, then the ratios
    that GOALS names, each with its goal; a figure that a GDB cannot give,
    and a ratio to a figure of 0, shows as - and is left out of the goal."""
    names = [f"GDB {result['gdb']}" for _, result in systems]
    print(f"{'ms per call or stop':24}" + "".join(f"{name:>12}" for name in names))
    labels = []
    for _, result in systems:
        labels += [label for label in result["figures"] if label not in labels]
    for label in labels:
        print(f"{label:24}" + "".join(cell(r["figures"].get(label), 3) for _, r in systems))
    for name, top, bottom, goal in GOALS:
        ratios = [ratio(r["figures"], top, bottom) for _, r in systems]
        line = f"{name:24}" + "".join(cell(x, 2) for x in ratios)
        judged = [x for x in ratios if x is not None]
        if goal is not None and not judged:
            line += f"  goal <= {goal}: not measured"
        elif goal is not None:
            line += f"  goal <= {goal}: {'met' if max(judged) <= goal else 'MISSED'}"
        print(line)
    print("systems: " + ", ".join(f"{name} on {system}" for name, (system, _) in
                                   zip(names, systems)))


def ratio(figures, top, bottom):
    """top / bottom, or None where either is missing or bottom is 0: the
    processor time of --quick's few stops can fall below the clock's tick."""
    if top not in figures or not figures.get(bottom):
        return None
    return figures[top] / figures[bottom]


def cell(value, places):
    return f"{'-':>12}" if value is None else f"{value:12.{places}f}"


def mounted_under(folder):
    """Whether anything is mounted under folder, which then must stay."""
    with open("/proc/self/mounts", encoding="utf-8") as f:
        mounts = [line.split()[1] for line in f]
    return any(m.startswith(folder + os.sep) for m in mounts)


def main(argv):
    args = argv[1:]
    if args[:1] == ["--here"] and len(args) == 3:
        print(MARK + json.dumps(measure_here(args[2], int(args[1]))))
        return
    runs, roots = 200, {}
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--quick":
            runs = 5
        elif option == "--root" and args and "=" in args[0]:
            suite, root = args.pop(0).split("=", 1)
            roots[suite] = os.path.abspath(root)
        else:
            sys.exit(__doc__)
    if len(args) != 1:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    if os.path.commonpath([build, TOP]) != TOP:
        fail(f"{build} is not in this tree, which the Debian systems see")
    for path in (target_of(build), conv_of(build)):
        if not os.path.isfile(path):
            fail(f"no {path}: build {build} first")
    for tool in ("gdb-multiarch", "qemu-armeb", "tmux"):
        if shutil.which(tool) is None:
            fail("needs " + tool)
    suites = SUITES if os.geteuid() == 0 else ()
    if not suites:
        print(f"bench/gdb.py: the GDBs of {' and '.join(SUITES)} left out: their clean Debian "
              "systems need root (debootstrap, mount, chroot)", file=sys.stderr)
    install_dap_client(build)
    systems = [("this machine", measure_here(build, runs))]
    scratch = None
    try:
        for suite in suites:
            if suite not in roots:
                scratch = scratch or tempfile.mkdtemp(prefix="conv-bench-roots-")
                roots[suite] = os.path.join(scratch, suite)
            systems.append((suite, measure_in(suite, roots[suite], build, runs)))
    finally:
        if scratch:
            if mounted_under(scratch):
                fail(f"{scratch} is still mounted in, and is kept")
            shutil.rmtree(scratch)
    print_table(systems)


if __name__ == "__main__":
    main(sys.argv)
