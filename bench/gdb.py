#!/usr/bin/env python3
"""Measures what the GDB extension costs a user, against the big-endian ARM
test target under qemu-armeb.

usage: bench/gdb.py [--quick] [BUILD]

BUILD is a build folder of the tree (default build/default) that holds conv
and tests/target/target.elf. The window's cost per stop: GDB in tmux, at
100x60, stepping the target's spin loop, for 200 stops of each of the plain
CLI, layout src, layout conv, layout regs and the CLI with display/448xw of
the table, each stepi typed once GDB has shown the one before: the
processor time of GDB and of conv, and the wall time, which holds tmux's
own, the same for each; and the floor of a refresh, one read of the table and one run of
conv, timed inside GDB. --quick takes 20 stops, to check that the script
works.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTENSION = os.path.join(TOP, "sw", "tools", "conv", "gdb", "conv.py")
MARK = "@@bench@@"
TIMEOUT = 300
ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TERM": "xterm-256color",
               "HOME": "/nonexistent"}

# What each measured GDB does before its stops; each ends with stepi at
# the target's spin loop, a stop that stays in place.
WINDOW_MODES = [("plain CLI", []), ("layout src", ["layout src"]),
                ("layout conv", ["layout conv"]), ("layout regs", ["layout regs"]),
                ("display/448xw", ["display/448xw &__zepQueues"])]


class Session:
    """The target under qemu-armeb, waiting at its first instruction, and
    GDB on it in tmux (tui=True) or in batch mode, with the extension
    loaded and the target stopped at spin."""

    def __init__(self, folder, build, commands, tui):
        self.folder, self.tui = folder, tui
        socket = os.path.join(folder, f"gdb-{time.monotonic_ns()}.sock")
        target = os.path.join(build, "tests", "target", "target.elf")
        conv = os.path.join(build, "sw", "tools", "conv", "conv")
        self.qemu = subprocess.Popen(["qemu-armeb", "-g", socket, target],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(socket), "qemu-armeb did not listen")
        prologue = ["set confirm off", "set pagination off", "set osabi none",
                    "source " + EXTENSION, "set conv-program " + conv, "file " + target,
                    "target remote " + socket, "set var $pc = &spin"]
        self.argv = ["gdb-multiarch", "-nx", "-q"]
        for command in prologue + commands:
            self.argv += ["-ex", command]
        self.tmux = ["tmux", "-L", f"conv-bench-{os.getpid()}-{time.monotonic_ns()}",
                     "-f", os.devnull]

    def batch(self, commands):
        """GDB's output for commands, run after the prologue in batch mode."""
        argv = self.argv + [a for c in commands for a in ("-ex", c)] + ["-ex", "kill"]
        proc = subprocess.run(["gdb-multiarch", "-batch"] + argv[1:], capture_output=True,
                              text=True, timeout=TIMEOUT, env=ENVIRONMENT, check=False)
        return proc.stdout + proc.stderr

    def __enter__(self):
        if self.tui:
            subprocess.run(self.tmux + ["new-session", "-d", "-x", "100", "-y", "60",
                                        shlex.join(self.argv)], check=True, timeout=TIMEOUT,
                           env=ENVIRONMENT)
            self.type_and_wait(["echo ready\\n"])
            pane = subprocess.run(self.tmux + ["display-message", "-p", "#{pane_pid}"],
                                  capture_output=True, text=True, check=True, timeout=TIMEOUT)
            self.gdb = gdb_process(int(pane.stdout))
        return self

    def cpu_seconds(self):
        """The processor time that GDB and the children it has waited for,
        conv among them, have taken so far."""
        with open(f"/proc/{self.gdb}/stat", encoding="ascii") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return sum(int(n) for n in fields[11:15]) / os.sysconf("SC_CLK_TCK")

    def __exit__(self, *_):
        if self.tui:
            subprocess.run(self.tmux + ["kill-server"], capture_output=True, timeout=TIMEOUT)
        self.qemu.kill()
        self.qemu.wait(timeout=TIMEOUT)

    def type_and_wait(self, commands):
        """Types the commands, and a mark that GDB echoes; returns the seconds
        until the mark shows. Commands typed ahead would share one prompt,
        where the window reads the table once for them all."""
        mark = f"{MARK}{time.monotonic_ns()}"
        start = time.perf_counter()
        for command in commands + [f"echo {mark}\\n"]:
            subprocess.run(self.tmux + ["send-keys", "-l", command], check=True, timeout=TIMEOUT)
            subprocess.run(self.tmux + ["send-keys", "Enter"], check=True, timeout=TIMEOUT)
        wait_for(lambda: mark in [line.strip() for line in self.screen().split("\n")],
                 "GDB did not finish its commands")
        return time.perf_counter() - start

    def screen(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], capture_output=True,
                              text=True, check=True, timeout=TIMEOUT).stdout


