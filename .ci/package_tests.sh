#!/usr/bin/env bash
# Builds the source package of RELEASE in WORK with dpkg-source -x and
# dpkg-buildpackage, whose build runs the whole suite, which must pass; then
# runs the autopkgtests of RELEASE's DEB with autopkgtest's null backend,
# here, and shows their summary. CI runs it as root in a clean Debian system
# that tests/in_debian.sh makes, with the packages of packages.txt's line
# package-checks:.
#
# usage: .ci/package_tests.sh RELEASE DEB VERSION WORK
# RELEASE is a folder of the release, which holds DEB and conv_VERSION.dsc;
# WORK is a new folder.
set -euo pipefail
release=$1 deb=$2 version=$3 work=$4
mkdir "$work"
(
    cd "$work"
    dpkg-source -x "$release/conv_$version.dsc" source >/dev/null
    cd source
    DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc >../build.log 2>&1 ||
        { tail -40 ../build.log; exit 1; }
    grep -q "^100% tests passed" ../build.log
)
echo "dpkg-source -x, dpkg-buildpackage: built, and passed its tests"
log=$work/autopkgtest.log
autopkgtest -B "$release/$deb" "$release/conv_$version.dsc" -- null >"$log" 2>&1 ||
    { tail -40 "$log"; exit 1; }
awk '/@ summary$/ { on = 1; next } /^autopkgtest \[/ { on = 0 } on' "$log"
