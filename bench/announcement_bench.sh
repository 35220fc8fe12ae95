#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Records the real program's announcement through a null sink and reports the longest gap between
# two sounds (a silence in the recording longer than any inside the files themselves) and the
# whole announcement against the sum of its files. Needs a build. Goal: no gap over 20 ms, the
# whole no longer than the files plus 100 ms.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
KEEP_ANNOUNCEMENT="$work/run" bash "$root/tests/e2e/with_session_bus.sh" bash "$root/tests/e2e/with_xvfb.sh" \
  bash "$root/tests/e2e/announcement_test.sh" "$root/build/bin/kerbelin" "$root/build/share/kerbelin/Alphabet" >/dev/null

# The longest run of near-silent samples in a sound, in milliseconds.
longest_silence() {
  sox "$1" -c 1 -t dat - | awk '
    /^;/ { if ($0 ~ /Sample Rate/) rate = $4; next }
    { if ($2 < 0.003 && $2 > -0.003) { run++; if (run > longest) longest = run } else run = 0 }
    END { printf "%.1f", longest * 1000 / rate }'
}
mapfile -t files < "$work/run.files"
sox "${files[@]}" "$work/reference.wav"
heard=$(soxi -D "$work/run.heard.wav")
reference=$(soxi -D "$work/reference.wav")
in_files=$(longest_silence "$work/reference.wav")
in_recording=$(longest_silence "$work/run.heard.wav")
awk -v h="$heard" -v r="$reference" -v f="$in_files" -v g="$in_recording" 'BEGIN {
  printf "whole announcement: %.3f s heard, %.3f s of files, difference %+.0f ms (goal at most +100)\n", h, r, (h - r) * 1000
  printf "longest silence: %.1f ms in the recording, %.1f ms inside the files (goal: at most 20 ms more)\n", g, f
}'
