#!/usr/bin/env python3
"""Drives GDB's DAP server, gdb -i=dap, as an editor does, through the DAP
client of @vscode/debugadapter-testsupport that tests/dap/client.js runs
under node, attached to the big-endian ARM target program under qemu-armeb
and stopped at its first ready(). The queues of the target's waitArea,
which tests/mkwaits.py describes, show their summaries and children, as
the fixture gives them, in the watch and hover views and in the variables
view down to a thread's fields; conv and conv-queue answer in the REPL.
The README's DAP configuration, its command line and its attach request's
arguments, is walked as written, on a TCP port.

usage: dap_test.py (--modules FOLDER | --no-client), then the arguments of
harness.py.

FOLDER is the node_modules folder that npm ci filled from tests/dap's
lockfile, or npm where the build found no npm; --no-client says that the
build installs no client. Without node or that client the tests are
skipped (exit 77), but fail under CI=true; GDB 13 has no DAP server, and a
build without a client has no client: they skip the tests always.
"""
import json
import os
import re
import shlex
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

import gdb_harness as harness
import groups
from gdb_harness import Case, SKIPPED, TIMEOUT, table
from mkwaits import BASE, Layout
from printer_test import (BOUND_RECORD, BOUND_WRITES, MESSAGE_CHILDREN, RECORDS,
                          bounded_record, expected_children, raw_children, summary)
import queue_test
from queue_test import WAITS
import readme_commands

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT = os.path.join(HERE, "dap", "client.js")
README = os.path.join(os.path.dirname(HERE), "README.md")
# The port of the README's GDB server, qemu's, in its attach arguments.
README_PORT = "1234"
LAYOUT = Layout()
MODULES = None
THREAD_FIELDS = ("context", "next", "priority", "state", "pid", "attribute", "val",
                 "joinQueue", "queue", "extra")


def counted(indexes):
    """A REPL command that prints, for each of waitArea's records indexes,
    the num_children of its printer."""
    return ("python print(*(gdb.default_visualizer(gdb.parse_and_eval("
            f"f'waitArea.table[{{i}}]')).num_children() for i in {list(indexes)!r}))")


def shown(children):
    """Children as the variables view shows them: (name, value, whether it
    expands)."""
    found = []
    for name, kind, value in children:
        if kind == "thread":
            found.append((name, value, True))
        elif kind == "text":
            found.append((name, f'"{value}"', False))
        else:
            found.append((name, str(value), False))
    return found


def seen(variables):
    return [(v["name"], v["value"], v["expandable"]) for v in variables]


