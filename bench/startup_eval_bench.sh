#!/usr/bin/env bash
# Times the list evaluation of a start on generated lists of 1,000, 100,000 and 1,000,000 lines
# beside `wc -l` on the same file, and reports the peak memory against twice the file's size
# plus 10 MB. Needs a build (scripts/build.sh). Usage: startup_eval_bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The best of `runs` wall times of a command, in milliseconds, and its peak memory in KiB.
best_of() {
  local best=999999999 peak=0
  for _ in $(seq "$runs"); do
    local start end kib
    start=$(date +%s%N)
    /usr/bin/time -o "$work/peak" -f "%M" "$@" >/dev/null 2>&1
    kib=$(tail -n 1 "$work/peak")
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    (( ms < best )) && best=$ms
    (( kib > peak )) && peak=$kib
  done
  echo "$best $peak"
}

printf '%10s %10s %10s %8s %10s %10s\n' lines "eval ms" "wc ms" ratio "peak KiB" "limit KiB"
for lines in 1000 100000 1000000; do
  list="$work/list_$lines.txt"
  bash "$root/bench/make_list.sh" "$lines" "$list"
  read -r eval_ms peak < <(best_of "$root/build/bin/startup_eval" "$list" 15.12.2026)
  read -r wc_ms _ < <(best_of wc -l "$list")
  size_kib=$(( $(stat -c %s "$list") / 1024 ))
  ratio=$(awk -v a="$eval_ms" -v b="$wc_ms" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }')
  printf '%10s %10s %10s %8s %10s %10s\n' "$lines" "$eval_ms" "$wc_ms" "$ratio" "$peak" $(( 2 * size_kib + 10240 ))
done
