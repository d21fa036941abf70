#!/usr/bin/env python3
"""Drives a built conv from outside, as a user runs it: the bytes of its
standard output, its standard error and its exit status are what is checked.

usage: conv_test.py [--argc0 HELPER] [--windows] [TEST...] -- [EMULATOR...] CONV
       conv_test.py --list-groups

Everything after -- is the command that starts conv: an emulator and its
arguments, if any, then the executable. --windows says conv is a Windows
build, which ends its lines with CR LF and has no /dev files. With
CONV_SEEDS set to a folder, every dump a test writes is also saved there.
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import unittest

import groups
from mkdump import parse, record

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")

CONV = []
ARGC0 = None
WINDOWS = False
TIMEOUT = 120
SEEDS = os.environ.get("CONV_SEEDS")  # a folder to save every test dump in

HEADER = b"total size = 1792\n"
NO_QUEUES = b"Did not find any queues in the file\n"


def run(*args, stdin=None, cwd=None):
    """Runs conv with args and stdin, bytes or a file; returns (status,
    stdout, stderr)."""
    given = dict(input=stdin) if isinstance(stdin, bytes) else dict(stdin=stdin)
    proc = subprocess.run(CONV + list(args), capture_output=True, cwd=cwd, timeout=TIMEOUT,
                          **given)
    return proc.returncode, unix_lines(proc.stdout), proc.stderr


def unix_lines(out):
    """A Windows build ends every line with CR LF, and must end each so."""
    if not WINDOWS:
        return out
    if out.count(b"\n") != out.count(b"\r\n"):
        raise AssertionError(f"a line without CR LF in {out!r}")
    return out.replace(b"\r\n", b"\n")


def keep(data):
    """Saves a test's dump as a seed for the fuzzer, named by its content."""
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(data)


def unused(i):
    return b"Queue: %d (unused)\n" % i


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def dump(self, data):
        path = self.path("dump")
        with open(path, "wb") as f:
            f.write(data)
        if SEEDS:
            keep(data)
        return path

    def expect(self, args, out, status=0, **kw):
        """Runs conv; stdout must be out exactly, stderr empty."""
        got_status, got_out, got_err = run(*args, **kw)
        self.assertEqual(got_out, out)
        self.assertEqual(got_err, b"")
        self.assertEqual(got_status, status)

    def report(self, data):
        """What conv prints for a dump holding data."""
        status, out, err = run(self.dump(data))
        self.assertEqual((status, err), (0, b""))
        return out


