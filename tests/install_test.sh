#!/usr/bin/env bash
# Checks that conv installs as a user gets it: cmake --install into a staging
# DESTDIR, and the .deb installed with dpkg, run from PATH with its man page
# found by man, then removed again. Needs root for dpkg; run it from CI.
#
# usage: tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr/local >/dev/null
[ -x "$stage/usr/local/bin/conv" ] || fail "cmake --install put no bin/conv"
[ -f "$stage/usr/local/share/man/man1/conv.1" ] || fail "cmake --install put no man page"
[ -f "$stage/usr/local/share/conv/gdb/conv.py" ] || fail "cmake --install put no GDB extension"
echo "install_test: cmake --install: ok"

(cd "$build" && cpack >/dev/null)
deb=$(ls "$build"/conv_*.deb)
tar tzf "$build"/conv-*.tar.gz | grep -q '/bin/conv$' || fail "the tarball has no bin/conv"
dpkg -i "$deb" >/dev/null
installed=$(command -v conv) || fail "conv is not on PATH after dpkg -i"
(cd "$stage" && conv "$top/examples/sample.dump") | cmp - "$top/examples/sample.out" ||
    fail "$installed prints another report of the sample"
page=$(man -w conv) || fail "man -w does not find conv's page"
shown=$(gdb-multiarch -batch -nx -ex "source /usr/share/conv/gdb/conv.py" -ex "show conv-program")
[ "$shown" = 'The conv program is "/usr/bin/conv".' ] ||
    fail "the installed GDB command runs another conv: $shown"
dpkg -r conv >/dev/null
! command -v conv >/dev/null || fail "conv is still on PATH after dpkg -r"
echo "install_test: $(basename "$deb"): installed $installed and $page, ran, removed: ok"
