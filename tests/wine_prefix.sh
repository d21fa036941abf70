#!/usr/bin/env bash
# Readies wine's prefix before the Windows tests: wine's first start in a
# new prefix sets it up, which takes a while and says so on standard error,
# where the tests want nothing. It leaves one wine server, with wine's own
# services, running until a minute after the last Windows program ends;
# services that a test's own program started would hold that test's output
# open until their server ends.
#
# usage: tests/wine_prefix.sh WINE
set -euo pipefail
wine=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "${WINEPREFIX:-$HOME/.wine}"
# A server that already runs for the prefix serves as well.
wineserver -p60 >/dev/null 2>&1 || true
status=0
"$wine" wineboot --init >"$log" 2>&1 || status=$?
cat "$log"
exit "$status"
