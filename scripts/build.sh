#!/usr/bin/env bash
# Configures and builds Kerbelin into build/ (programs in build/bin, data in build/share/kerbelin).
# KERBELIN_WERROR=ON turns every compiler warning into an error, as CI builds.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DKERBELIN_WERROR="${KERBELIN_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
