#!/usr/bin/env bash
# Checks that conv installs as a user gets it: cmake --install into a staging
# DESTDIR, with a manual that names the prefix's paths; the release's
# archives hold what they must, with the sample dump and texts right where
# they are read, and a tarball unpacked into a prefix adds only bin/ and
# share/; the README's installs into /usr/local, with sudo from a user's
# build, which stays the user's, and from a tarball, each taken out again by
# the README's line; the GDB extension of each, the commands conv and conv-queue, runs
# from where it lies and leaves no bytecode there; the amd64 .deb, installed
# with apt as the README says, runs from PATH with its man page, and every
# GDB that starts without options has its commands, and no new name in its
# __main__ (a GDB without Python says nothing); removed, it leaves GDB
# silent, and purged, nothing behind. Needs root for apt; run it from CI.
#
# usage: tests/install_test.sh BUILD_DIR RELEASE_DIR
# BUILD_DIR is a native build that holds the GDB tests' target program.
set -euo pipefail
build=$(cd "$1" && pwd)
release=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

# A GDB as a user starts it: a home folder of no init file.
user_gdb() { (cd "$stage" && HOME=$stage/home "$@" 2>"$stage/gdb.err"); }
mkdir "$stage/home"
target=$build/tests/target/target.elf
[ -f "$target" ] || fail "no $target: build $build where arm-none-eabi-gcc is"
python3 "$top/tests/mkdump.py" "$top/tests/target/queues.txt" "$stage/queues.dump"
truncate -s 1792 "$stage/queues.dump"
"$build/sw/tools/conv/conv" "$stage/queues.dump" >"$stage/queues.out"
# The GDB command of one install, in GDB started as ARGS...: conv on the
# target's image reports its table as conv reports a dump of it, and
# conv-queue shows queue 3 of the wait area (tests/mkwaits.py) with its 8
# threads and 16 messages; GDB, run as root, leaves no bytecode in FOLDER.
# usage: check_commands WHAT FOLDER GDB ARGS...
check_commands() {
    local what=$1 folder=$2
    shift 2
    user_gdb "$@" -batch -ex conv "$target" | cmp - "$stage/queues.out" ||
        fail "$what: GDB's conv prints another report of the target's table"
    [ ! -s "$stage/gdb.err" ] || fail "$what: GDB with conv says: $(cat "$stage/gdb.err")"
    user_gdb "$@" -batch -ex "conv-queue 3 0xa0000000" "$target" >"$stage/queue.out"
    [ ! -s "$stage/gdb.err" ] || fail "$what: GDB's conv-queue says: $(cat "$stage/gdb.err")"
    [ "$(head -n 1 "$stage/queue.out" | cut -c 1-9)" = "Queue: 3 " ] &&
        [ "$(grep -c ' pid: ' "$stage/queue.out")" = 8 ] &&
        [ "$(grep -c '^    buffer\[' "$stage/queue.out")" = 16 ] ||
        fail "$what: conv-queue 3 shows $(cat "$stage/queue.out")"
    [ -z "$(find "$folder" -name __pycache__)" ] || fail "$what: GDB left bytecode in $folder"
}

DESTDIR=$stage/destdir cmake --install "$build" --prefix /opt/x >/dev/null
# The GDB extension's files, as git tracks them under share/conv/gdb.
extension=$(git -C "$top" ls-files sw/tools/conv/gdb | sed 's#^sw/tools/conv/gdb/#share/conv/gdb/#')
for file in bin/conv share/man/man1/conv.1 $extension share/doc/conv/examples/sample.dump; do
    [ -f "$stage/destdir/opt/x/$file" ] || fail "cmake --install put no $file"
done
check_commands "cmake --install" "$stage/destdir/opt/x" \
    gdb-multiarch -nx -ex "source $stage/destdir/opt/x/share/conv/gdb/conv.py"
