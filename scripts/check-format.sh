#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every C++ source and test against .clang-format; names each file that differs.
# To format them: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
find core app ui sound src bench tests -name '*.cpp' -o -name '*.h' | grep -v '^tests/fuzz/corpus/' | sort \
  | xargs clang-format --dry-run --Werror
echo "Every source is in .clang-format's style."
