#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 300) from the inputs in tests/fuzz/corpus. A crash, leak or
# undefined behaviour fails the run and leaves the input in build-fuzz/findings/.
# Usage: fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
bash scripts/install-deps.sh # clang and its libFuzzer runtime among them
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERBELIN_FUZZ=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --parallel "${KERBELIN_JOBS:-$(nproc)}" --target fuzz_list_line fuzz_list_file fuzz_settings fuzz_address_book fuzz_line_merge
mkdir -p build-fuzz/findings
for target in list_line list_file settings address_book line_merge; do
  corpus=$(mktemp -d)
  cp tests/fuzz/corpus/$target/* "$corpus/"
  echo "fuzzing $target for $seconds s"
  # Freed memory waits in a quarantine of 16 MB, far more than one input uses, so a use after free
  # within an input is still caught; the default 256 MB makes nearly every allocation fault in
  # fresh pages, which on this virtual machine takes more than the target's own work.
  ASAN_OPTIONS=quarantine_size_mb=16 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build-fuzz/findings/$target-" -print_final_stats=1 "$corpus" 2>&1 | tail -n 4
  rm -rf "$corpus"
done
echo "fuzzing found nothing"