manual=$stage/destdir/opt/x/share/man/man1/conv.1
grep -q "^source /opt/x/share/conv/gdb/conv.py$" "$manual" ||
    fail "the manual installed under /opt/x does not name /opt/x/share/conv/gdb/conv.py"
! grep -n "/usr/local\|gdbinit\.d" "$manual" || fail "the manual under /opt/x names another install's files"
echo "install_test: cmake --install --prefix /opt/x: ok"

version=$("$top/release/facts.py" version)

# The README's installs into /usr/local, as written, by root with sudo: of
# the build of "Try it" in a tree of a user's own, after which the tree is
# still the user's, and of the x86_64 tarball; each then removed by the
# README's line, which leaves nothing but the empty folders of a prefix's
# own layout, such as share/doc, where there were none.
readme() { "$top/tests/readme_commands.py" "$1"; }
# in_prefix WHAT: the conv under /usr/local runs, with its GDB command; then
# the README removes it.
in_prefix() {
    /usr/local/bin/conv "$top/examples/sample.dump" | cmp - "$top/examples/sample.out" ||
        fail "$1: /usr/local/bin/conv prints another report"
    check_commands "$1" /usr/local/share/conv \
        gdb-multiarch -nx -ex "source /usr/local/share/conv/gdb/conv.py"
    bash -c "$(readme uninstall)" || fail "$1: the README's removal failed"
    local path
    for path in $(find /usr/local | sort | comm -13 <(echo "$usr_local") -); do
        [ -d "$path" ] && [ -z "$(ls -A "$path")" ] || fail "$1: the README's removal leaves $path"
    done
}
[ ! -e /usr/local/bin/conv ] && [ ! -e /usr/local/share/conv ] ||
    fail "/usr/local holds a conv already: the README's installs there are not tried over it"
usr_local=$(find /usr/local | sort)
# A failure half way through takes out what the README's install put there.
trap 'bash -c "$(readme uninstall)" 2>/dev/null; rm -rf "$stage"' EXIT
chmod 755 "$stage"
git clone -q "$top" "$stage/tree"
chown -R nobody: "$stage/tree"
(cd "$stage/tree" && runuser -u nobody -- bash -c "$(readme sample)") >"$stage/build.log" 2>&1 ||
    { cat "$stage/build.log"; fail "the README's build as a user failed"; }
(cd "$stage/tree" && bash -c "$(readme install-source)") >/dev/null ||
    fail "the README's install from the source failed"
roots=$(find "$stage/tree" -user root ! -path "$stage/tree/build/install_manifest.txt")
[ -z "$roots" ] || fail "sudo cmake --install left root's files in the user's tree:" $roots
runuser -u nobody -- rm -r "$stage/tree/build" || fail "the user cannot remove the build tree"
in_prefix "the install from the source"
(cd "$release" && bash -c "$(readme tarball-prefix)") || fail "the README's tarball into /usr/local failed"
in_prefix "the tarball unpacked into /usr/local"
trap 'rm -rf "$stage"' EXIT
echo "install_test: the README's installs into /usr/local, and their removal: ok"

for arch in x86_64 i686 aarch64 armhf; do
    name=conv-$version-linux-$arch
    listing=$(tar tzf "$release/$name.tar.gz")
    for file in bin/conv share/man/man1/conv.1 $extension share/doc/conv/README.md \
        share/doc/conv/LICENSE share/doc/conv/examples/sample.dump; do
        grep -qx "$name/$file" <<<"$listing" || fail "$name.tar.gz has no $name/$file"
    done
    ! grep -v "^$name/" <<<"$listing" || fail "$name.tar.gz has files outside $name/"
done
tar xzf "$release/conv-$version-linux-x86_64.tar.gz" -C "$stage"
check_commands "the x86_64 tarball" "$stage/conv-$version-linux-x86_64" \
    gdb-multiarch -nx -ex "source $stage/conv-$version-linux-x86_64/share/conv/gdb/conv.py"
