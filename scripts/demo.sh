#!/usr/bin/env bash
# A LAN to try: two VELNA nodes on loopback (SERVER1, a superstation with a shared drive, a
# printer and a spooler; WS1, a workstation whose LPT1 prints at SERVER1), each with its drive
# tree and clock, in a tmux session with a window per node whose shell has that node's
# environment, and a window following both daemons' logs. Everything lives under BUILD/demo.
#   demo.sh BUILD        set up, start the nodes, open the session
#   demo.sh BUILD stop   end the session and the nodes
# VN_DEMO_PORT (SERVER1's port, WS1's the next; default 7101) and VN_DEMO_TMUX (the tmux
# socket; default velna-demo) let a second demo, or its test, run beside the first; the hints
# name them, and a BUILD other than build, in the command that stops it.
set -euo pipefail
build=${1:-build}
action=${2:-start}
bin="$(cd "$build" && pwd)/bin"
demo="$(cd "$build" && pwd)/demo"
tmux_socket=${VN_DEMO_TMUX:-velna-demo}
session=velna-demo
server1_port=${VN_DEMO_PORT:-7101}
ws1_port=$((server1_port + 1))
stop_command="make demo-stop"
[ -n "${VN_DEMO_TMUX:-}" ] && stop_command="VN_DEMO_TMUX=$VN_DEMO_TMUX $stop_command"
[ -n "${VN_DEMO_PORT:-}" ] && stop_command="VN_DEMO_PORT=$VN_DEMO_PORT $stop_command"
[ "$build" = build ] || stop_command="$stop_command BUILD=$build"

stop() {
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    if [ -f "$demo/run/pids" ]; then
        while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$demo/run/pids"
        rm -f "$demo/run/pids"
    fi
}

if [ "$action" = stop ]; then
    stop
    echo "Demo stopped."
    exit 0
fi
stop

# Each node's drive C: holds the calendar directory with its user's folder, and the news.
mkdir -p "$demo/ws1/c/calendar/ALICE" "$demo/ws1/c/MAIL" "$demo/server1/c/calendar/OPERATOR" \
         "$demo/server1/c/MAIL" "$demo/server1/spool" "$demo/run"
chmod 700 "$demo/run"
printf 'Hello from WS1.\r\n' >"$demo/ws1/c/HELLO.TXT"
: >>"$demo/server1-lpt1.out"
# Each node's own identity; each pins the other's.
for node in server1 ws1; do
    [ -f "$demo/$node.id" ] || "$bin/velnad" --new-identity "$demo/$node.id" >/dev/null
done
server1_identity=$("$bin/velnad" --show-identity "$demo/server1.id")
ws1_identity=$("$bin/velnad" --show-identity "$demo/ws1.id")

cat >"$demo/server1.toml" <<TOML
[node]
id = "SERVER1"
user = "OPERATOR"
superstation = true
socket = "$demo/run/server1.sock"
listen = "127.0.0.1:$server1_port"
identity_file = "$demo/server1.id"
clock = "$demo/server1.clock"
spool_dir = "$demo/server1/spool"

[shares]
C = "$demo/server1/c"

[printers]
LPT1 = "file:$demo/server1-lpt1.out"

[peers]
WS1 = { address = "127.0.0.1:$ws1_port", identity = "$ws1_identity" }
TOML
cat >"$demo/ws1.toml" <<TOML
[node]
id = "WS1"
user = "ALICE"
superstation = false
socket = "$demo/run/ws1.sock"
listen = "127.0.0.1:$ws1_port"
identity_file = "$demo/ws1.id"
clock = "$demo/ws1.clock"

[peers]
SERVER1 = { address = "127.0.0.1:$server1_port", identity = "$server1_identity" }

[mounts]
LPT1 = "SERVER1"
TOML

: >"$demo/run/pids"
for node in server1 ws1; do
    "$bin/velnad" --profile "$demo/$node.toml" >>"$demo/$node.log" 2>&1 &
    echo $! >>"$demo/run/pids"