def gdb_process(pane):
    """GDB's process ID: the pane's own, or that of its shell's child."""
    with open(f"/proc/{pane}/comm", encoding="ascii") as f:
        if f.read().strip().startswith("gdb"):
            return pane
    with open(f"/proc/{pane}/task/{pane}/children", encoding="ascii") as f:
        return int(f.read().split()[0])


def wait_for(done, failure):
    deadline = time.monotonic() + TIMEOUT
    while not done():
        if time.monotonic() > deadline:
            sys.exit("bench: " + failure)
        time.sleep(0.001)


def window_per_stop(folder, build, stops):
    """For each of WINDOW_MODES, in a GDB of its own: the processor ms that
    GDB and conv take per stop, and the wall ms from typing stepi to seeing
    GDB done, tmux's own time included."""
    results = []
    for name, commands in WINDOW_MODES:
        with Session(folder, build, commands, tui=True) as session:
            for _ in range(10):
                session.type_and_wait(["stepi"])
            cpu = session.cpu_seconds()
            seconds = sum(session.type_and_wait(["stepi"]) for _ in range(stops))
            cpu = session.cpu_seconds() - cpu
            results.append((name, 1000 * cpu / stops, 1000 * seconds / stops))
    return results


# Inside GDB, whose Python shares its names with the extension: the mean ms
# of one read of the table and of one run of conv.
FLOOR = """python
import time
table = bytes(gdb.selected_inferior().read_memory(symbol_address(), TABLE_SIZE))
program = PROGRAM.program()
for name, step in [("read", lambda: gdb.selected_inferior().read_memory(symbol_address(),
                                                                       TABLE_SIZE)),
                   ("conv", lambda: run_conv(program, table))]:
    began = time.perf_counter()
    for _ in range({runs}):
        step()
    print(f"floor {{name}} {{1000 * (time.perf_counter() - began) / {runs}:.3f}}")
end"""


def refresh_floor(folder, build, runs):
    """The floor of a refresh, in ms: one read of the table and one run of
    conv, as the window does them."""
    with Session(folder, build, [], tui=False) as session:
        out = session.batch([FLOOR.format(runs=runs)])
    found = dict(line.split()[1:] for line in out.splitlines() if line.startswith("floor "))
    if set(found) != {"read", "conv"}:
        sys.exit("bench: the floor was not measured:\n" + out)
    return float(found["read"]), float(found["conv"])


def main(argv):
    quick = "--quick" in argv
    args = [a for a in argv[1:] if a != "--quick"]
    build = args[0] if args else os.path.join(TOP, "build", "default")
    for tool in ("gdb-multiarch", "qemu-armeb", "tmux"):
        if shutil.which(tool) is None:
            sys.exit(f"bench: needs {tool}")
    if not os.path.exists(os.path.join(build, "tests", "target", "target.elf")):
        sys.exit(f"bench: no test target in {build}; build the tree with arm-none-eabi-gcc")
    stops = 20 if quick else 200
    with tempfile.TemporaryDirectory(prefix="conv-bench-") as folder:
        per_stop = window_per_stop(folder, build, stops)
        read_ms, conv_ms = refresh_floor(folder, build, stops)
    print(f"GDB, ms per stop over {stops} stops")
    print(f"{'':<24}{'processor':>10}{'wall':>10}")
    for name, cpu, wall in per_stop:
        print(f"{name:<24}{cpu:>10.2f}{wall:>10.2f}")
    times = {name: (cpu, wall) for name, cpu, wall in per_stop}
    added = [a - b for a, b in zip(times["layout conv"], times["layout src"])]
    print(f"{'window added':<24}{added[0]:>10.2f}{added[1]:>10.2f}")
    print(f"{'floor: read + conv':<24}{'':>10}{read_ms + conv_ms:>10.2f}   "
          f"({read_ms:.2f} + {conv_ms:.2f})")

if __name__ == "__main__":
    main(sys.argv)
