"""The helpers that release/run and its modules share: the tree's top and
where the clean systems lie, the one failure type, running a program and
showing its last lines, a progress line printed whole, writing a file,
the tree's git checkout and its tracked files, a lock that other runs
wait for, and the files given back to sudo's user."""
import contextlib
import fcntl
import gzip
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Where tests/in_debian.sh keeps the clean system of each other release.
CHROOTS = os.environ.get("CONV_CHROOTS") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "conv")
# The line that begins ctest's summary, after every test's own output.
CTEST_SUMMARY = re.compile(r"\d+% tests passed, \d+ tests? failed out of \d+")


class Failure(Exception):
    """A step that failed; said is what the program that failed wrote last,
    if it was one."""

    def __init__(self, message, said=""):
        super().__init__(message)
        self.said = said


def output(command, cwd=TOP):
    proc = subprocess.run(command, capture_output=True, text=True, cwd=cwd, check=False)
    if proc.returncode != 0:
        said = proc.stderr.strip().splitlines() or ["no reason given"]
        raise Failure(f"{' '.join(command)} failed with status {proc.returncode}: {said[-1]}")
    return proc.stdout.strip()


def run(command, log, env=None, cwd=TOP):
    """Runs command with its output in log; fails with the last lines that
    the command itself wrote."""
    log.write(f"$ {' '.join(command)}\n".encode())
    log.flush()
    start = log.tell()
    proc = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log, cwd=cwd,
                          env=env)
    if proc.returncode != 0:
        raise Failure(f"{' '.join(command)} failed with status {proc.returncode}",
                      last_lines(log.name, start))


def last_lines(path, start, count=40):
    """The last lines of what was written to path from offset start on,
    those of the tests that failed where ctest ran them: its summary,
    which only names them, is left out."""
    with open(path, "rb") as f:
        f.seek(start)
        lines = f.read().decode(errors="replace").splitlines(keepends=True)
    for i, line in enumerate(lines):
        if CTEST_SUMMARY.match(line) and i > 0:
            lines = lines[:i]
            break
    return "".join(lines[-count:])


def say(line):
    """Prints line whole, in one write, where several threads print."""
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def gz(data):
    """gzip at the highest level, with no name and no time stamp."""
    return gzip.compress(data, compresslevel=9, mtime=0)


def text(name, crlf=False):
    with open(os.path.join(TOP, name), "rb") as f:
        data = f.read()
    return data.replace(b"\n", b"\r\n") if crlf else data


def program(folder):
    for name in ("conv", "conv.exe"):
        path = os.path.join(folder, "sw", "tools", "conv", name)
        if os.path.exists(path):
            return path
    raise Failure(f"no conv built in {folder}")


def git(*args):
    """git's output in the source tree, which must be a checkout of its own,
    not a folder inside some other one."""
    command = ["git"] + trusted_tree()
    try:
        top = subprocess.run(command + ["rev-parse", "--show-toplevel"], cwd=TOP,
                             capture_output=True, text=True, check=False)
    except OSError as error:
        raise Failure(f"git cannot run: {error.strerror}") from None
    if top.returncode != 0:
        said = [line for line in top.stderr.splitlines() if line.strip()] or ["no reason given"]
        raise Failure(f"{TOP} is no git checkout that git reads, which the release needs to "
                      f"date it and list its source files; git says: {said[0]}")
    if os.path.realpath(top.stdout.strip()) != os.path.realpath(TOP):
        raise Failure(f"{TOP} is not a git checkout but a folder in {top.stdout.strip()}: the "
                      f"release needs one of its own, which dates it and lists its source files")
    return subprocess.run(command + list(args), cwd=TOP, capture_output=True,
                          check=True).stdout


def trusted_tree():
    """git's options that trust the tree where sudo runs release/run for the
    user who owns it, as that user would; git refuses any other's."""
    uid = os.environ.get("SUDO_UID")
    if os.geteuid() != 0 or not uid or str(os.stat(TOP).st_uid) != uid:
        return []
    return ["-c", f"safe.directory={TOP}"]


def tracked_files():
    """{path: (mode, bytes)} of every file that git tracks, read from the
    work tree."""
    files = {}
    for entry in git("ls-files", "--stage", "-z").split(b"\0")[:-1]:
        mode, _, _, path = entry.decode().split(maxsplit=3)
        if mode not in ("100644", "100755"):
            raise Failure(f"{path}: a tracked file of mode {mode}, which the source archive "
                          f"does not take")
        files[path] = (int(mode[3:], 8), text(path))
    return files


@contextlib.contextmanager
def folder_lock(path, holder):
    """Holds the lock file path, first saying that it waits for holder
    where another process holds it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "a", encoding="utf-8") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            say(f"release: waiting for {path}, held by {holder}")
            fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def give_back(paths, tree):
    """Run with sudo, gives the user who ran it every file of paths that lie
    in tree, which the run made as root, so that none is left root's."""
    uid, gid = os.environ.get("SUDO_UID"), os.environ.get("SUDO_GID")
    if os.geteuid() != 0 or not uid or not gid:
        return
    tree = os.path.realpath(tree)
    for path in paths:
        path = os.path.realpath(path)
        if os.path.commonpath([path, tree]) == tree and os.path.exists(path):
            give_folder(path, int(uid), int(gid))


def give_folder(top, uid, gid):
    """Every root-owned entry in top, which stays on top's file system and
    out of the clean systems, goes to uid and gid."""
    chroots = os.path.realpath(CHROOTS)
    device = os.lstat(top).st_dev
    for where, folders, names in os.walk(top):
        folders[:] = [f for f in folders
                      if os.path.join(where, f) != chroots
                      and os.lstat(os.path.join(where, f)).st_dev == device]
        for name in [""] + names:
            path = os.path.join(where, name) if name else where
            if os.lstat(path).st_uid == 0:
                os.lchown(path, uid, gid)
