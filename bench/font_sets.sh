#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the font sets the benchmark starts the windows with, each from Debian's packages in a
# folder of its own with a fonts.conf that names only its fonts (FONTCONFIG_FILE), the system's
# rules (aliases, metric-compatible families, rendering) included:
#   few      Liberation and DejaVu, as a small installation has them
#   desktop  a Debian desktop's: Noto core, UI, CJK, emoji and mono, DejaVu, Liberation, URW
#   noto     the desktop's and every other package of fonts-noto
# The packages are fetched once (apt-get download) and unpacked, and each set's cache is built
# once; the folder is the build's (build/bench-fonts, or KERBELIN_BENCH_FONTS), never the
# project's sources. Prints one line a set: NAME FACES FONTCONFIG_FILE.
# Usage: bench/font_sets.sh [SET...]   (all three by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${KERBELIN_BENCH_FONTS:-$root/build/bench-fonts}
mkdir -p "$folder/debs" "$folder/unpacked"
folder=$(cd "$folder" && pwd)

few=(fonts-liberation fonts-dejavu-core)
desktop=("${few[@]}" fonts-noto-core fonts-noto-ui-core fonts-noto-cjk fonts-noto-color-emoji fonts-noto-mono
  fonts-urw-base35)
noto=("${desktop[@]}" fonts-noto-extra fonts-noto-ui-extra fonts-noto-cjk-extra)

# unpacked PACKAGE: the package's files, fetched and unpacked the first time.
unpacked() {
  local package=$1 place="$folder/unpacked/$1"
  if [ ! -e "$place/.done" ]; then
    if ! compgen -G "$folder/debs/${package}_*.deb" >/dev/null; then
      # As root apt-get notes that it downloads without its sandbox user: not a failure.
      (cd "$folder/debs" && apt-get download "$package" 2>&1 >/dev/null | { grep -v '^W: Download is performed unsandboxed' || true; } >&2) ||
        { echo "font_sets.sh: $package could not be fetched (apt-get update first?)" >&2; return 1; }
    fi
    rm -rf "$place"
    mkdir -p "$place"
    dpkg -x "$(compgen -G "$folder/debs/${package}_*.deb" | head -n 1)" "$place"
    touch "$place/.done"
  fi
}

# build_set NAME PACKAGE...: the set's fonts.conf, its cache built; prints its line.
build_set() {
  local name=$1 set="$folder/$1"
  shift
  mkdir -p "$set/cache"
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    for package in "$@"; do
      unpacked "$package"
      echo "  <dir>$folder/unpacked/$package/usr/share/fonts</dir>"
    done
    echo "  <cachedir>$set/cache</cachedir>"
    echo '  <include ignore_missing="yes">/etc/fonts/conf.d</include>'
    echo '</fontconfig>'
  } >"$set/fonts.conf"
  FONTCONFIG_FILE="$set/fonts.conf" fc-cache
  echo "$name $(FONTCONFIG_FILE="$set/fonts.conf" fc-list | wc -l) $set/fonts.conf"
}

for name in "${@:-few desktop noto}"; do
  for one in $name; do
    case $one in
    few) build_set few "${few[@]}" ;;
    desktop) build_set desktop "${desktop[@]}" ;;
    noto) build_set noto "${noto[@]}" ;;
    *) echo "font_sets.sh: no font set $one" >&2; exit 2 ;;
    esac
  done
done
