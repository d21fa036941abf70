#!/usr/bin/env bash
# Checks the APT repository as a user meets it, in a clean Debian 12 made by
# debootstrap: the README's lines add the repository and install conv, which
# runs; the next release published at the same address comes with the
# README's upgrade; and apt refuses the repository once another key has
# signed it.
# Needs root, for debootstrap and chroot; run it from CI.
#
# usage: tests/apt_repository_test.sh MIRROR URL SITE RELEASE NEXT WORK
# URL serves the folder SITE, where SITE/conv/apt is the repository that
# the README names as https://HOST/conv/apt; RELEASE and NEXT are two
# releases' apt folders, NEXT of a later version; WORK is a new folder for
# the chroot and the other key.
set -euo pipefail
mirror=$1 url=$2 site=$3 release=$4 next=$5 work=$6
top=$(cd "$(dirname "$0")/.." && pwd)
root=$work/root

fail() { echo "apt_repository_test: $*" >&2; exit 1; }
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

mkdir -p "$work"
logged debootstrap debootstrap --variant=minbase bookworm "$root" "$mirror" ||
    fail "debootstrap failed"
# What a user does by hand: answer yes to apt, and run sudo, which root
# does not need.
printf 'APT::Get::Assume-Yes "true";\n' >"$root/etc/apt/apt.conf.d/90yes"
printf '#!/bin/sh\nexec "$@"\n' >"$root/usr/local/bin/sudo"
chmod 755 "$root/usr/local/bin/sudo"

lines=$(sed -n '/^### With apt, kept up to date$/,/^#/p' "$top/README.md" | sed -n 's/^    //p')
[ -n "$lines" ] || fail "README.md has no commands under \"### With apt, kept up to date\""
publish "$release"
logged setup in_root bash -e -c "${lines//https:\/\/HOST/$url}" || fail "the README's lines failed"
cp "$top/examples/sample.dump" "$root/tmp/sample.dump"
in_root conv /tmp/sample.dump | cmp - "$top/examples/sample.out" ||
    fail "the conv from the repository prints another report of the sample"
installed=$(in_root dpkg-query -W -f='${Version}' conv)
echo "apt_repository_test: the README's lines installed conv $installed, which runs: ok"

publish "$next"
upgrade=$(sed -n 's/.*`\(sudo apt update && sudo apt upgrade\)`.*/\1/p' "$top/README.md")
[ -n "$upgrade" ] || fail "README.md does not tell how to upgrade"
logged upgrade in_root bash -e -c "$upgrade" || fail "$upgrade failed"
upgraded=$(in_root dpkg-query -W -f='${Version}' conv)
dpkg --compare-versions "$upgraded" gt "$installed" ||
    fail "$upgrade left conv at $upgraded"
echo "apt_repository_test: $upgrade brought conv $upgraded: ok"

# The same repository signed by another key than the one the user added.
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key "another <another@localhost>" ed25519 sign never
cp -r "$next" "$work/other"
(
    cd "$work/other/dists/bookworm"
    gpg --batch --yes --clearsign -o InRelease Release
    gpg --batch --yes --armor --detach-sign -o Release.gpg Release
)
publish "$work/other"
# With the lists it fetched before, apt would keep them and only warn.
in_root find /var/lib/apt/lists -name "${url#http://}*" -delete
if in_root apt-get update >"$work/refused.log" 2>&1; then
    cat "$work/refused.log"
    fail "apt-get update took the repository signed by another key"
fi
grep -q "NO_PUBKEY" "$work/refused.log" || { cat "$work/refused.log"; fail "apt refused it, but not for its key"; }
echo "apt_repository_test: a repository signed by another key, refused: ok"