class ReportTest(Case):
    def test_two_records(self):
        data = record(owner=3, size=8, count=2, emptyQ=0, fullQ=0x100) + record()
        self.expect([self.dump(data)], HEADER +
                    b"Queue: 0 owner: 3 (pz)\n"
                    b"  size: 8, count: 2\n"
                    b"  emptyQ: 0x0, fullQ: 0x100\n"
                    b"Queue: 1 (unused)\n"
                    b"\n")

    def test_values(self):
        cases = [
            ("negative count", dict(owner=1, size=4, count=-3),
             b"Queue: 0 owner: 1 (compass)\n  size: 4, count: -3\n  emptyQ: 0x0, fullQ: 0x0\n"),
            ("size -1 is in use", dict(owner=2, size=-1),
             b"Queue: 0 owner: 2 (vq)\n  size: -1, count: 0\n  emptyQ: 0x0, fullQ: 0x0\n"),
            ("widest heads", dict(owner=14, size=1, emptyQ=0xFFFFFFFF, fullQ=0x7FFFFFFF),
             b"Queue: 0 owner: 14 (hod)\n  size: 1, count: 0\n"
             b"  emptyQ: 0xffffffff, fullQ: 0x7fffffff\n"),
            ("owner 16", dict(owner=16, size=1),
             b"Queue: 0 owner: 16 (unknown)\n  size: 1, count: 0\n  emptyQ: 0x0, fullQ: 0x0\n"),
            ("largest positive owner", dict(owner=0x7FFFFFFF, size=1),
             b"Queue: 0 owner: 2147483647 (unknown)\n  size: 1, count: 0\n"
             b"  emptyQ: 0x0, fullQ: 0x0\n"),
            ("owner with top bit set", dict(owner=0x80000000, size=1),
             b"Queue: 0 owner: -2147483648 (unknown)\n  size: 1, count: 0\n"
             b"  emptyQ: 0x0, fullQ: 0x0\n"),
            ("owner of all ones", dict(owner=0xFFFFFFFF, size=1),
             b"Queue: 0 owner: -1 (unknown)\n  size: 1, count: 0\n  emptyQ: 0x0, fullQ: 0x0\n"),
            ("size 0 hides the rest",
             dict(owner=5, count=3, rptr=1, emptyQ=0x100, fullQ=0x200, buffer=0x300),
             b"Queue: 0 (unused)\n"),
            # Every byte differs, so a swapped field or a wrong byte order shows.
            ("distinct bytes", dict(emptyQ=0x01020304, fullQ=0x05060708, owner=0x090A0B0C,
                                    count=0x0D0E0F10, rptr=0x11121314, size=0x15161718,
                                    buffer=0x191A1B1C),
             b"Queue: 0 owner: 151653132 (unknown)\n  size: 353769240, count: 219025168\n"
             b"  emptyQ: 0x1020304, fullQ: 0x5060708\n"),
        ]
        for name, fields, block in cases:
            with self.subTest(name):
                self.assertEqual(self.report(record(**fields)), HEADER + block + b"\n")

    def test_process_names(self):
        names = [b"anchor", b"compass", b"vq", b"pz", b"lq0", b"lq1", b"bva", b"gimlet",
                 b"cav", b"jm", b"tz", b"xy", b"jm", b"ueb", b"hod", b"mirador"]
        data = b"".join(record(owner=k, size=1) for k in range(16))
        out = self.report(data)
        heads = [line for line in out.split(b"\n") if b"owner:" in line]
        self.assertEqual(heads, [b"Queue: %d owner: %d (%s)" % (k, k, name)
                                 for k, name in enumerate(names)])

    def test_full_table(self):
        data = bytearray(b"".join(record(owner=1, size=0 if k % 3 == 1 else 5)
                                  for k in range(64)))
        # The first and the last printed word of the table are converted
        # like every other one.
        data[0:4] = bytes([0, 0, 1, 0])
        data[63 * 28 + 4:63 * 28 + 8] = bytes([0xFF, 0, 0, 0x01])
        out = self.report(bytes(data))
        self.assertTrue(out.startswith(HEADER + b"Queue: 0 owner: 1 (compass)\n"
                                       b"  size: 5, count: 0\n  emptyQ: 0x100, fullQ: 0x0\n" +
                                       unused(1)))
        self.assertTrue(out.endswith(b"Queue: 63 owner: 1 (compass)\n  size: 5, count: 0\n"
                                     b"  emptyQ: 0x0, fullQ: 0xff000001\n\n"))
        blocks = [line for line in out.split(b"\n") if line.startswith(b"Queue: ")]
        self.assertEqual([int(line.split()[1]) for line in blocks], list(range(64)))
        self.assertEqual(out.count(b"(unused)"), 21)

    def test_bytes_a_text_mode_read_would_mangle(self):
        data = (record(emptyQ=0x0D0A1A00, fullQ=0x1A0D0A1A, owner=0x0A, size=0x0D,
                       count=0x1A, buffer=0x0A0D0A0D) +
                record(emptyQ=0x1A1A1A1A, owner=0x0D, size=0x0A0D, count=0x0D0A))
        self.expect([self.dump(data)], HEADER +
                    b"Queue: 0 owner: 10 (tz)\n  size: 13, count: 26\n"
                    b"  emptyQ: 0xd0a1a00, fullQ: 0x1a0d0a1a\n"
                    b"Queue: 1 owner: 13 (ueb)\n  size: 2573, count: 3338\n"
                    b"  emptyQ: 0x1a1a1a1a, fullQ: 0x0\n\n")

    def test_sample(self):
        with open(os.path.join(EXAMPLES, "sample.txt"), encoding="utf-8") as f:
            source = f.read()
        with open(os.path.join(EXAMPLES, "sample.dump"), "rb") as f:
            dump = f.read()
        with open(os.path.join(EXAMPLES, "sample.out"), "rb") as f:
            want = f.read()
        self.assertEqual(dump, parse(source), "sample.dump is stale: rebuild it")
        self.assertEqual(self.report(dump), want)


