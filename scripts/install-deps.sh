#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Kerbelin need (as root).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libsndfile1-dev libx11-dev libgtest-dev googletest
  espeak-ng sox pulseaudio pulseaudio-utils
  xvfb xauth x11-utils xdotool imagemagick libfaketime time
  fonts-liberation
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
