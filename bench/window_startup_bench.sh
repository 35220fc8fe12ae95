#!/usr/bin/env bash
# Times the program from exec until its window is mapped under Xvfb, with a list of 10,000
# lines, beside a minimal Qt Widgets window; and the once-a-day exit beside a Qt application
# that quits at once. Needs a build (scripts/build.sh). Usage: window_startup_bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME/.config" "$XDG_RUNTIME_DIR" "$work/list"
chmod 700 "$XDG_RUNTIME_DIR"
bash "$root/bench/make_list.sh" 10000 "$work/list/KERBELIN.TXT"
today=$(date +%d.%m.%Y)
yesterday=$(date -d yesterday +%d.%m.%Y)
settings() { printf '[Aufrufdatum]\nDatum=%s\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=%s\n' "$1" "$2" > "$HOME/.config/Kerbelin.ini"; }

export root work runs
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  cd "$work/list"
  # The median of `runs` timings of a command, in milliseconds.
  median() {
    for _ in $(seq "$runs"); do "$root/build/bin/map_timer" "$@" | awk "{ print \$2 }"; done |
      sort -n | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"
  }
  '"$(declare -f settings)"'
  settings '"$yesterday"' 0
  program=$(median "$root/build/bin/kerbelin")
  settings 01.01.2000 0
  missed_year=$(median "$root/build/bin/kerbelin")
  minimal=$(median "$root/build/bin/minimal_window")
  settings '"$today"' 1
  exit_path=$(median "$root/build/bin/kerbelin")
  quit=$(median "$root/build/bin/minimal_window" --quit)
  awk -v p="$program" -v y="$missed_year" -v m="$minimal" -v e="$exit_path" -v q="$quit" "BEGIN {
    printf \"window mapped, last call yesterday: kerbelin %.1f ms, minimal Qt window %.1f ms, ratio %.2f (goal 1.3)\n\", p, m, p / m
    printf \"window mapped, a year missed (the whole list in Memo4): kerbelin %.1f ms, ratio %.2f\n\", y, y / m
    printf \"once-a-day exit: kerbelin %.1f ms, Qt quitting at once %.1f ms, ratio %.2f (goal 1.2)\n\", e, q, e / q
  }"
'
