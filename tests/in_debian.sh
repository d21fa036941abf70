#!/usr/bin/env bash
# Runs a command in a clean minbase system of a Debian release, made with
# debootstrap from this machine's own mirror and given only the packages
# that packages.txt lists for the tests, with FOLDER (this tree by default)
# at its own path inside. Whatever happens, what it mounted is unmounted.
#
# usage: tests/in_debian.sh [--tree FOLDER] [--packages LIST] [--without LIST]
#                           SUITE ROOT COMMAND...
#
# ROOT is made on the first call and kept for the next; one call at a time
# uses a ROOT. --packages adds the Debian packages of LIST, separated by
# spaces, to those of the tests; --without leaves out those of its LIST.
# The command runs as root in FOLDER, with the caller's CI and LC_ALL, and
# with TERM; with npm's npm_config_cache and npm_config_offline where they
# are set, so that npm can take its packages from a cache in FOLDER where
# the system has no network; and with ctest's CTEST_PARALLEL_LEVEL where it
# is set.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=$here
extra= without=
while [ $# -ge 2 ]; do
    case $1 in
    --tree) tree=$(cd "$2" && pwd) ;;
    --packages) extra=$2 ;;
    --without) without=$2 ;;
    *) break ;;
    esac
    shift 2
done
[ $# -ge 3 ] || {
    echo "usage: tests/in_debian.sh [--tree FOLDER] [--packages LIST] [--without LIST]" \
        "SUITE ROOT COMMAND..." >&2
    exit 2
}
suite=$1 root=$2
shift 2

mirror=$("$here/release/facts.py" mirror)
packages=
for package in $(sed -n 's/^test: *//p' "$here/packages.txt") $extra; do
    [[ " $without " == *" $package "* ]] || packages+=${packages:+ }$package
done

mounted=()
unmount() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
    mounted=()
}
trap unmount EXIT
mount_at() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounted+=("$root$2")
}

if [ ! -e "$root/etc/os-release" ]; then
    debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
        { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
fi
# unstable's Release on a snapshot mirror may be past its date.
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99valid-until"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_at proc /proc -t proc
mount_at /dev /dev --bind
mount_at /dev/pts /dev/pts --bind
mount_at /sys /sys --bind
if [ "$(cat "$root/.conv-packages" 2>/dev/null)" != "$packages" ]; then
    chroot "$root" sh -c "apt-get update -q && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends $packages" >"$root.apt.log" 2>&1 ||
        { tail -n 20 "$root.apt.log" >&2; exit 1; }
    printf '%s\n' "$packages" >"$root/.conv-packages"
fi
mount_at "$tree" "$tree" --bind

chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
    TERM="${TERM:-dumb}" CI="${CI:-}" ${LC_ALL:+LC_ALL="$LC_ALL"} \
    ${npm_config_cache:+npm_config_cache="$npm_config_cache"} \
    ${npm_config_offline:+npm_config_offline="$npm_config_offline"} \
    ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL="$CTEST_PARALLEL_LEVEL"} \
    bash -c 'cd "$1" && shift && exec "$@"' bash "$tree" "$@"
