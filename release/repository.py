"""The APT repository that release/run writes, and the Debian releases that
it serves: a suite for each, with the same .debs in each, and a SUITE-debug
suite beside it for the -dbgsym packages, as Debian serves its own; and
the helpers that release/run shares with it."""
import contextlib
import fcntl
import gzip
import os
import pwd
import re
import shutil
import subprocess
import sys
import threading
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Built on Debian 12, the .debs need only its C library or a later one, so
# one build serves every suite.
SUITES = ["bookworm", "trixie"]
ARCHITECTURES = ["amd64", "arm64", "armhf"]
KEYRING = "conv-archive-keyring.gpg"
# Where tests/in_debian.sh keeps the clean system of each other release.
CHROOTS = os.environ.get("CONV_CHROOTS") or os.path.join(
    os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "conv")
# One command at a time in each release's clean system, of this run's
# threads; folder_lock keeps out other runs.
CHROOT_LOCKS = {suite: threading.Lock() for suite in SUITES}


class Failure(Exception):
    """A step that failed; said is what the program that failed wrote last,
    if it was one."""

    def __init__(self, message, said=""):
        super().__init__(message)
        self.said = said


@contextlib.contextmanager
def chroot_lock(suite):
    """The clean system of suite, for this thread alone of every release/run
    on the machine."""
    with CHROOT_LOCKS[suite], folder_lock(
            os.path.join(CHROOTS, suite + ".lock"),
            f"another release/run, which uses the clean {suite} system in "
            f"{os.path.join(CHROOTS, suite)}"):
        yield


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


def say(line):
    """Prints line whole, in one write, where several threads print."""
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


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


def output(command, cwd=TOP):
    proc = subprocess.run(command, capture_output=True, text=True, cwd=cwd, check=False)
    if proc.returncode != 0:
        said = proc.stderr.strip().splitlines() or ["no reason given"]
        raise Failure(f"{' '.join(command)} failed with status {proc.returncode}: {said[-1]}")
    return proc.stdout.strip()


def check_distribution():
    """The changelog's first entry names one of the suites."""
    distribution = output(["dpkg-parsechangelog", "-S", "Distribution"])
    if distribution not in SUITES:
        raise Failure(f"debian/changelog's first entry is for {distribution}, a suite that "
                      f"the APT repository does not serve; it serves {', '.join(SUITES)}")


def host_release():
    """This machine's Debian release, by its code name, or "" if it names
    none."""
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            found = re.search(r'^VERSION_CODENAME="?([^"\n]*)', f.read(), re.M)
    except OSError:
        return ""
    return found.group(1) if found else ""


def other_releases():
    """The suites whose Debian release is not this machine's: the .debs pass
    the suite in a clean system of each."""
    return [suite for suite in SUITES if suite != host_release()]


def check_other_releases():
    """Fails before anything is built where the clean systems of the other
    releases cannot be made: they need root and debootstrap."""
    others = other_releases()
    if others and (os.geteuid() != 0 or not shutil.which("debootstrap")):
        raise Failure(f"the .debs must pass the suite on {', '.join(others)} too, in a clean "
                      f"Debian system that tests/in_debian.sh makes: run release/run as root, "
                      f"with debootstrap installed")


def in_debian(suite):
    """The command prefix that runs a command in this tree, in the clean
    system of suite, with the packages that the tests and the cross builds
    need."""
    with open(os.path.join(TOP, "packages.txt"), encoding="utf-8") as f:
        found = re.search(r"^release-test: *(.*)$", f.read(), re.M)
    if not found:
        raise Failure("packages.txt has no release-test: line")
    os.makedirs(CHROOTS, exist_ok=True)
    return [os.path.join(TOP, "tests", "in_debian.sh"), "--packages", found.group(1), suite,
            os.path.join(CHROOTS, suite)]


def signing_key():
    """CONV_SIGNING_KEY, once gpg has signed with it, or None where it is
    unset."""
    key = os.environ.get("CONV_SIGNING_KEY")
    if not key:
        return None
    proc = subprocess.run(gpg(key) + ["--detach-sign"], input=b"conv", capture_output=True,
                          check=False)
    if proc.returncode != 0:
        said = proc.stderr.decode(errors="replace").strip().splitlines() or ["no reason given"]
        raise Failure(f"gpg cannot sign with CONV_SIGNING_KEY {key}: {said[-1]}")
    return key