(cd "$stage/conv-$version-linux-x86_64" && bin/conv share/doc/conv/examples/sample.dump) |
    cmp - "$top/examples/sample.out" || fail "the x86_64 tarball's conv prints another report"
manual=$stage/conv-$version-linux-x86_64/share/man/man1/conv.1
grep -q "^source DIR/share/conv/gdb/conv.py$" "$manual" ||
    fail "the tarball's manual does not name its extension from the folder it lies in"
grep -q '^\$ DIR/bin/conv DIR/share/doc/conv/examples/sample\.dump$' "$manual" ||
    fail "the tarball's manual does not run its conv as DIR/bin/conv"
! grep -n "/usr/\|gdbinit\.d" "$manual" || fail "the tarball's manual names another install's files"
mkdir "$stage/prefix"
tar xzf "$release/conv-$version-linux-x86_64.tar.gz" -C "$stage/prefix" --strip-components=1
[ "$(ls -A "$stage/prefix" | tr '\n' ' ')" = "bin share " ] ||
    fail "the tarball unpacked into a prefix adds $(ls -A "$stage/prefix")"
echo "install_test: tarballs: ok"

zip=conv-$version-windows-x86_64
unzip -q "$release/$zip.zip" -d "$stage"
zip_extension=$(git -C "$top" ls-files sw/tools/conv/gdb | sed 's#^sw/tools/conv/gdb/##')
for file in conv.exe $zip_extension sample.dump README.txt LICENSE.txt conv.txt; do
    [ -f "$stage/$zip/$file" ] || fail "$zip.zip has no $zip/$file"
done
# Its extension, with a conv of this machine in place of conv.exe.
check_commands "$zip.zip" "$stage/$zip" gdb-multiarch -nx -ex "source $stage/$zip/conv.py" \
    -ex "set conv-program $build/sw/tools/conv/conv"
cmp "$stage/$zip/sample.dump" "$top/examples/sample.dump" || fail "$zip/sample.dump is not the sample"
# The zip's texts are read on Windows: they name nothing that is not in the
# zip, no Linux path and no shell prompt, hold no Markdown, and are ASCII
# with CR LF line ends, which every Windows editor shows right.
for file in README.txt conv.txt; do
    ! grep -n -e '\.deb' -e '\.tar\.gz' -e '~/\.gdbinit' -e '/etc/gdb' -e '/usr/' -e '/dev/' \
        -e '\$ ' -e '```' -e '\bod\b' -e 'LC_ALL' -e 'prefix/' -e 'gdb(1)' "$stage/$zip/$file" ||
        fail "$zip/$file is not for Windows"
    grep -q 'conv\.exe /?' "$stage/$zip/$file" || fail "$zip/$file does not tell what /? does"
    grep -q "source C:/" "$stage/$zip/$file" || fail "$zip/$file does not tell how to load conv.py"
    grep -q "sample.dump" "$stage/$zip/$file" || fail "$zip/$file does not name the sample"
done
grep -q "%ERRORLEVEL%" "$stage/$zip/README.txt" || fail "$zip/README.txt does not tell %ERRORLEVEL%"
grep -q '^  \.\\conv\.exe sample\.dump'$'\r''$' "$stage/$zip/README.txt" ||
    fail "$zip/README.txt does not run conv.exe in PowerShell as .\\conv.exe"
modes=$(cd "$stage/$zip" && stat -c '%n %a' conv.exe $zip_extension sample.dump README.txt \
    LICENSE.txt conv.txt)
[ "$modes" = "$(echo 'conv.exe 755'; printf '%s 644\n' $zip_extension sample.dump README.txt \
    LICENSE.txt conv.txt)" ] || fail "$zip.zip unpacks with the modes $modes"
for file in README.txt LICENSE.txt conv.txt; do
    [ "$(grep -c $'\r$' "$stage/$zip/$file")" = "$(wc -l <"$stage/$zip/$file")" ] ||
        fail "$zip/$file has a line without CR LF"
    ! LC_ALL=C grep -n '[^[:print:][:space:]]' "$stage/$zip/$file" || fail "$zip/$file is not ASCII"
