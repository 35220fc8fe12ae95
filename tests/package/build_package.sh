#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as the README says (dpkg-buildpackage -us -uc -b), from a copy of the
# sources, since it writes into the source tree and beside it. Leaves the packages, the .changes
# and .buildinfo, the build's log and the source tree it built (without the compiler's build
# folder) in OUT_DIR. Usage: build_package.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
rm -rf "${out:?}"/*
mkdir "$out/kerbelin"

# Everything but version control, build trees (the one this runs for among them, wherever it is)
# and what an earlier package build left in the checkout.
excludes=(--exclude-vcs --exclude=./build --exclude='./build-*' --exclude='./obj-*'
  --exclude=./debian/.debhelper --exclude=./debian/kerbelin --exclude=./debian/files
  --exclude='./debian/*.substvars' --exclude='./debian/*.debhelper.log' --exclude=./debian/debhelper-build-stamp)
case "$out" in "$source"/*) excludes+=(--exclude="./${out#"$source"/}") ;; esac
tar -C "$source" "${excludes[@]}" -c . | tar -x -C "$out/kerbelin"

if ! (cd "$out/kerbelin" && dpkg-buildpackage -us -uc -b -j"${KERBELIN_JOBS:-$(nproc)}") >"$out/build.log" 2>&1; then
  tail -n 60 "$out/build.log"
  echo "dpkg-buildpackage failed; its log: $out/build.log"
  exit 1
fi
rm -rf "$out"/kerbelin/obj-*
ls "$out"
