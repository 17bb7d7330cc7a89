#!/usr/bin/env bash
# Installs the Debian packages Kagami needs to build, test and run. Idempotent: packages that
# are already installed are not asked for again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libpng-dev zlib1g-dev libvorbis-dev
    libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-liberation2
    libegl1 libegl-mesa0 libgl1-mesa-dri
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    clang libclang-rt-dev
    xvfb xauth
    sox vorbis-tools espeak-ng
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev ffmpeg
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq "${missing[@]}"
fi
