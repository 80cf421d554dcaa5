#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-image-formats-plugins qt6-translations-l10n
    libsodium-dev libssl-dev
    libx11-dev
    fonts-noto-cjk
    fonts-urw-base35
    # The fonts of a usual desktop and of LibreOffice, which the program must not depend on: the
    # tests run with them and again with fontconfig shown only the two above.
    fonts-liberation2 fonts-liberation fonts-dejavu fonts-crosextra-carlito fonts-crosextra-caladea
    libfreexl-dev poppler-utils
    postgresql
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    SUDO=
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
