#!/usr/bin/env bash
# solo_tests.sh EXE: runs EXE (udp_solo_tests) alone in a namespace with loopback only,
# with a Wine prefix (and so a wineserver) of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
exe=$1
prefix="${CV_WINE_ROOT:-/tmp/echocaster-vlan}/us$(( RANDOM % 100000 ))-solo"

trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
"$root/tools/vlan" solo env WINEPREFIX="$prefix" "$root/tools/wine-run" "$exe"
