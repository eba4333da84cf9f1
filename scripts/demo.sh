#!/usr/bin/env bash
# A ready demo: a drive tree, a clock and a printer file per node, two VELNA nodes on loopback
# when velnad is built, then the key checker. Everything lives under BUILD/demo.
set -euo pipefail
build=${1:-build}
bin="$build/bin"
demo="$(cd "$build" && pwd)/demo"
mkdir -p "$demo/c/calendar" "$demo/c/MAIL" "$demo/server1/c" "$demo/run"
chmod 700 "$demo/run"

export VN_DRIVE_C="$demo/c"
export VN_CLOCK="$demo/ws1.clock"
export VN_LPT1="file:$demo/lpt1.out"
export VELNA_SOCKET="$demo/run/ws1.sock"

pids=()
stop_nodes() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_nodes EXIT

if [ -x "$bin/velnad" ]; then
    [ -f "$demo/lan.key" ] || "$bin/velnad" --new-key "$demo/lan.key"
    cat > "$demo/server1.toml" <<TOML
[node]
id = "SERVER1"
user = "OPERATOR"
superstation = true
socket = "$demo/run/server1.sock"
listen = "127.0.0.1:7101"
key_file = "$demo/lan.key"
clock = "$demo/server1.clock"

[shares]
C = "$demo/server1/c"

[printers]
LPT1 = "file:$demo/server1-lpt1.out"

[peers]
WS1 = "127.0.0.1:7102"
TOML
    cat > "$demo/ws1.toml" <<TOML
[node]
id = "WS1"
user = "ALICE"
superstation = false
socket = "$demo/run/ws1.sock"
listen = "127.0.0.1:7102"
key_file = "$demo/lan.key"
clock = "$demo/ws1.clock"

[peers]
SERVER1 = "127.0.0.1:7101"

[mounts]
LPT1 = "SERVER1"
TOML
    "$bin/velnad" --profile "$demo/server1.toml" >"$demo/server1.log" 2>&1 & pids+=($!)
    "$bin/velnad" --profile "$demo/ws1.toml" >"$demo/ws1.log" 2>&1 & pids+=($!)
fi

cat <<MSG
Demo tree: $demo
In another shell, for the same node:
  export VN_DRIVE_C=$VN_DRIVE_C VN_CLOCK=$VN_CLOCK VN_LPT1=$VN_LPT1 VELNA_SOCKET=$VELNA_SOCKET
  $bin/vnsecu    $bin/vncalmas C    $bin/vndate SERVER1
Starting vnkeys: press keys to see their BIOS words, F4 ends it (and the demo nodes).
MSG
read -r -t 3 -p "Press Enter to start (or wait 3 seconds)... " _ || true
"$bin/vnkeys"
