"""The clean system of each other Debian release that the APT repository
serves, which tests/in_debian.sh makes and keeps in CONV_CHROOTS, one
command at a time: the .debs pass the suite in each."""
import contextlib
import os
import re
import shutil
import threading

from common import CHROOTS, Failure, TOP, folder_lock
from facts import SUITES

# One command at a time in each release's clean system, of this run's
# threads; folder_lock keeps out other runs.
CHROOT_LOCKS = {suite: threading.Lock() for suite in SUITES}


@contextlib.contextmanager
def chroot_lock(suite):
    """The clean system of suite, for this thread alone of every release/run
    on the machine."""
    with CHROOT_LOCKS[suite], folder_lock(
            os.path.join(CHROOTS, suite + ".lock"),
            f"another release/run, which uses the clean {suite} system in "
            f"{os.path.join(CHROOTS, suite)}"):
        yield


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
    need; the DAP tests' client, which npm cannot install there, left out."""
    os.makedirs(CHROOTS, exist_ok=True)
    return [os.path.join(TOP, "tests", "in_debian.sh"), "--packages", packages("release-test"),
            "--without", packages("dap-client"), suite, os.path.join(CHROOTS, suite)]


def packages(use):
    """The packages of packages.txt's line for use."""
    with open(os.path.join(TOP, "packages.txt"), encoding="utf-8") as f:
        found = re.search(rf"^{use}: *(.*)$", f.read(), re.M)
    if not found:
        raise Failure(f"packages.txt has no {use}: line")
    return found.group(1)
