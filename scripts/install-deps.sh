#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only the missing ones.
set -euo pipefail
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtomlplusplus-dev libsodium-dev libsqlite3-dev tmux attr)
# CUPS: the library the printers use, and a private print server for the tests.
packages+=(libcups2-dev cups-daemon cups-client)
# a private Samba server and its client, for the attribute tests shared with Windows clients
packages+=(samba smbclient)
# dpkg-shlibdeps, which gives the Debian package the dependencies of its binaries
packages+=(dpkg-dev)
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