done
echo "install_test: $zip.zip: ok"

deb=conv_${version}_$(dpkg --print-architecture).deb
(cd "$release" && apt install -q -y "./$deb") >"$stage/apt.log" 2>&1 ||
    { cat "$stage/apt.log"; fail "apt install ./$deb failed"; }
installed=$(command -v conv) || fail "conv is not on PATH after apt install"
(cd "$stage" && conv "$top/examples/sample.dump") | cmp - "$top/examples/sample.out" ||
    fail "$installed prints another report of the sample"
page=$(man -w conv) || fail "man -w does not find conv's page"
zcat "$page" | grep -q "/usr/share/conv/gdb/conv\.py" ||
    fail "the package's manual does not name /usr/share/conv/gdb/conv.py"
! zcat "$page" | grep -n "^source \|^(gdb) source " ||
    fail "the package's manual tells to load the command that the package loads"
zcat "$page" | grep -q "^The Debian package conv loads it" ||
    fail "the package's manual does not tell of its loader"
conv /usr/share/doc/conv/examples/sample.dump | cmp - "$top/examples/sample.out" ||
    fail "the package's sample dump gives another report"
dpkg-query -W -f='${Conffiles}' conv | grep -q ' /etc/gdb/gdbinit.d/conv.py ' ||
    fail "/etc/gdb/gdbinit.d/conv.py is no conffile"
# Every GDB that starts without options has the commands, from the package.
check_commands "$deb" /usr/share/conv gdb-multiarch
main_names='python print(sorted(vars(__import__("__main__"))))'
[ "$(user_gdb gdb-multiarch -batch -ex "$main_names")" = \
    "$(user_gdb gdb-multiarch -nx -batch -ex "$main_names")" ] ||
    fail "the package's loader leaves names in GDB's __main__"
shown=$(user_gdb gdb-multiarch -batch -ex "show conv-program")
[ "$shown" = 'The conv program is "/usr/bin/conv".' ] ||
    fail "the installed GDB command runs another conv: $shown"
# GDB without Python skips the command's file in its start-up folder.
(cd "$stage" && apt-get -q download gdb-minimal >/dev/null 2>&1) || fail "no gdb-minimal"
dpkg-deb -x "$stage"/gdb-minimal_*.deb "$stage/minimal"
user_gdb "$stage/minimal/usr/bin/gdb" -batch -ex 'echo started\n' | grep -qx started ||
    fail "a GDB without Python does not start"
[ ! -s "$stage/gdb.err" ] || fail "a GDB without Python says: $(cat "$stage/gdb.err")"
echo "install_test: $deb: installed $installed and $page, ran, in GDB: ok"

# Removed, the package keeps its conffile, which must then load nothing.
files=$(dpkg -L conv)
apt remove -q -y conv >/dev/null 2>&1 || fail "apt remove failed"
! command -v conv >/dev/null || fail "conv is still on PATH after apt remove"
[ -f /etc/gdb/gdbinit.d/conv.py ] || fail "apt remove took the conffile"
user_gdb gdb-multiarch -batch -ex 'echo started\n' | grep -qx started ||
    fail "GDB does not start after apt remove"
[ ! -s "$stage/gdb.err" ] || fail "GDB after apt remove says: $(cat "$stage/gdb.err")"
apt purge -q -y conv >/dev/null 2>&1 || fail "apt purge failed"
# What stays of the package's folders holds, or belongs to, another package.
while read -r path; do
    [ -e "$path" ] || continue
    [ -d "$path" ] && { [ -n "$(ls -A "$path")" ] || dpkg -S "$path" >/dev/null 2>&1; } ||
        fail "apt purge left $path"
done <<<"$files"
[ ! -e /usr/share/conv ] || fail "apt purge left $(find /usr/share/conv)"
echo "install_test: $deb: removed, then purged, leaving nothing: ok"
