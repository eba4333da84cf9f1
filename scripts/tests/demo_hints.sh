#!/usr/bin/env bash
# The demo as a newcomer meets it: demo.sh lays out its tree and starts its nodes and its tmux
# session, and every hint that a node's window prints is typed there as printed. A command
# ends with status 0 (vnsecu, which ends with 2 after F4, excepted); a full-screen program
# must come up and end on F4; vnsecu's report must reach SERVER1's printer. Every line the demo
# prints fits 80 columns, and the stop command it prints, with the demo's variables, stops it.
# The demo runs at the host's clock, so the calendar and the news are used at today's date:
# vncal records a line in today's day and pages to the next work day, vnnews posts an item
# expiring today and reviews it.
#   demo_hints.sh SOURCE BIN DIR
set -u
src=$1 bin=$2 dir=$3
skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
    echo "FAILED: $*"
    [ -n "${window:-}" ] && { echo "--- $window:"; pane "$window"; }
    exit 1
}
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"

rm -rf "$dir" && mkdir -p "$dir" && ln -s "$bin" "$dir/bin"
demo=$dir/demo
# The build folder given as make gives it, relative to where the demo starts.
cd "$(dirname "$dir")" || fail "no folder above $dir"
build=$(basename "$dir")
# Two free loopback ports in a row, for SERVER1 and WS1, claimed as the tests of real daemons
# claim theirs (velna/testing/lan.cpp): below 32768, where the kernel puts no connection's own
# end, each with a claim file whose lock this shell and the nodes it starts hold.
claims=/tmp/velna-test-ports-$(id -u)
mkdir -p "$claims" && chmod 700 "$claims" || fail "cannot make $claims"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# claim PORT: true with its claim held on descriptor $claim_fd.
claim() {
    exec {claim_fd}<>"$claims/$1" || return 1
    flock -n "$claim_fd" && ! listening "$1" && return 0
    exec {claim_fd}>&-
    return 1
}
port=$((20000 + $$ % 11998))
for ((tries = 0; ; tries++)); do
    ((tries < 6000)) || fail "no two free ports in a row below 32000"
    if claim $port; then
        first=$claim_fd
        claim $((port + 1)) && break
        exec {first}>&-
    fi
    port=$((20000 + (port - 20000 + 2) % 11998))
done
export VN_DEMO_PORT=$port VN_DEMO_TMUX=vn-demo-$$
# A home of its own: the node shells read ~/.bashrc, and this host's may wait on anything.
mkdir -p "$dir/home" && export HOME=$dir/home
trap 'bash "$src/scripts/demo.sh" "$build" stop >/dev/null 2>&1' EXIT
bash "$src/scripts/demo.sh" "$build" >"$dir/demo.log" 2>&1 || { cat "$dir/demo.log"; fail "demo.sh"; }
stop_command="VN_DEMO_PORT=$port VN_DEMO_TMUX=$VN_DEMO_TMUX make demo-stop BUILD=$build"
grep -A1 -xF "End it with:" "$dir/demo.log" | grep -qxF "$stop_command" || { cat "$dir/demo.log"; fail "no stop command with the demo's variables"; }

tmux_() { tmux -L "$VN_DEMO_TMUX" "$@"; }
pane() { tmux_ capture-pane -p -t "velna-demo:$1"; }
# Polls until the text shows in the window (or the file holds it), for up to 10 s.
wait_for() {
    local i
    for i in $(seq 500); do
        pane "$window" | grep -qF -- "$1" && return 0
        sleep 0.02
    done
    fail "\"$1\" never showed"
}
wait_in_file() {
    local i
    for i in $(seq 500); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.02
    done
    fail "\"$2\" never reached $1"
}
keys() { tmux_ send-keys -t "velna-demo:$window" "$@"; }
type_line() { keys -l "$1" && keys Enter; }

# The hints of a node, as its window prints them: the command of each hint line.
hints_of() {
    sed -n "/^cat <<'HINTS'\$/,/^HINTS\$/p" "$demo/run/$1.rc" | grep '^  [^ ]' | sed -e 's/^  //' -e 's/  .*//'
}