class LoaderTest(Case):
    def test_whole_records_only(self):
        used = b"".join(record(owner=2, size=8, count=k) for k in range(70))
        one = (b"Queue: 0 owner: 2 (vq)\n  size: 8, count: 0\n"
               b"  emptyQ: 0x0, fullQ: 0x0\n\n")
        for size, out in [(0, NO_QUEUES), (27, NO_QUEUES), (28, one), (55, one)]:
            with self.subTest(bytes=size):
                self.expect([self.dump(used[:size])], HEADER + out)

    def test_at_most_64_records(self):
        used = b"".join(record(owner=2, size=8, count=k) for k in range(70))
        full = self.report(used[:1792])
        self.assertEqual(full.count(b"Queue: "), 64)
        self.assertIn(b"Queue: 63 owner: 2 (vq)\n  size: 8, count: 63\n", full)
        for size in [1793, 1792 + 27, 1792 + 28, len(used)]:
            with self.subTest(bytes=size):
                self.assertEqual(self.report(used[:size]), full)

    def test_endless_file(self):
        if WINDOWS:
            self.skipTest("no /dev/zero")
        self.expect(["/dev/zero"], HEADER + b"".join(unused(i) for i in range(64)) + b"\n")

    def test_sparse_large_file(self):
        # Past 4 GiB, as a 32-bit host opens it only with 64-bit offsets.
        path = self.dump(record(owner=4, size=1))
        os.truncate(path, 5 << 30)
        out = (b"Queue: 0 owner: 4 (lq0)\n  size: 1, count: 0\n  emptyQ: 0x0, fullQ: 0x0\n" +
               b"".join(unused(i) for i in range(1, 64)) + b"\n")
        self.expect([path], HEADER + out)

    def test_pipe(self):
        if WINDOWS:
            self.skipTest("no /dev/stdin")
        data = record(owner=6, size=2, count=1) + record()
        self.expect(["/dev/stdin"], self.report(data), stdin=data)

    def test_pipe_keeps_what_follows_the_table(self):
        # conv reads the table's 1792 bytes and no more, so that whatever
        # shares the pipe with it reads the rest.
        if WINDOWS:
            self.skipTest("no /dev/stdin")
        table = b"".join(record(owner=7, size=k) for k in range(64))
        rest = b"the bytes after the table, for the next reader\n" * 8
        read_end, write_end = os.pipe()
        with os.fdopen(write_end, "wb") as pipe:
            pipe.write(table + rest)
        with os.fdopen(read_end, "rb") as pipe:
            self.expect(["/dev/stdin"], self.report(table), stdin=pipe)
            self.assertEqual(pipe.read(), rest)