done
for node in server1 ws1; do
    for _ in $(seq 50); do [ -S "$demo/run/$node.sock" ] && break; sleep 0.1; done
done

# Each node's shell: its environment (also in run/NODE.env), its prompt, its drive C: as the
# working directory, and the hints, which stay on screen.
node_shell() {
    local node=$1 id=$2 hints=$3
    cat >"$demo/run/$node.env" <<ENV
export PATH="$bin:\$PATH" VN_DEMO="$demo"
export VN_DRIVE_C="$demo/$node/c" VN_CLOCK="$demo/$node.clock" VELNA_SOCKET="$demo/run/$node.sock"
export VN_LPT1="file:$demo/$node-local-lpt1.out"
ENV
    cat >"$demo/run/$node.rc" <<RC
[ -f ~/.bashrc ] && . ~/.bashrc
. "$demo/run/$node.env"
cd "$demo/$node/c"
PS1="[$id] \\w\\$ "
cat <<'HINTS'
$hints
HINTS
RC
    echo "bash --rcfile $demo/run/$node.rc -i"
}

# A hint is a line of two blanks, the command exactly as it is typed, two or more blanks and
# what it does; the demo's test runs every one of them. Every line fits the window's 80
# columns: the demo's folder, whose path may be long, is $VN_DEMO in each node's shell.
ws1_hints="WS1, user ALICE: its LPT1 prints at SERVER1 through the spooler.
  vnspool LPT1,I,report.prn,4,00,Y,Y  start a spool file with an ID page
  velna print HELLO.TXT               print a file on LPT1, as programs do
  vnspool LPT1,T                      close it: queued, printed at SERVER1
  vnspool LPT1,R                      your spool files at SERVER1
  vnsecu                F1 makes a security file; back at the menu F7 prints it
  vncalmas C            makes this year's calendar master; F4 leaves
  vncal C               your calendar, once vncalmas C has made the master
  vnnews C              the news board
  vndate SERVER1        this node's clock from SERVER1's
  vnkeys                what your terminal's keys send
  velna status          WS1's identity; SERVER1 pinned, answering over TLS
SERVER1's printer: \$VN_DEMO/server1-lpt1.out
Ctrl-b n: next window (SERVER1, logs). The demo ends with:
$stop_command"
server1_hints="SERVER1, user OPERATOR: the superstation; shares C:, prints on LPT1.
  velna queue           the print queue, the job being printed first
  velna notices         start and completion notices of this node's jobs
  velna status          this node: user, printers, peers
  vnspool LPT1,R        the operator's own spool files
  cat \$VN_DEMO/server1-lpt1.out  what its printer has printed
The demo ends with:
$stop_command"

tmux -L "$tmux_socket" -f /dev/null new-session -d -s "$session" -n WS1 -x 80 -y 26 \
    "$(node_shell ws1 WS1 "$ws1_hints")"
tmux -L "$tmux_socket" new-window -t "$session" -n SERVER1 "$(node_shell server1 SERVER1 "$server1_hints")"
tmux -L "$tmux_socket" new-window -t "$session" -n logs "tail -F $demo/server1.log $demo/ws1.log"
# The programs need all 25 rows: no status line; the window list is one key away.
tmux -L "$tmux_socket" set-option -t "$session" status off
tmux -L "$tmux_socket" set-hook -t "$session" session-closed \
    "run-shell 'VN_DEMO_TMUX=$tmux_socket $(cd "$(dirname "$0")" && pwd)/demo.sh $(cd "$build" && pwd) stop'"
tmux -L "$tmux_socket" select-window -t "$session:WS1"

if [ -t 0 ] && [ -t 1 ]; then
    exec tmux -L "$tmux_socket" attach -t "$session"
fi
echo "Demo running. Attach with: tmux -L $tmux_socket attach -t $session"
echo "End it with:"
echo "$stop_command"
