#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, and runs every test. In CI (or with SANITIZE=1) the sources
# are checked against .clang-format, each fuzz target then runs for 20 seconds, the core's tests
# (its two-thread paths among them) run on a build with ThreadSanitizer, and the whole suite runs
# once more on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${CI:-}" = true ]; then export KERBELIN_WERROR=ON; fi # CI builds without a warning
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "${KERBELIN_JOBS:-$(nproc)}" --timeout 300

if [ "${CI:-}" = true ] || [ "${SANITIZE:-}" = 1 ]; then
  bash scripts/check-format.sh
  bash scripts/fuzz.sh 20
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKERBELIN_WERROR="${KERBELIN_WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" >/dev/null
  cmake --build build-tsan --parallel "${KERBELIN_JOBS:-$(nproc)}" --target core_tests
  TSAN_OPTIONS="halt_on_error=1" build-tsan/bin/core_tests --gtest_brief=1
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKERBELIN_WERROR="${KERBELIN_WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS" >/dev/null
  cmake --build build-asan --parallel "${KERBELIN_JOBS:-$(nproc)}"
  # faketime is preloaded before the sanitizer runtime in the end-to-end tests; libraries
  # outside the project (fontconfig, Qt's plugins) keep caches until exit. Three tests are left to
  # the first pass, where they take less time: the kill rounds test timing, which the sanitizers
  # only slow (the writes they kill are tested step by step in both passes), the shared list's
  # rounds of imports beside readers (the writers' locks and journals are tested step by step in
  # both passes, tests/core/writers_test.cpp), the two writers' and the address books' timings, the
  # reminder's minute (its plan and state are tested in both passes, tests/app/), and the windows'
  # geometry at every scale runs the same window code as the desktop and window tests here. The
  # package tests build their package from the sources with Debian's flags, not the sanitizers':
  # a second pass would build and check the same package again.
  # The sanitizers' runtime of g++ 12 is not safe across a fork from a process of several threads:
  # a child forked while another thread allocates can spin on its lock for ever. Without a bus
  # address Qt's accessibility has the bus library fork to launch a bus for the display, while the
  # list is evaluated on a thread of its own; an address that answers no one is the same as no
  # bus to the program and forks nothing. A test with a bus of its own sets its own address.
  DBUS_SESSION_BUS_ADDRESS="unix:path=$(pwd)/build-asan/no-session-bus" \
  ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0" \
  LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer-suppressions.txt:print_suppressions=0" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure --parallel "${KERBELIN_JOBS:-$(nproc)}" --timeout 600 -E 'package_|e2e_kill_rounds|e2e_shared_list|e2e_two_writers|e2e_reminder|e2e_address_books|e2e_scales'
fi
