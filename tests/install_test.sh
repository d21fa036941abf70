#!/usr/bin/env bash
# Checks that conv installs as a user gets it: cmake --install into a staging
# DESTDIR; the release's archives hold what they must; and the amd64 .deb,
# installed with dpkg, runs from PATH with its man page and GDB command in
# place, then is removed again. Needs root for dpkg; run it from CI.
#
# usage: tests/install_test.sh BUILD_DIR RELEASE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
release=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR=$stage/destdir cmake --install "$build" --prefix /usr/local >/dev/null
for file in bin/conv share/man/man1/conv.1 share/conv/gdb/conv.py; do
    [ -f "$stage/destdir/usr/local/$file" ] || fail "cmake --install put no $file"
done
echo "install_test: cmake --install: ok"

version=$(sed -n 's/^project(conv VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
for arch in x86_64 i686 aarch64 armhf; do
    name=conv-$version-linux-$arch
    listing=$(tar tzf "$release/$name.tar.gz")
    for file in bin/conv share/man/man1/conv.1 share/conv/gdb/conv.py README.md LICENSE; do
        grep -qx "$name/$file" <<<"$listing" || fail "$name.tar.gz has no $name/$file"
    done
    ! grep -v "^$name/" <<<"$listing" || fail "$name.tar.gz has files outside $name/"
done
tar xzf "$release/conv-$version-linux-x86_64.tar.gz" -C "$stage"
(cd "$stage" && "conv-$version-linux-x86_64/bin/conv" "$top/examples/sample.dump") |
    cmp - "$top/examples/sample.out" || fail "the x86_64 tarball's conv prints another report"
echo "install_test: tarballs: ok"

zip=conv-$version-windows-x86_64
unzip -q "$release/$zip.zip" -d "$stage"
for file in conv.exe README.txt LICENSE.txt conv.txt; do
    [ -f "$stage/$zip/$file" ] || fail "$zip.zip has no $zip/$file"
done
for file in README.txt LICENSE.txt conv.txt; do
    [ "$(grep -c $'\r$' "$stage/$zip/$file")" = "$(wc -l <"$stage/$zip/$file")" ] ||
        fail "$zip/$file has a line without CR LF"
done
echo "install_test: $zip.zip: ok"

deb=$release/conv_${version}_amd64.deb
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
