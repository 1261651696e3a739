#!/usr/bin/env bash
# lan_tests.sh EXE: runs EXE (udp_lan_tests) on host 2 of a fresh two-host LAN, with
# lanpeer.py as host 1. Host 2 also gets a link-local address on its LAN adapter, an adapter
# that is down and one that is up, both made after the LAN adapter.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
vlan="$root/tools/vlan"
exe=$1
name="ul$(( RANDOM % 100000 ))"
ready=$(mktemp -u)

cleanup() {
  local job
  for job in $(jobs -p); do kill "$job" 2>/dev/null || true; done
  "$vlan" down "$name"
}
trap cleanup EXIT
"$vlan" up "$name" 2
ip -n "$name-h2" link add cvdown type veth peer name cvdownp
ip -n "$name-h2" addr add 10.77.0.2/24 dev cvdown
ip -n "$name-h2" addr add 169.254.7.7/16 dev eth0
ip -n "$name-h2" link add cvup type veth peer name cvupp
ip -n "$name-h2" addr add 10.78.0.2/24 dev cvup
ip -n "$name-h2" link set cvupp up
ip -n "$name-h2" link set cvup up

PYTHONPATH="$root" "$vlan" exec "$name" 1 python3 "$(dirname "$0")/lanpeer.py" --addr 198.18.0.1 --port 19200 \
  --vlan "$vlan" --name "$name" --ready "$ready" &
for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.1; done
rm -f "$ready"

CV_PEER=198.18.0.1:19200 "$vlan" exec "$name" 2 "$root/tools/wine-run" "$exe"
