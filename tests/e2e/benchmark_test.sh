#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmark command of the README runs through and prints every figure with a number beside
# its yardstick (its timings are this machine's and no test's business), on a large list of
# 20,000 lines instead of a million, with the smallest font set alone. Usage:
# benchmark_test.sh BENCHMARK_SCRIPT PROGRAMS_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap end_test EXIT

KERBELIN_BENCH_LARGE_LINES=20000 KERBELIN_BENCH_PAIRS=1 KERBELIN_BENCH_IDLE_SECONDS=10 KERBELIN_BENCH_FONT_SETS=few KERBELIN_BIN=$2 bash "$1" 1 >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
cat "$work/out"
out=$(cat "$work/out")
number='[0-9]+(\.[0-9]+)?'
# row LABEL UNIT: a row that starts with LABEL and shows a number and UNIT.
row() {
  awk -v label="$1" -v unit="$2" -v number="$number" \
    'index($0, label) == 1 && substr($0, length(label) + 1) ~ ("^ +" number " " unit) { found = 1 } END { exit !found }' <<<"$out"
}
for figure in "first frame, 200 lines, no birthday today" "first frame, 200 lines, a birthday today" \
  "first frame, 10,000 lines, no birthday today" "first frame, 10,000 lines, a birthday today" \
  "first frame, 10,000 lines, a year missed" \
  "ends after Alt+Q closed the window" "ends after SIGTERM" "once-a-day exit, day already recorded" \
  "first frame, 20,000 lines, a year missed" "startup_eval, 20,000 lines" "  pinned to two cores" \
  "startup_eval, the same in Windows-1252" "startup_eval, the same, every line bad"; do
  check "the benchmark prints \"$figure\" in ms" 'row "$figure" ms'
done
check "the reminder's memory, libraries, wake-ups and check are measured" \
  'row "reminder: memory (PSS), 10,000 lines" MB && row "reminder: libraries loaded" "" && grep -Eq "^reminder: libraries loaded +$number +of them Qt Gui, Widgets, sound: 0 " <<<"$out" &&
   row "reminder: wake-ups when idle, per minute" "" && row "reminder: check of 10,000 lines" ms'
check "the first frame with the few fonts of Liberation and DejaVu is timed" \
  'grep -Eq "^first frame, [1-9][0-9]* faces: Liberation, DejaVu +$number ms" <<<"$out"'
check "the evaluation on every core is held to the evaluation on two" \
  'grep -Eq "^  every core \([0-9]+\) against two +$number ms +two cores $number ms +$number +<= 1.00" <<<"$out"'
check "the yardsticks are measured beside them" \
  '[ "$(grep -Ec "Qt window with a label $number ms +$number" <<<"$out")" = 6 ] \
   && [ "$(grep -Ec "wc -l $number ms +$number" <<<"$out")" = 2 ] \
   && [ "$(grep -Ec "the UTF-8 list $number ms +$number" <<<"$out")" = 2 ]'
check "the peak memory is measured on all three lists" '[ "$(grep -Ec "^  peak memory +$number MB" <<<"$out")" = 3 ]'
check "each typical first frame is timed in three runs against its goal" \
  '[ "$(grep -Ec "<= 1.15 \(runs: $number $number $number\)" <<<"$out")" = 5 ]'
check "Quit records today" 'grep -Eq "^  and Quit recorded today +yes" <<<"$out"'
check "the libraries and the memory of a shown window are counted" \
  'row "libraries loaded, window shown" "" && row "resident memory, window shown" MB && row "  peak memory" MB'
for phase in read "decode, parse and index" "today scan" "upcoming search" "missed search"; do
  check "the evaluation's phase \"$phase\" is timed" 'grep -Eq "^    $phase: $number ms" <<<"$out"'
done
for floor in "the file read whole" "lines by memchr $number /" "gather by day $number /"; do
  check "a phase is measured against its floor \"$floor\"" 'grep -Eq "^    [a-z, ]+ +$number ms +$floor" <<<"$out"'
done
# The evaluation's own output: a bad line with a NUL byte is printed whole, and what follows it.
printf 'Ha\0ns,\nAnna,1.1.1990\n' >"$work/nul.txt"
"$2/startup_eval" "$work/nul.txt" 12.03.2024 01.03.2024 2>/dev/null | tr '\0' '@' >"$work/nul.out"
check "startup_eval prints a bad line with a NUL byte whole" \
  "grep -qx \"Zeile 1: 'Ha@ns,': '' ist kein gültiger Integerwert\" \"\$work/nul.out\""
[ "$failures" = 0 ]
