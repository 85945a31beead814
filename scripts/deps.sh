#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Only what dpkg reports missing is installed, so a second run is quick.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
    qt6-base-dev qt6-qpa-plugins libgl-dev
    libjpeg62-turbo-dev libasound2-dev
    xvfb xauth
    poppler-utils fonts-dejavu-core fonts-liberation
    binutils
    hamradio-files
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Another process (unattended upgrades, a second shell) may hold the apt lock for a while.
apt_retry() {
    local i
    for i in $(seq 1 60); do
        if $SUDO env DEBIAN_FRONTEND=noninteractive "$@"; then
            return 0
        fi
        echo "apt busy or failed, retrying in 5 s ($i/60)" >&2
        sleep 5
    done
    return 1
}
apt_retry apt-get -o DPkg::Lock::Timeout=300 update -q
apt_retry apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
