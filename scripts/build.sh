#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds Kerbelin into build/ (programs in build/bin, data in build/share/kerbelin):
# everything, tests included, or only the targets named (scripts/build.sh kerbelin ...).
# KERBELIN_WERROR=ON turns every compiler warning into an error, as CI builds.
# KERBELIN_JOBS sets how many jobs build (and test) at once; the default is one a core.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DKERBELIN_WERROR="${KERBELIN_WERROR:-OFF}" -DBUILD_TESTING="$([ $# -gt 0 ] && echo OFF || echo ON)" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build --parallel "${KERBELIN_JOBS:-$(nproc)}" "${targets[@]}"