def gpg(key):
    return gpg_of_user() + ["--batch", "--yes", "--no-tty", "--local-user", key]


def gpg_of_user():
    """gpg, run as the user who ran release/run with sudo, with that user's
    home, so that it finds the user's keys and agent and leaves nothing of
    root's in them; reading and writing only through pipes, it needs no
    right to root's files."""
    uid, gid = os.environ.get("SUDO_UID"), os.environ.get("SUDO_GID")
    if os.geteuid() != 0 or not uid or not gid or uid == "0":
        return ["gpg"]
    home = pwd.getpwuid(int(uid)).pw_dir
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "env",
            f"HOME={home}", "gpg"]


def sign(key, data, options, path):
    """Writes to path data signed by key, gpg being given options."""
    proc = subprocess.run(gpg(key) + options, input=data, capture_output=True, check=False)
    if proc.returncode != 0:
        said = proc.stderr.decode(errors="replace").strip().splitlines() or ["no reason given"]
        raise Failure(f"gpg {' '.join(options)} failed with status {proc.returncode}: "
                      f"{said[-1]}")
    write(path, proc.stdout)


def make_apt_repository(debs, key, epoch, out):
    """out/apt: the .debs in pool/main and their -dbgsym packages in
    pool/debug, debs being [.deb, -dbgsym .deb] pairs; for each suite,
    dists/SUITE indexes the first and dists/SUITE-debug the second, each
    signed by key; key's public part lies beside them as a keyring."""
    apt = os.path.join(out, "apt")
    shutil.rmtree(apt, ignore_errors=True)
    for pool, files in (("main", [deb for deb, _ in debs]), ("debug", [dbg for _, dbg in debs])):
        folder = os.path.join(apt, "pool", pool, "c", "conv")
        os.makedirs(folder)
        for path in files:
            shutil.copy(path, folder)
    for suite in SUITES:
        write_suite(apt, suite, "pool/main", "conv, the message-queue table report", key, epoch)
        write_suite(apt, suite + "-debug", "pool/debug", "conv's debug symbols", key, epoch)
    keyring = subprocess.run(gpg_of_user() + ["--batch", "--export", key], capture_output=True,
                             check=True).stdout
    write(os.path.join(apt, KEYRING), keyring)
    return apt


def write_suite(apt, suite, pool, description, key, epoch):
    """apt/dists/SUITE: main's index of the packages in pool for each
    architecture, and its Release, dated by epoch, signed by key as
    InRelease and Release.gpg."""
    dist = os.path.join(apt, "dists", suite)
    for arch in ARCHITECTURES:
        packages = output(["apt-ftparchive", "--arch", arch, "packages", pool], cwd=apt)
        index = (packages + "\n").encode()
        folder = os.path.join(dist, "main", f"binary-{arch}")
        write(os.path.join(folder, "Packages"), index)
        write(os.path.join(folder, "Packages.gz"), gz(index))
    fields = {"Origin": "conv", "Label": "conv", "Suite": suite, "Codename": suite,
              "Architectures": " ".join(ARCHITECTURES), "Components": "main",
              "Description": description,
              "Date": time.strftime("%a, %d %b %Y %H:%M:%S UTC", time.gmtime(epoch))}
    options = [f"-oAPT::FTPArchive::Release::{name}={value}" for name, value in fields.items()]
    release = output(["apt-ftparchive"] + options + ["release", "."], cwd=dist) + "\n"
    write(os.path.join(dist, "Release"), release.encode())
    sign(key, release.encode(), ["--clearsign"], os.path.join(dist, "InRelease"))
    sign(key, release.encode(), ["--armor", "--detach-sign"], os.path.join(dist, "Release.gpg"))


def gz(data):
    """gzip at the highest level, with no name and no time stamp."""
    return gzip.compress(data, compresslevel=9, mtime=0)


def write(path, data, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)
