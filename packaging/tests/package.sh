#!/bin/sh
# The Debian package as an administrator gets it, never installed on this host:
#   build                 cpack makes it; it is unpacked into a temporary root
#   lintian               lintian finds no error, no warning and no missing hardening
#   runs_from_its_root    each binary there answers --version and has its page; the bash
#                         completion is there under each name it completes
#   installs_and_purges   dpkg installs it into a root of its own, whose account its scripts
#                         make there; the sample profile starts a node; purge takes it all
#   unit_verifies         both units pass systemd-analyze verify
#   unit_reloads          each unit's reload, run as systemd runs it with nothing on PATH,
#                         makes a node log SIGHUP and live on; its program is Essential
#   unit_exposure         the system unit's systemd-analyze security exposure is 2.5 or less
# package.sh STEP BUILD DIR HARDENED [BINARIES...]: HARDENED is the build's VN_HARDENED; the
# binaries are those that answer --version.
set -u
mode=$1 build=$2 dir=$3 hardened=$4
shift 4
answering=" $* "
root=$dir/root
deb_of() { ls "$dir"/out/*.deb 2>/dev/null | head -1; }
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"; }

case $hardened in ON | on | TRUE | true | 1) ;;
*) skip "this build (sanitizers, fuzzing or no dpkg-buildflags) is not what the package ships" ;;
esac
[ "$mode" = build ] || [ -d "$root" ] || skip "no unpacked package (package.build did not run)"

# Starts velnad BIN on PROFILE, logging into LOG, and waits (5 s at most) for it to say it is
# up; its pid is in $pid.
start_node() { # bin profile log
    # Emptied here, not only by the child's redirection: until the child runs, a log of an
    # earlier start would read as this one's.
    : >"$3"
    "$1" --profile "$2" >>"$3" 2>&1 &
    pid=$!
    i=0
    while [ $i -lt 500 ] && ! grep -q "up: programs at" "$3" && kill -0 $pid 2>/dev/null; do
        sleep 0.01
        i=$((i + 1))
    done
}

# A unit as installed, with velnad from the unpacked package.
unit_copy() { # unit-path new-name
    mkdir -p "$dir/units"
    sed "s|/usr/sbin/velnad|$root/usr/sbin/velnad|" "$1" >"$dir/units/$2"
    echo "$dir/units/$2"
}

case $mode in
build)
    need cpack
    need dpkg-deb
    rm -rf "$dir" && mkdir -p "$dir"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$dir/out" >"$dir/cpack.log" 2>&1 ||
        { cat "$dir/cpack.log"; fail "cpack"; }
    deb=$(deb_of) && [ -n "$deb" ] || fail "no package made"
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
    dpkg-deb -I "$deb" | grep -q "Depends:.*libsodium" || fail "the package names no libsodium dependency"
    echo "built and unpacked $(basename "$deb")"
    ;;
lintian)
    need lintian
    # Info tags too, for the hardening ones; only errors, warnings and hardening fail.
    out=$(lintian --display-info "$(deb_of)" 2>&1 | grep -v "^running with root privileges")
    echo "$out"
    bad=$(echo "$out" | grep -E "^(E|W): |hardening-no-")
    [ -z "$bad" ] || fail "lintian: $bad"
    echo "lintian: no errors, no warnings, hardened"
    ;;
runs_from_its_root)
    count=0
    for bin in "$root"/usr/bin/* "$root"/usr/sbin/velnad; do
        name=$(basename "$bin")
        ls "$root"/usr/share/man/man[18]/"$name".[18].gz >/dev/null 2>&1 || fail "no compressed manual page for $name"
        case "$answering" in
        *" $name "*)
            out=$("$bin" --version) || fail "$name --version failed"
            case "$out" in "$name "*VELNA*) ;; *) fail "$name --version said: $out" ;; esac
            count=$((count + 1)) ;;
        *) echo "note: $name does not take the standard options yet; --version not asked" ;;
        esac
    done
    [ -x "$root/usr/bin/vnsecu" ] && [ -x "$root/usr/bin/velna" ] || fail "vnsecu or velna missing"
    completions=$root/usr/share/bash-completion/completions
    for name in velna velnad vnspool vncal vncalmas vnnews vndate; do
        [ -f "$completions/$name" ] || fail "no bash completion for $name in $completions"
    done
    [ $count -gt 0 ] || fail "no binary answered --version"
    echo "$count binaries answered --version from the package root"
    ;;
installs_and_purges)
    need dpkg
    need systemd-sysusers
    need userdel
    sys=$dir/sysroot
    rm -rf "$sys" && mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates" "$sys/etc"
    : >"$sys/var/lib/dpkg/status"
    [ -f /etc/login.defs ] && cp /etc/login.defs "$sys/etc/"
    # The package's own account, as this host has it (other tests may add accounts of their own
    # meanwhile): the scripts must leave it as it is.
    host_accounts=$(grep -h '^velna:' /etc/passwd /etc/group)
    # The scripts run here with DPKG_ROOT set; what they do must land in the root only.
    dpkg_root() { dpkg --root="$sys" --force-script-chrootless --force-depends --force-not-root "$@"; }
    dpkg_root -i "$(deb_of)" >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; fail "dpkg -i"; }
    grep -q '^velna:x:[0-9]*:[0-9]*:VELNA node daemon:/var/lib/velna:/usr/sbin/nologin$' "$sys/etc/passwd" ||
        fail "no account velna in the root: $(cat "$sys/etc/passwd")"
    grep -q '^velna:' "$sys/etc/group" || fail "no group velna in the root"
    dpkg_root -s velna-utilities | grep -q "^ /etc/velna/node.toml.sample " || fail "the sample profile is no conffile"
    for f in usr/sbin/velnad lib/systemd/system/velnad@.service usr/lib/systemd/user/velnad@.service \
             usr/lib/sysusers.d/velna-utilities.conf usr/share/doc/velna-utilities/copyright \
             usr/share/doc/velna-utilities/changelog.Debian.gz; do
        [ -e "$sys/$f" ] || [ -e "$sys/usr/$f" ] || fail "$f is not installed"
    done
    # The sample, filled in for this host's own account, is a profile a node starts from.
    node=$dir/node
    rm -rf "$node" && mkdir -p "$node" && chmod 700 "$node"
    # Then its lines for a LAN, uncommented as the comments say: its own identity and the pinned
    # peer, then the shared key too for the peer that is not pinned.
    "$sys/usr/sbin/velnad" --new-identity "$node/NODE.id" >/dev/null || fail "velnad --new-identity"
    "$sys/usr/sbin/velnad" --new-key "$node/lan.key" || fail "velnad --new-key"
    printf '%s\n' "s|^# listen = .*|listen = \"127.0.0.1:0\"|" 's|^# \(identity_file\)|\1|' \
        's|^# \(\[peers\]\)|\1|' 's|^# \(WS1 =\)|\1|' >"$node/pinned.sed"
    { cat "$node/pinned.sed"; printf '%s\n' 's|^# \(key_file\)|\1|' 's|^# \(WS2 =\)|\1|'; } >"$node/shared_key.sed"
    : >"$node/alone.sed"
    for variant in alone pinned shared_key; do
        sed -e "s|\"alice\"|\"$(id -un)\"|" -e "s|/var/lib/velna/NODE|$node|" -e "s|/etc/velna|$node|" \
            -e "s|^# socket = .*|socket = \"$node/node.sock\"|" -f "$node/$variant.sed" \
            "$sys/etc/velna/node.toml.sample" >"$node/node.toml"
        start_node "$sys/usr/sbin/velnad" "$node/node.toml" "$node/log"
        kill $pid 2>/dev/null
        wait $pid
        grep -q "up: programs at $node/node.sock" "$node/log" ||
            fail "the sample profile ($variant) did not start a node: $(cat "$node/log") $(cat "$node/node.toml")"
    done
    grep -q "peer WS2 .*not pinned" "$node/log" || fail "no warning for the unpinned peer: $(cat "$node/log")"
    dpkg_root --purge velna-utilities >"$dir/purge.log" 2>&1 || { cat "$dir/purge.log"; fail "dpkg --purge"; }
    ! grep -q '^velna:' "$sys/etc/passwd" "$sys/etc/group" || fail "the account velna is still in the root"
    [ ! -e "$sys/etc/velna/node.toml.sample" ] || fail "the sample profile stayed after purge"
    [ ! -e "$sys/usr/sbin/velnad" ] || fail "velnad stayed after purge"
    [ "$(grep -h '^velna:' /etc/passwd /etc/group)" = "$host_accounts" ] || fail "this host's accounts changed"
    echo "installed into $sys with its account, started the sample profile alone, pinned and with the key, purged"
    ;;
unit_verifies)
    need systemd-analyze
    unit=$(ls "$root"/lib/systemd/system/velnad@.service "$root"/usr/lib/systemd/system/velnad@.service 2>/dev/null | head -1)
    user_unit=$root/usr/lib/systemd/user/velnad@.service
    for u in "$unit" "$user_unit"; do
        grep -q "^ExecStart=/usr/sbin/velnad --profile " "$u" || fail "ExecStart of $u is not /usr/sbin/velnad"
    done
    # Verified where they would run: velnad and its page from the package root.
    mkdir -p "$dir/xdg" && chmod 700 "$dir/xdg"
    out=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$(unit_copy "$unit" velnad@.service)" 2>&1) ||
        { echo "$out"; fail "systemd-analyze verify"; }
    [ -z "$out" ] || { echo "$out"; fail "systemd-analyze verify warned"; }
    mkdir -p "$dir/units/user"
    sed "s|/usr/sbin/velnad|$root/usr/sbin/velnad|" "$user_unit" >"$dir/units/user/velnad@.service"
    out=$(XDG_RUNTIME_DIR="$dir/xdg" MANPATH="$root/usr/share/man" systemd-analyze --user verify \
          "$dir/units/user/velnad@.service" 2>&1) || { echo "$out"; fail "systemd-analyze --user verify"; }
    [ -z "$out" ] || { echo "$out"; fail "systemd-analyze --user verify warned"; }
    echo "velnad@.service verifies, as a system and as a user unit"
    ;;
unit_reloads)
    need dpkg-query
    node=$dir/reload
    rm -rf "$node" && mkdir -p "$node" && chmod 700 "$node"
    printf '[node]\nid = "SERVER1"\nuser = "OPERATOR"\nsocket = "%s"\n' "$node/node.sock" >"$node/node.toml"
    for unit in $(ls "$root"/lib/systemd/system/velnad@.service "$root"/usr/lib/systemd/system/velnad@.service \
                     "$root"/usr/lib/systemd/user/velnad@.service 2>/dev/null); do
        line=$(sed -n 's/^ExecReload=//p' "$unit")
        [ -n "$line" ] || fail "$unit has no ExecReload"
        program=${line%% *}
        owner=$(dpkg -S "$program" 2>/dev/null | grep -v '^diversion' | sed 's/:.*//' | head -1)
        [ "$(dpkg-query -W -f='${Essential}' "$owner" 2>/dev/null)" = yes ] ||
            fail "$unit reloads with $program, which is in ${owner:-no package} and not Essential"
        start_node "$root/usr/sbin/velnad" "$node/node.toml" "$node/log"
        kill -0 $pid 2>/dev/null || fail "no node to reload: $(cat "$node/log")"
        # As systemd runs it: $$ is a dollar sign, MAINPID the node, and no PATH to find kill on.
        command=$(printf '%s' "$line" | sed 's/\$\$/$/g')
        eval "env -i MAINPID=$pid $command" || fail "$unit: $command failed"
        i=0
        while [ $i -lt 500 ] && ! grep -q "SIGHUP" "$node/log"; do sleep 0.01; i=$((i + 1)); done
        grep -q "SIGHUP" "$node/log" || fail "$unit: the node did not hear the reload: $(cat "$node/log")"
        kill -0 $pid 2>/dev/null || fail "$unit: the reload ended the node: $(cat "$node/log")"
        kill $pid
        wait $pid
        echo "$unit reloads with $program ($owner, Essential): $(grep SIGHUP "$node/log" | head -1)"
    done
    ;;
unit_exposure)
    need systemd-analyze
    unit=$(ls "$root"/lib/systemd/system/velnad@.service "$root"/usr/lib/systemd/system/velnad@.service 2>/dev/null | head -1)
    out=$(systemd-analyze security --offline=true "$(unit_copy "$unit" velnad@SERVER1.service)" 2>&1)
    level=$(echo "$out" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$level" ] || { echo "$out"; fail "systemd-analyze security gave no exposure level"; }
    awk -v l="$level" 'BEGIN { exit !(l <= 2.5) }' || { echo "$out"; fail "exposure $level is above 2.5"; }
    echo "velnad@.service exposure $level"
    ;;
*)
    fail "unknown step $mode"
    ;;
esac
