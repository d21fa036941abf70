"""The APT repository that release/run writes, and the Debian releases that
it serves: a suite for each, with the same .debs in each, and a SUITE-debug
suite beside it for the -dbgsym packages, as Debian serves its own."""
import os
import pwd
import shutil
import subprocess
import time

from common import Failure, gz, output, write
from facts import SUITES

ARCHITECTURES = ["amd64", "arm64", "armhf"]
KEYRING = "conv-archive-keyring.gpg"


def check_distribution():
    """The changelog's first entry names one of the suites."""
    distribution = output(["dpkg-parsechangelog", "-S", "Distribution"])
    if distribution not in SUITES:
        raise Failure(f"debian/changelog's first entry is for {distribution}, a suite that "
                      f"the APT repository does not serve; it serves {', '.join(SUITES)}")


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


