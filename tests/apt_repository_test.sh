#!/usr/bin/env bash
# Checks the APT repository as a user meets it, in a clean system of one
# Debian release made by debootstrap: the README's lines add the repository
# and install conv, which runs, and whose GDB command loads in GDB without a
# word; its commands conv and conv-queue run on the GDB tests' target
# program, leaving no bytecode; the README's debug line brings conv-dbgsym,
# from which GDB reads /usr/bin/conv's symbols; the next release published
# at the same address comes with the README's upgrade; and apt refuses the
# repository once another key has signed it.
# Needs root, for debootstrap and chroot; run it from CI.
#
# usage: tests/apt_repository_test.sh SUITE MIRROR URL SITE RELEASE NEXT WORK BUILD
# SUITE is a Debian release that release/facts.py suites names; URL serves the folder
# SITE, where SITE/conv/apt is the repository that the README names as
# https://HOST/conv/apt; RELEASE and NEXT are two releases' apt folders,
# NEXT of a later version; WORK is a new folder for the chroot and the
# other key; BUILD is a native build that holds the GDB tests' target
# program.
set -euo pipefail
suite=$1 mirror=$2 url=$3 site=$4 release=$5 next=$6 work=$7 build=$8
top=$(cd "$(dirname "$0")/.." && pwd)
root=$work/root

