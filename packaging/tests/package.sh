#!/bin/sh
# The Debian package, built with cpack and unpacked into a temporary root (never installed on
# this host). build: make and unpack it; run: each binary there answers --version and has its
# page; unit: the systemd unit passes systemd-analyze verify. For run, the names after the
# directories are the binaries that answer --version (every binary still needs its page).
set -u
mode=$1 build=$2 dir=$3
shift 3
answering=" $* "
root=$dir/root
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

case $mode in
build)
    command -v cpack >/dev/null 2>&1 || skip "cpack is not installed"
    command -v dpkg-deb >/dev/null 2>&1 || skip "dpkg-deb is not installed"
    rm -rf "$dir" && mkdir -p "$dir"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$dir/out" >"$dir/cpack.log" 2>&1 ||
        { cat "$dir/cpack.log"; fail "cpack"; }
    deb=$(ls "$dir"/out/*.deb) || fail "no package made"
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
    dpkg-deb -I "$deb" | grep -q "Depends:.*libsodium" || fail "the package names no libsodium dependency"
    echo "built and unpacked $(basename "$deb")"
    ;;
run)
    [ -d "$root" ] || skip "no unpacked package (package.build did not run)"
    count=0
    for bin in "$root"/usr/bin/* "$root"/usr/sbin/velnad; do
        name=$(basename "$bin")
        ls "$root"/usr/share/man/man[18]/"$name".[18] >/dev/null 2>&1 || fail "no manual page for $name"
        case "$answering" in
        *" $name "*)
            out=$("$bin" --version) || fail "$name --version failed"
            case "$out" in "$name "*VELNA*) ;; *) fail "$name --version said: $out" ;; esac
            count=$((count + 1)) ;;
        *) echo "note: $name does not take the standard options yet; --version not asked" ;;
        esac
    done
    [ -x "$root/usr/bin/vnsecu" ] && [ -x "$root/usr/bin/velna" ] || fail "vnsecu or velna missing"
    [ -f "$root/lib/systemd/system/velnad@.service" ] || [ -f "$root/usr/lib/systemd/system/velnad@.service" ] ||
        fail "no velnad@.service"
    [ $count -gt 0 ] || fail "no binary answered --version"
    echo "$count binaries answered --version from the package root"
    ;;
unit)
    [ -d "$root" ] || skip "no unpacked package (package.build did not run)"
    command -v systemd-analyze >/dev/null 2>&1 || skip "systemd-analyze is not installed"
    unit=$(ls "$root"/lib/systemd/system/velnad@.service "$root"/usr/lib/systemd/system/velnad@.service 2>/dev/null | head -1)
    grep -q "^ExecStart=/usr/sbin/velnad --profile /etc/velna/%i.toml$" "$unit" || fail "ExecStart is not /usr/sbin/velnad"
    # Verified where it would run: velnad and its page from the package root.
    mkdir -p "$dir/unit"
    sed "s|^ExecStart=/usr/sbin/velnad|ExecStart=$root/usr/sbin/velnad|" "$unit" >"$dir/unit/velnad@.service"
    out=$(MANPATH="$root/usr/share/man" systemd-analyze verify "$dir/unit/velnad@.service" 2>&1) ||
        { echo "$out"; fail "systemd-analyze verify"; }
    [ -z "$out" ] || { echo "$out"; fail "systemd-analyze verify warned"; }
    echo "velnad@.service verifies"
    ;;
esac
