#!/usr/bin/env python3
"""The facts that release/, .ci/run and the tests share, each found here
alone: the project's version, the Debian releases whose suites the APT
repository serves, and this machine's Debian mirror.

usage: release/facts.py version | set-version VERSION | suites | mirror

version prints the version of CMakeLists.txt's project(), set-version
writes a new one there, suites prints the suites' code names on one line,
and mirror the first mirror of this machine's APT sources, else Debian's
own.
"""
import glob
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Built on Debian 12, the .debs need only its C library or a later one, so
# one build serves every suite. A new Debian release is a new name here.
SUITES = ["bookworm", "trixie"]
PROJECT = os.path.join(TOP, "CMakeLists.txt")
PROJECT_VERSION = re.compile(r"^(project\(conv VERSION )([0-9.]+)", re.M)
DEBIAN_MIRROR = "http://deb.debian.org/debian"


def version():
    """The project's version, or None where CMakeLists.txt gives none."""
    with open(PROJECT, encoding="utf-8") as f:
        found = PROJECT_VERSION.search(f.read())
    return found.group(2) if found else None


def set_version(new):
    with open(PROJECT, encoding="utf-8") as f:
        text, count = PROJECT_VERSION.subn(lambda m: m.group(1) + new, f.read(), count=1)
    if count != 1:
        return False
    with open(PROJECT, "w", encoding="utf-8") as f:
        f.write(text)
    return True


def mirror():
    """The first URI of the first URIs line of this machine's deb822 APT
    sources, where debootstrap finds the packages this machine has."""
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                found = re.search(r"^URIs: *([^ \n]*)", f.read(), re.M)
        except OSError:
            continue
        if found and found.group(1):
            return found.group(1)
    return DEBIAN_MIRROR


def main(argv):
    if argv[1:] == ["version"] and version():
        print(version())
    elif argv[1:] == ["version"]:
        sys.exit(f"facts: no project version in {PROJECT}")
    elif len(argv) == 3 and argv[1] == "set-version":
        if not set_version(argv[2]):
            sys.exit(f"facts: no project version in {PROJECT}")
    elif argv[1:] == ["suites"]:
        print(" ".join(SUITES))
    elif argv[1:] == ["mirror"]:
        print(mirror())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