n=0
run_hint() {
    local command=$1 want=0
    n=$((n + 1))
    type_line "clear"
    # The status is taken on the same line: keys typed while a full-screen program winds down
    # are its own, not the shell's.
    type_line "$command; echo \$? >$dir/status.$n"
    case $command in
    vnsecu)
        wait_for "VELNA Security Maintenance Program"
        keys F1 && wait_for "Please enter drive"
        type_line 'c:\sec.dat' && wait_for "Please enter password"
        type_line "pw" && wait_for "F9 = Define Password Entries"
        keys F5 && wait_for "F7 = Print existing security file"
        keys F7
        wait_in_file "$demo/server1-lpt1.out" "VELNA SECURITY FILE RECORDS"
        keys F4
        want=2 ;;
    "vncalmas C") wait_for "F1:Update  F4:Quit" && keys F4 ;;
    "vncal C")
        wait_for "VELNA COMMUNICATIONS CALENDAR UTILITY"
        keys F3 && wait_for "Schedule display for $(date +%m/%d/%y) $(LC_ALL=C date '+%A %B %-d, %Y')"
        keys F1 && wait_for "Schedule update"
        keys -l "demo line" && keys F1 && wait_for "recorded? Y/N"
        keys -l y && wait_for "Schedule display"
        [ -s "$demo/ws1/c/calendar/ALICE/$(date +%Y%m%d).ACT" ] || fail "vncal recorded nothing in today's day"
        # The next work day of the default master: Monday to Friday.
        local ahead=1
        case $(date +%u) in 5) ahead=3 ;; 6) ahead=2 ;; esac
        keys PageDown && wait_for "Schedule display for $(date -d "+$ahead day" +%m/%d/%y)"
        keys F4 ;;
    "vnnews C")
        wait_for "F1:Edit News"
        keys F1 && wait_for "enter news expiration date"
        type_line "$(date +%m/%d/%y)" && wait_for "Page 01"
        keys -l "demo news" && keys F1 F6 && wait_for "F2:Review News"
        keys F2 && wait_for "enter news review date"
        keys Enter && wait_for "expires $(date +%m/%d/%Y)"
        keys F4 ;;
    vnkeys) wait_for "PRESS ANY KEY" && keys F4 ;;
    esac
    local i
    for i in $(seq 500); do [ -s "$dir/status.$n" ] && break; sleep 0.02; done
    [ -s "$dir/status.$n" ] || fail "$command did not end"
    [ "$(cat "$dir/status.$n")" = $want ] || fail "$command ended with status $(cat "$dir/status.$n")"
    echo "ok: [$window] $command"
}

# Every line a window or demo.sh prints, within the window's 80 columns.
too_wide() { awk -v f="$1" 'length($0) > 80 { print f ": " length($0) " columns: " $0; bad = 1 } END { exit !bad }' "$1"; }
for node in ws1 server1; do
    sed -n "/^cat <<'HINTS'\$/,/^HINTS\$/p" "$demo/run/$node.rc" | sed '1d;$d' >"$dir/$node.hints"
    ! too_wide "$dir/$node.hints" || fail "$node's hints do not fit 80 columns"
done
! too_wide "$dir/demo.log" || fail "demo.sh's lines do not fit 80 columns"

for node in ws1 server1; do
    window=$(echo $node | tr a-z A-Z)
    wait_for "The demo ends with:" && wait_for "$stop_command"
    hints=$(hints_of $node)
    [ -n "$hints" ] || fail "no hints in $node's window"
    # The hints as the window shows them are the hints that are run.
    while IFS= read -r command; do
        pane "$window" | grep -qF -- "  $command  " || fail "hint $command is not on screen"
    done <<<"$hints"
    while IFS= read -r command; do run_hint "$command"; done <<<"$hints"
done

# The stop command as printed (make runs the script so), and nothing of the demo is left.
pids=$(cat "$demo/run/pids")
bash "$src/scripts/demo.sh" "$build" stop >/dev/null 2>&1 || fail "the demo's stop failed"
window=""
! tmux_ has-session -t velna-demo 2>/dev/null || fail "the tmux session is still there after the stop"
for pid in $pids; do
    for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    ! kill -0 "$pid" 2>/dev/null || fail "velnad $pid still runs after the stop"
done
echo "every hint worked as printed; the demo stopped as its hint says"
