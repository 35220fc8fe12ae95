#!/usr/bin/env bash
# Configures and builds Kerbelin into build/ (programs in build/bin, data in build/share/kerbelin).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build --parallel "$(nproc)"
