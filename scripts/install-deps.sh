#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only the missing ones.
# `install-deps.sh fuzz` adds what make fuzz needs.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtomlplusplus-dev libsodium-dev libsqlite3-dev tmux attr)
# TLS 1.3 between nodes that pin each other's identities
packages+=(libgnutls28-dev)
# JSON for the operator's tool (velna queue --json, velna check --json); header-only
packages+=(nlohmann-json3-dev)
# CUPS: the library the printers use, and a private print server for the tests.
packages+=(libcups2-dev cups-daemon cups-client)
# a private Samba server and its client, for the attribute tests shared with Windows clients
packages+=(samba smbclient)
# dpkg-shlibdeps and dpkg-buildflags: the Debian package's dependencies and hardening flags;
# lintian checks the package, systemd-analyze (systemd) its units, systemd-sysusers and
# userdel (passwd) make and remove its account in the package tests' own root
packages+=(dpkg-dev lintian systemd passwd)
# velna check's drive tests mount a share: bindfs (FUSE) with and without lock forwarding, and
# cifs against the private Samba server where the kernel has it
packages+=(bindfs cifs-utils)
# ip for the test of a LAN across two network namespaces
packages+=(iproute2)
# libical writes vncal's iCalendar export; the zone database gives --tz its zones; Debian's
# python3-icalendar is the second reader its test parses the export with
packages+=(libical-dev tzdata python3-icalendar)
# clang and its libFuzzer runtime, for make fuzz only
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
fi
