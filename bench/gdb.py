#!/usr/bin/env python3
"""Measures what the GDB commands of conv cost, against the test target
stopped under qemu-armeb's GDB stub.

usage: bench/gdb.py [--quick] [BUILD]

In one GDB session it times conv-queue on a queue with 8 waiting threads
and 16 messages, next to conv on the whole table and to x/448xw, GDB's own
read of the table's words: the mean wall time of each, over rounds that
take the commands in turn. BUILD is a build folder with the GDB tests'
target (default: build/default); --quick takes few rounds, to check that
the script works.
"""
import os
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests"))
from mkwaits import BASE  # noqa: E402

# The record of waitArea with 8 waiting threads and 16 messages.
QUEUE_WITH_8_THREADS = 3
TIMEOUT = 600

# Run inside GDB: times each command of COMMANDS, given as (name, command),
# over ROUNDS rounds after a first one, and prints a line for each.
TIMER = """
import time
import gdb

def queue_command_timings(commands, rounds):
    totals = [0.0] * len(commands)
    for turn in range(rounds + 1):
        for k in range(len(commands)):
            which = (k + turn) % len(commands)
            start = time.perf_counter()
            gdb.execute(commands[which][1], to_string=True)
            if turn:
                totals[which] += time.perf_counter() - start
    for (name, _), total in zip(commands, totals):
        print(f"@@timing\\t{name}\\t{total / rounds * 1000:.3f}")
"""


def queue_command_commands():
    """The commands timed, by name."""
    return [(f"conv-queue {QUEUE_WITH_8_THREADS}",
             f"conv-queue {QUEUE_WITH_8_THREADS} {BASE:#x}"),
            ("conv", "conv"),
            ("x/448xw", "x/448xw &__zepQueues")]


def check_queue_command(gdb, conv, target, extension):
    """The queue measured has the threads and messages it is said to."""
    text = subprocess.run([gdb, "-batch", "-nx", "-ex", "set osabi none", "-ex",
                           "source " + extension, "-ex", "set conv-program " + conv, "-ex",
                           file_command(target), "-ex",
                           f"conv-queue {QUEUE_WITH_8_THREADS} {BASE:#x}"],
                          capture_output=True, text=True, check=False, timeout=TIMEOUT).stdout
    threads, messages = text.count(" pid: "), text.count("    buffer[")
    if (threads, messages) != (8, 16):
        sys.exit(f"bench: conv-queue {QUEUE_WITH_8_THREADS} shows {threads} threads and "
                 f"{messages} messages, not 8 and 16")


def queue_command_rows(gdb, conv, target, extension, rounds):
    """[(name, mean wall ms)] of the commands, live, in one GDB session."""
    with tempfile.TemporaryDirectory() as folder:
        timer, socket = os.path.join(folder, "timer.py"), os.path.join(folder, "gdb.sock")
        with open(timer, "w", encoding="utf-8") as f:
            f.write(TIMER)
        qemu = subprocess.Popen(["qemu-armeb", "-g", socket, target], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(socket, qemu)
            commands = ["set osabi none", "set confirm off", "source " + extension,
                        "set conv-program " + conv, file_command(target),
                        "target remote " + socket,
                        "break ready", "continue", "source " + timer,
                        f"python queue_command_timings({queue_command_commands()!r}, {rounds})",
                        "kill"]
            argv = [gdb, "-batch", "-nx"]
            for command in commands:
                argv += ["-ex", command]
            out = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 check=False, timeout=TIMEOUT).stdout
        finally:
            qemu.kill()
            qemu.wait()
    rows = [line.split("\t")[1:] for line in out.splitlines() if line.startswith("@@timing\t")]
    if len(rows) != len(queue_command_commands()):
        sys.exit("bench: GDB timed no commands:\n" + out)
    return [(name, float(ms)) for name, ms in rows]


def file_command(path):
    """GDB's file command for path, which it splits into words."""
    return 'file "' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


def wait_for(socket, qemu):
    deadline = time.monotonic() + 30
    while not os.path.exists(socket):
        if qemu.poll() is not None or time.monotonic() > deadline:
            sys.exit("bench: qemu-armeb did not listen")
        time.sleep(0.02)


def print_queue_command_rows(rows):
    print(f"{'GDB command':<24}{'wall ms':>10}{'x x/448xw':>11}")
    base = dict(rows)["x/448xw"]
    for name, ms in rows:
        print(f"{name:<24}{ms:>10.3f}{ms / base:>11.2f}")


def main(argv):
    quick = "--quick" in argv
    args = [a for a in argv[1:] if a != "--quick"]
    build = args[0] if args else os.path.join(TOP, "build", "default")
    conv = os.path.join(build, "sw", "tools", "conv", "conv")
    target = os.path.join(build, "tests", "target", "target.elf")
    extension = os.path.join(TOP, "sw", "tools", "conv", "gdb", "conv.py")
    for path in (conv, target):
        if not os.path.exists(path):
            sys.exit(f"bench: no {path}; build it first: cmake --workflow --preset default")
    gdb = "gdb-multiarch"
    check_queue_command(gdb, conv, target, extension)
    print_queue_command_rows(queue_command_rows(gdb, conv, target, extension,
                                                5 if quick else 200))


if __name__ == "__main__":
    main(sys.argv)
