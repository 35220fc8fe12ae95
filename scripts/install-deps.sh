#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Kerbelin need (as root).
# With "run", only those that building and running the program need (scripts/run.sh).
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev libsndfile1-dev libsamplerate0-dev libcsv-dev libical-dev libfontconfig-dev
  libwayland-dev wayland-protocols libxcb1-dev libebook1.2-dev
  espeak-ng sox
  qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-liberation pulseaudio
  # a run without a display: an X server, the window's search and its screenshot
  xvfb xauth xdotool imagemagick
)
packages=(
  # build, and the Debian package, built and checked with Debian's tools (dpkg-shlibdeps asks
  # `file` about each binary)
  build-essential cmake ninja-build pkg-config file dpkg-dev debhelper lintian
  qt6-base-dev qt6-multimedia-dev libsndfile1-dev libsamplerate0-dev libcsv-dev libical-dev libfontconfig-dev libx11-dev libxdamage-dev libxtst-dev
  libwayland-dev wayland-protocols libxcb1-dev libebook1.2-dev
  libgtest-dev googletest
  espeak-ng sox
  # run: the X and Wayland platform plugins, Qt's German texts, the fonts the windows ask for,
  # a sound server
  qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-liberation pulseaudio pulseaudio-utils
  # tests: X and Wayland servers without a screen, input, screenshots, text recognition, a
  # faked clock, a desktop launcher, the validators of the desktop metadata
  xvfb xauth x11-utils xdotool imagemagick libfaketime time fontconfig weston tesseract-ocr tesseract-ocr-eng
  libglib2.0-bin desktop-file-utils appstream man-db python3-icalendar khal
  # tests on a desktop: a window manager, the X resources (Xft.dpi), window control, and a
  # screen reader's view of the controls (AT-SPI on a session bus)
  openbox x11-xserver-utils wmctrl dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  # tests on GNOME's and KDE's window managers (X11 and Wayland), with a launcher's startup
  # notification, KDE's own title bar (Breeze), and on PipeWire, Debian's default sound server
  mutter kwin-wayland kwin-style-breeze python3-xlib pipewire wireplumber pipewire-pulse
  # the reminder's notifications: a mocked server and logind (python3-dbusmock), a real server
  python3-dbusmock dunst
  # tests of the address books beside the list: Evolution Data Server, contacts added through
  # its GObject introspection
  evolution-data-server gir1.2-ebook-1.2 gir1.2-ebookcontacts-1.2 gir1.2-edataserver-1.2
  # fuzzing and the sanitizer builds; the code's style (.clang-format)
  clang libclang-rt-14-dev clang-format
)

if [ "${1:-}" = run ]; then packages=("${run_packages[@]}"); fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
