# Sourced by the scripts of this folder: a virtual LAN of NAME with ready Wine prefixes.
# Needs: root (the repository root) set by the caller.
vlan="$root/tools/vlan"
# lan_up NAME N: hosts NAME-h1..NAME-hN (each gets its own Wine prefix on first use); torn down on exit.
lan_up() {
  local name=$1 n=$2
  trap "lan_down $name" EXIT
  "$vlan" up "$name" "$n"
}

lan_down() {
  local name=$1 job
  for job in $(jobs -p); do kill "$job" 2>/dev/null || true; done
  "$vlan" down "$name"
}

# lan_wine NAME I EXE ARGS...: runs a Windows program on host I.
lan_wine() {
  local name=$1 i=$2
  shift 2
  "$vlan" exec "$name" "$i" "$root/tools/wine-run" "$@"
}
