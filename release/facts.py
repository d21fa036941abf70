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
APT_SOURCES = "/etc/apt/sources.list.d/*.sources"
DEB822_URI = re.compile(r"^URIs: *([^ \n]*)", re.M)
ONE_LINE_SOURCES = "/etc/apt/sources.list"
ONE_LINE_URI = re.compile(r"^deb (?:\[[^]\n]*\] )?([^ \n]*)", re.M)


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
    """The mirror of this machine's APT sources, where debootstrap finds the
    packages that this machine has: the first URI of its deb822 sources or,
    failing those, of the one-line sources.list that a system made by
    debootstrap has."""
    sources = [(path, DEB822_URI) for path in sorted(glob.glob(APT_SOURCES))]
    for path, pattern in sources + [(ONE_LINE_SOURCES, ONE_LINE_URI)]:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                found = pattern.search(f.read())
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