class DapCase(Case):
    def start_target(self):
        # GDB takes the attach request's target as text, which a letter
        # that the C locale lacks cannot be: the socket lies in a folder
        # whose path is ASCII.
        folder = harness.ascii_folder()
        self.addCleanup(shutil.rmtree, folder)
        socket, qemu = harness.start_target(harness.TARGET, folder)
        self.addCleanup(harness.stop, qemu)
        return socket, qemu

    def dap(self, steps):
        """The answers of GDB's DAP server to steps, one for each, with the
        program stopped at ready(); see tests/dap/client.js."""
        socket, _ = self.start_target()
        options = ["-nx", "-q", "-iex", "set osabi none", "-iex", "source " + harness.EXTENSION,
                   "-iex", "set conv-program " + harness.CONV, "-i=dap"]
        answer = self.session(shlex.join([harness.GDB] + options),
                              {"program": harness.TARGET, "target": socket}, steps)
        return answer["results"]

    def session(self, command, attach, steps, env=None):
        """What tests/dap/client.js answers, with GDB started by the shell
        command line command and attached with the arguments attach, to
        steps; env, if given, is the environment."""
        runtime = self.path("gdb for dap")
        with open(runtime, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\nexec {command}\n")
        os.chmod(runtime, stat.S_IRWXU)
        plan = self.path("plan.json")
        with open(plan, "w", encoding="utf-8") as f:
            json.dump({"modules": MODULES, "runtime": runtime, "executable": "",
                       "attach": attach, "function": "ready", "steps": steps}, f)
        proc = subprocess.run(["node", CLIENT, plan], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=TIMEOUT,
                              env=dict(env or os.environ, TMPDIR=self.tmp))
        answer = json.loads(proc.stdout.splitlines()[-1]) if proc.stdout.strip() else {}
        refused = harness.refuses_tree_paths()
        if refused:
            # GDB's DAP server cannot describe the program: its source
            # path is not ASCII (GDB 16 fails the stop's stack trace, GDB
            # 18 the attach request). No step can run.
            self.assertRegex(answer.get("error", ""), r"^'ascii' codec can't decode byte 0x",
                             proc.stdout + proc.stderr)
            self.skipTest(refused + "; its DAP server answered with Python's codec error, "
                          "as checked")
        self.assertIn("results", answer, proc.stdout + proc.stderr)
        self.assertEqual(os.listdir(self.tmp), [], "a file outlived the session")
        return answer


class DapTest(DapCase):
    def test_watch(self):
        used = [i for i in RECORDS if expected_children(i)]
        results = self.dap([{"evaluate": f"waitArea.table[{i}]", "context": "watch",
                             "expand": {}} for i in RECORDS]
                           + [{"evaluate": counted(used), "context": "repl"}]
                           + [{"evaluate": f"set var waitArea.table[{BOUND_RECORD}].{field} = "
                               f"{value}", "context": "repl"}
                              for field, value in BOUND_WRITES.items()]
                           + [{"evaluate": f"waitArea.table[{BOUND_RECORD}]", "context": "watch",
                               "expand": {}}])
        counts = dict(zip(used, map(int, results[len(RECORDS)]["result"].split())))
        for i, result in zip(RECORDS, results):
            with self.subTest(record=i):
                want = expected_children(i, live=True)
                self.assertEqual(result["result"], summary(WAITS, i))
                self.assertEqual(result["expandable"], bool(want))
                self.assertEqual(seen(result.get("children", [])), shown(want))
                # Bounded, and told before the children are asked for: as
                # many as then come, and as the fixture has.
                self.assertNotIn("indexedVariables", result)
                self.assertEqual(result.get("namedVariables", 0), len(want))
                self.assertEqual(len(result.get("children", [])), len(want))
                # GDB's DAP server counts the children itself where the
                # printer is no gdb.ValuePrinter; the count that the
                # printer offers in its num_children must agree.
                self.assertEqual(counts.get(i, 0), len(want))
        with self.subTest(record=BOUND_RECORD, count=BOUND_WRITES["count"]):
            self.check_message_bound(results[-1])

    def check_message_bound(self, result):
        """A record whose count is absurd, yet within its size, over a
        buffer that can be read, the words from the first thread on: DAP
        is given the first MESSAGE_CHILDREN messages, and a child that says
        so, and is told as many before it asks."""
        data, want = bounded_record()
        children = result.get("children", [])
        buffered = [c for c in children if c["name"].startswith("buffer[")]
        self.assertLessEqual(len(buffered), MESSAGE_CHILDREN)
        self.assertEqual(result["result"], summary(data, BOUND_RECORD))
        self.assertEqual(result.get("namedVariables"), len(want))
        self.assertEqual(len(children), len(want))
        self.assertEqual(seen(children), shown(want))

    def test_hover_and_the_table(self):
        first = LAYOUT.threads[3, "emptyQ"][0]
        results = self.dap([{"evaluate": "waitArea.table[3]", "context": "hover"},
                            {"evaluate": f"*(struct ZEPThread *) {first:#x}", "context": "hover"},
                            {"evaluate": "__zepQueues", "context": "watch", "expand": {}}])
        self.assertEqual(results[0]["result"], summary(WAITS, 3))
        self.assertEqual(results[1]["result"], "pid: 5 (lq1) priority: 10 state: 1")
        self.assertTrue(results[1]["expandable"])
        data = table("queues", harness.LIVE_WRITES)
        values = [c["value"] for c in results[2]["children"]]
        self.assertEqual(values, [summary(data, i, indexed=True) for i in range(64)])

    def test_variables_down_to_a_thread(self):
        # Record 3's first emptyQ thread, its fields and its context.
        results = self.dap([{"evaluate": "waitArea.table[3]", "context": "watch",
                             "expand": {"emptyQ[0]": {"context": {}}}}])
        thread = results[0]["children"][0]
        self.assertEqual((thread["name"], thread["value"]),
                         ("emptyQ[0]", "pid: 5 (lq1) priority: 10 state: 1"))
        address = LAYOUT.threads[3, "emptyQ"][0]
        context, fields, _ = next(r for r in LAYOUT.thread_records()
                                  if r[0][0] == address ^ 0x5A000000)
        children = {c["name"]: c for c in thread["children"]}
        self.assertEqual(list(children), list(THREAD_FIELDS))
        for field, word in zip(THREAD_FIELDS[1:9], fields):
            self.assertEqual(children[field]["value"], str(word), field)
        registers = [c["name"] for c in children["context"]["children"]]
        self.assertEqual(registers, ["cpsr", "r", "sp", "lr", "pc"])
        self.assertEqual(children["context"]["children"][0]["value"], str(context[0]))

    def test_repl(self):
        results = self.dap([{"evaluate": f"conv-queue {i} {BASE:#x}", "context": "repl"}
                            for i in (1, 4, 12)] +
                           [{"evaluate": f"conv {BASE:#x}", "context": "repl"}])
        self.assertEqual([r["result"] for r in results[:3]],
                         [queue_test.expected(i, live=True) for i in (1, 4, 12)])
        self.assertEqual(results[3]["result"], self.report(WAITS))

    def test_second_stop(self):
        # The first thread leaves record 2's emptyQ and a message comes.
        results = self.dap([{"evaluate": "waitArea.table[2]", "context": "watch", "expand": {}},
                            {"continue": True},
                            {"evaluate": "waitArea.table[2]", "context": "watch", "expand": {}}])
        changed = bytearray(WAITS)
        changed[56:60] = LAYOUT.threads[2, "emptyQ"][1].to_bytes(4, "big")
        changed[68:72] = (1).to_bytes(4, "big")
        after = [("emptyQ[0]", "thread", "pid: 15 (mirador) priority: 4 state: 1"),
                 ("buffer[2]", "number", 0)] + raw_children(bytes(changed), 2)
        self.assertEqual(seen(results[0]["children"]), shown(expected_children(2)))
        self.assertEqual(results[2]["result"], summary(bytes(changed), 2))
        self.assertEqual(seen(results[2]["children"]), shown(after))


def readme_block(name):
    """The README's code block after the mark <!-- ci: name -->."""
    with open(README, encoding="utf-8") as f:
        block, reason = readme_commands.marked_block(f.read().splitlines(), name)
    if reason:
        raise AssertionError("README.md: " + reason)
    return "\n".join(block)


def build_folder():
    """The build that holds the target program, which the README calls
    BUILD."""
    build = os.path.dirname(os.path.dirname(os.path.dirname(harness.TARGET)))
    if os.path.join(build, "tests", "target", "target.elf") != harness.TARGET:
        raise AssertionError(f"{harness.TARGET} is not BUILD/tests/target/target.elf")
    return build


def listening(pid, port):
    """Whether process pid listens on TCP port port."""
    sockets = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            sockets.add(os.readlink(f"/proc/{pid}/fd/{fd}"))
        except FileNotFoundError:
            pass
    for name in ("tcp", "tcp6"):
        try:
            with open(f"/proc/{pid}/net/{name}", encoding="ascii") as f:
                rows = [line.split() for line in f.readlines()[1:]]
        except FileNotFoundError:
            continue
        for row in rows:
            # local address, state (0A: LISTEN) and inode
            if (int(row[1].rsplit(":", 1)[1], 16) == port and row[3] == "0A"
                    and f"socket:[{row[9]}]" in sockets):
                return True
    return False


class ReadmeDapTest(DapCase):
    """The README's DAP configuration, walked as written: GDB started by
    its command line, attached with its attach arguments to the target
    under qemu-armeb on a TCP port, with only BUILD and the port the
    test's own."""

    def start_target_on_port(self):
        """A copy of the target under qemu-armeb, waiting at its first
        instruction for GDB on a TCP port; returns the port and the copy.
        qemu tells GDB the path of the program that it runs, which GDB
        loads where it has none: a copy of its own shows which one GDB
        took. The port is one that the system has just handed out as
        free; should another process take it before qemu does, qemu fails
        to listen and ends, and another port is tried."""
        folder = harness.ascii_folder()
        self.addCleanup(shutil.rmtree, folder)
        copy = shutil.copy(harness.TARGET, folder)
        for _ in range(10):
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                port = probe.getsockname()[1]
            qemu = subprocess.Popen(["qemu-armeb", "-g", str(port), copy],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            self.addCleanup(harness.stop, qemu)
            deadline = time.monotonic() + 30
            while qemu.poll() is None:
                if listening(qemu.pid, port):
                    return port, copy
                self.assertLess(time.monotonic(), deadline, "qemu-armeb did not listen")
                time.sleep(0.02)
        raise AssertionError("qemu-armeb found no free port to listen on")

    def test_readme_configuration(self):
        build = build_folder()
        command = readme_block("dap-gdb")
        self.assertEqual(len(command.splitlines()), 1, "the README's command line")
        command = shlex.join(word.replace("BUILD", build) for word in shlex.split(command))
        attach = {key: value.replace("BUILD", build) if isinstance(value, str) else value
                  for key, value in json.loads(readme_block("dap-attach")).items()}
        host, _, port = attach["target"].rpartition(":")
        self.assertEqual(port, README_PORT, "the README's target is not qemu's port")
        port, copy = self.start_target_on_port()
        attach["target"] = f"{host}:{port}"
        # GDB as an editor starts it, with no init file of the user's own.
        home = tempfile.mkdtemp(prefix="conv-dap-home-")
        self.addCleanup(shutil.rmtree, home)
        env = {key: value for key, value in os.environ.items() if key != "XDG_CONFIG_HOME"}
        answer = self.session(command, attach, [
            {"evaluate": "waitArea.table[1]", "context": "watch", "expand": {}},
            {"evaluate": "conv-queue 4 &waitArea", "context": "repl"},
            {"evaluate": "python print(gdb.current_progspace().filename)", "context": "repl"}],
            dict(env, HOME=home))
        # Stopped where qemu holds the program as GDB attaches, then at
        # the breakpoint.
        self.assertEqual(answer["stops"], [{"reason": "attach", "frame": "_start"},
                                           {"reason": "breakpoint", "frame": "ready"}])
        printed, queue, program = answer["results"]
        # The symbols are those of the README's program, not of the copy
        # that qemu runs.
        self.assertEqual(program["result"], harness.TARGET + "\n", copy)
        self.assertEqual(printed["result"], summary(WAITS, 1))
        self.assertEqual(seen(printed["children"]), shown(expected_children(1, live=True)))
        self.assertEqual(queue["result"], queue_test.expected(4, live=True))


def dap_missing(given):
    """Why the DAP tests cannot run here, and whether that is a fault under
    CI, or None."""
    if given is None:
        return "this build installs no DAP client (CONV_DAP_CLIENT=OFF)", False
    gdb = shutil.which("gdb-multiarch")
    if gdb is not None:
        proc = subprocess.run([gdb, "-batch", "-nx", "-ex", "python print(gdb.VERSION)"],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=TIMEOUT, check=True)
        version = proc.stdout.strip()
        if int(re.match(r"\d+", version).group()) < 14:
            return f"GDB {version} has no DAP server; GDB 14 and later have", False
    if shutil.which("node") is None:
        return "needs node (Debian's nodejs)", True
    if given == "npm":
        return "needs npm, which installs the DAP client", True
    if not os.path.isdir(os.path.join(given, "@vscode", "debugadapter-testsupport")):
        return f"needs the DAP client that npm ci installs in {given}", True
    return None


def main(argv):
    """Takes --modules FOLDER, or --no-client, off the arguments of
    harness.py."""
    global MODULES
    groups.list_if_asked(argv)
    if "--no-client" in argv[:-2]:
        at, width = argv.index("--no-client"), 1
    elif "--modules" in argv[:-3]:
        at, width = argv.index("--modules"), 2
        MODULES = argv[at + 1]
    else:
        sys.exit(__doc__)
    missing = dap_missing(MODULES)
    if missing:
        reason, fault = missing
        print("skipped: " + reason)
        sys.exit(1 if fault and os.environ.get("CI") == "true" else SKIPPED)
    harness.main(argv[:at] + argv[at + width:])


if __name__ == "__main__":
    main(sys.argv)