fail() { echo "apt_repository_test: $suite: $*" >&2; exit 1; }
ok() { echo "apt_repository_test: $suite: $*: ok"; }
publish() { rm -rf "$site/conv/apt"; cp -r "$1" "$site/conv/apt"; }
# A command in the chroot, with an environment of its own.
in_root() {
    chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
logged() {
    local log=$work/$1.log
    shift
    "$@" >"$log" 2>&1 || { tail -40 "$log"; return 1; }
}
# The README's commands that the mark <!-- ci: $1 --> comes before, with
# the placeholder address replaced by URL.
readme_lines() {
    local lines
    lines=$("$top/tests/readme_commands.py" "$1") || fail "README.md: no commands marked $1"
    printf '%s\n' "${lines//https:\/\/HOST/$url}"
}
# The repository's suite that apt takes package $1 from.
taken_from() { in_root apt-cache policy "$1" | sed -n 's#.*/conv/apt \([^ ]*\) .*#\1#p' | head -n 1; }
version_of() { in_root dpkg-query -W -f='${Version}' "$1"; }

mkdir -p "$work"
logged debootstrap debootstrap --variant=minbase "$suite" "$root" "$mirror" ||
    fail "debootstrap failed"
# What a user does by hand: answer yes to apt, and run sudo, which root
# does not need.
printf 'APT::Get::Assume-Yes "true";\n' >"$root/etc/apt/apt.conf.d/90yes"
printf '#!/bin/sh\nexec "$@"\n' >"$root/usr/local/bin/sudo"
chmod 755 "$root/usr/local/bin/sudo"

lines=$(readme_lines apt)
debug_lines=$(readme_lines apt-debug)
publish "$release"
logged setup in_root bash -e -c "$lines" || fail "the README's lines failed"
[ "$(taken_from conv)" = "$suite/main" ] || fail "apt takes conv from $(taken_from conv), not $suite/main"
cp "$top/examples/sample.dump" "$root/tmp/sample.dump"
in_root conv /tmp/sample.dump | cmp - "$top/examples/sample.out" ||
    fail "the conv from the repository prints another report of the sample"
installed=$(version_of conv)
ok "the README's lines installed conv $installed from $suite/main, which runs"

logged gdb in_root apt install gdb || fail "apt install gdb failed"
shown=$(in_root gdb -batch -ex "show conv-program" 2>"$work/gdb.err")
[ "$shown" = 'The conv program is "/usr/bin/conv".' ] || fail "GDB's conv command: $shown"
[ ! -s "$work/gdb.err" ] || fail "GDB with conv says: $(cat "$work/gdb.err")"
sources=$(in_root gdb -batch -ex "info sources" /usr/bin/conv 2>&1 || true)
grep -q "^No symbol table is loaded" <<<"$sources" ||
    fail "GDB finds symbols of /usr/bin/conv before conv-dbgsym is installed: $sources"
ok "GDB loads the conv command, saying nothing"

# The commands on the target's image, in the GDB that reads big-endian ARM:
# conv reports the table as conv reports a dump of it, and conv-queue shows
# queue 3 of the wait area (tests/mkwaits.py) with its 8 threads and 16
# messages.
logged gdb-multiarch in_root apt install gdb-multiarch || fail "apt install gdb-multiarch failed"
cp "$build/tests/target/target.elf" "$root/tmp/target.elf"
python3 "$top/tests/mkdump.py" "$top/tests/target/queues.txt" "$root/tmp/queues.dump"
in_root gdb-multiarch -batch -ex conv /tmp/target.elf 2>"$work/gdb.err" |
    cmp - <(in_root conv /tmp/queues.dump) || fail "GDB's conv prints another report"
[ ! -s "$work/gdb.err" ] || fail "GDB's conv says: $(cat "$work/gdb.err")"
queue=$(in_root gdb-multiarch -batch -ex "conv-queue 3 0xa0000000" /tmp/target.elf 2>"$work/gdb.err")
[ ! -s "$work/gdb.err" ] || fail "GDB's conv-queue says: $(cat "$work/gdb.err")"
[ "${queue:0:9}" = "Queue: 3 " ] && [ "$(grep -c ' pid: ' <<<"$queue")" = 8 ] &&
    [ "$(grep -c '^    buffer\[' <<<"$queue")" = 16 ] || fail "conv-queue 3 shows: $queue"
[ -z "$(find "$root/usr/share/conv" -name __pycache__)" ] ||
    fail "GDB, run as root, left bytecode in /usr/share/conv"
ok "GDB's conv and conv-queue run from the package"

logged debug in_root bash -e -c "$debug_lines" || fail "the README's debug lines failed"
[ "$(taken_from conv-dbgsym)" = "$suite-debug/main" ] ||
    fail "apt takes conv-dbgsym from $(taken_from conv-dbgsym), not $suite-debug/main"
sources=$(in_root gdb -batch -ex "info sources" /usr/bin/conv 2>&1)
symbols=$(sed -n 's#^\(/usr/lib/debug/\.build-id/.*\.debug\):$#\1#p' <<<"$sources")
[ -n "$symbols" ] && grep -q "sw/tools/conv/conv\.cpp" <<<"$sources" ||
    fail "GDB reads no symbols of /usr/bin/conv from conv-dbgsym: $sources"
[ "$(in_root dpkg -S "$symbols" | cut -d: -f1)" = conv-dbgsym ] ||
    fail "$symbols is not conv-dbgsym's"
ok "GDB reads /usr/bin/conv's symbols from conv-dbgsym's $symbols"

publish "$next"
upgrade=$(sed -n 's/.*`\(sudo apt update && sudo apt upgrade\)`.*/\1/p' "$top/README.md")
[ -n "$upgrade" ] || fail "README.md does not tell how to upgrade"
logged upgrade in_root bash -e -c "$upgrade" || fail "$upgrade failed"
upgraded=$(version_of conv)
dpkg --compare-versions "$upgraded" gt "$installed" || fail "$upgrade left conv at $upgraded"
[ "$(version_of conv-dbgsym)" = "$upgraded" ] ||
    fail "$upgrade left conv-dbgsym at $(version_of conv-dbgsym), conv at $upgraded"
ok "$upgrade brought conv and conv-dbgsym $upgraded"

# The same repository signed by another key than the one the user added.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "another <another@localhost>" ed25519 sign never
cp -r "$next" "$work/other"
for dist in "$work/other/dists"/*/; do
    gpg --batch --yes --clearsign -o "$dist/InRelease" "$dist/Release"
    gpg --batch --yes --armor --detach-sign -o "$dist/Release.gpg" "$dist/Release"
done
publish "$work/other"
# With the lists it fetched before, apt would keep them and only warn; apt
# names them by their address, each / made _.
lists=${url#http://}
in_root find /var/lib/apt/lists -name "${lists//\//_}*" -delete
if in_root apt-get update >"$work/refused.log" 2>&1; then
    cat "$work/refused.log"
    fail "apt-get update took the repository signed by another key"
fi
for dist in "$suite" "$suite-debug"; do
    grep -qF "E: The repository '$url/conv/apt $dist InRelease' is not signed." "$work/refused.log" ||
        { cat "$work/refused.log"; fail "apt did not refuse $dist"; }
done
# Debian 12's apt checks signatures with gpgv, Debian 13's with sqv.
grep -Eq "NO_PUBKEY|Missing key" "$work/refused.log" ||
    { cat "$work/refused.log"; fail "apt refused it, but not for its key"; }
ok "a repository signed by another key, refused"