class CommandLineTest(Case):
    def usage(self, name):
        return (HEADER + b"Usage: " + name + b" <file>\n"
                b"Total size of message queue area = 1792 bytes\n")

    def test_no_arguments(self):
        status, out, err = run()
        self.assertEqual((status, err), (0, b""))
        self.assertEqual(out.count(b"\n"), 3)
        if not WINDOWS and len(CONV) == 1:
            self.assertEqual(out, self.usage(os.fsencode(CONV[0])))
        name = out.split(b"\n")[1][len(b"Usage: "):-len(b" <file>")]
        self.assertTrue(name, "empty program name")
        self.assertEqual(out, self.usage(name))

    def test_no_argument_vector(self):
        if ARGC0 is None:
            self.skipTest("needs the helper that starts a program natively")
        proc = subprocess.run([ARGC0] + CONV, capture_output=True, timeout=TIMEOUT)
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                         (0, self.usage(b"conv"), b""))

    def test_only_first_argument_is_used(self):
        path = self.dump(record(owner=8, size=3))
        want = self.report(record(owner=8, size=3))
        self.expect([path, self.path("missing"), "-x"], want)
        self.expect([path, path], want)

    def test_path_in_any_alphabet(self):
        folder = self.path("数据")
        os.mkdir(folder)
        path = os.path.join(folder, "Δοκιμή.dump")
        with open(path, "wb") as f:
            f.write(record(owner=3, size=8))
        self.expect([path], self.report(record(owner=3, size=8)))
        missing = os.path.join(folder, "缺失 λείπει.dump")
        self.expect([missing], HEADER + b"Cannot open %s: No such file or directory\n" %
                    os.fsencode(missing), status=1)

    def test_unreadable_dump(self):
        missing = self.path("missing")
        # POSIX opens a directory and fails on reading it; Windows refuses
        # to open it.
        directory = (b"Cannot open %s: Permission denied\n" if WINDOWS else
                     b"Cannot read %s: Is a directory\n")
        cases = [(missing, b"Cannot open %s: No such file or directory\n"),
                 (self.dir.name, directory)]
        for path, message in cases:
            with self.subTest(path):
                self.expect([path], HEADER + message % os.fsencode(path), status=1)


class OutputTest(Case):
    def test_output_that_cannot_be_written(self):
        big = self.dump(b"".join(record(owner=5, size=9) for k in range(64)))
        cases = [
            ("full device, short output", [], b"No space left on device"),
            ("full device, long output", [big], b"No space left on device"),
            ("closed", [], b"Bad file descriptor"),
            ("closed, long output", [big], b"Bad file descriptor"),
        ]
        for name, args, reason in cases:
            with self.subTest(name):
                if name.startswith("closed"):
                    command = ["sh", "-c", 'exec "$@" >&-', "sh"] + CONV + args
                    proc = subprocess.run(command, stderr=subprocess.PIPE, timeout=TIMEOUT)
                else:
                    with open("/dev/full", "wb") as full:
                        proc = subprocess.run(CONV + args, stdout=full,
                                              stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(unix_lines(proc.stderr),
                                 b"conv: cannot write standard output: " + reason + b"\n")

    def test_writes_no_files(self):
        dumps = tempfile.mkdtemp(dir=self.dir.name)
        cwd = tempfile.mkdtemp(dir=self.dir.name)
        path = os.path.join(dumps, "dump")
        with open(path, "wb") as f:
            f.write(record(size=1))
        for args in [[], [path], [os.path.join(dumps, "missing")], [dumps]]:
            with self.subTest(args=args):
                run(*args, cwd=cwd)
                self.assertEqual(os.listdir(cwd), [])
                self.assertEqual(os.listdir(dumps), ["dump"])


def main(argv):
    global CONV, ARGC0, WINDOWS
    groups.list_if_asked(argv)
    if "--" not in argv or argv.index("--") == len(argv) - 1:
        sys.exit(__doc__)
    split = argv.index("--")
    CONV = argv[split + 1:]
    options, tests = argv[1:split], []
    while options:
        word = options.pop(0)
        if word == "--argc0":
            ARGC0 = options.pop(0)
        elif word == "--windows":
            WINDOWS = True
        else:
            tests.append(word)
    if CONV[:-1] and ARGC0:
        ARGC0 = None  # the helper cannot start a program through an emulator
    unittest.main(argv=[argv[0]] + tests, verbosity=2)


if __name__ == "__main__":
    main(sys.argv)
