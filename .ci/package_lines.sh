#!/usr/bin/env bash
# Run by .ci/run in a clean Debian system, in the tree: every line of
# packages.txt installs there, as written, with the architectures that the
# line release: needs. apt only works out each install, which is where a
# package that the release does not have fails, and downloads nothing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture arm64
dpkg --add-architecture armhf
apt-get update -q >/dev/null
. /etc/os-release
sed -n 's/^\([a-z-]*\): *\(.*\)$/\1 \2/p' packages.txt | while read -r use packages; do
    apt-get install -s -q --no-install-recommends $packages >/dev/null ||
        { echo "packages.txt: its line $use: does not install on $VERSION_CODENAME"; exit 1; }
    echo "packages.txt: $use: installs"
done
