#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every performance figure of Kerbelin in one run, each beside its yardstick measured in the same
# run on this machine, and its goal: the first painted frame (lists of 200 and 10,000 lines with
# and without a birthday today, three runs of at least 15 pairs each against a Qt window of one
# label; the 200 lines without a birthday again with each of three font sets installed, few, a
# desktop's and every Noto font, bench/font_sets.sh; a year missed; a list of 1,000,000 lines),
# how long the process lives on after its window closes or after SIGTERM, the once-a-day exit,
# the libraries and memory of a started window, and the list evaluation of a start on the million
# lines against `wc -l`, on every core and pinned to two, by phase, each phase against its floor
# (bench/eval_floors.cpp), and on the same lines in Windows-1252 and all bad against the UTF-8
# list; the reminder that stays in the session: its memory, libraries, wake-ups when idle and
# the time of its check. Every start is timed as a whole process by its parent
# (bench/window_timer.cpp to the first frame, bench/process_timer.cpp to the end), the two commands of a row in turn.
# Timings are medians of RUNS runs. KERBELIN_BENCH_LARGE_LINES sizes the large list (1000000 by
# default; the benchmark's own test takes a small one, as its figures are no test's business),
# KERBELIN_BENCH_PAIRS the first frame's pairs (at least 15 by default), KERBELIN_BENCH_IDLE_SECONDS
# how long the reminder's wake-ups are counted (600 by default), and
# KERBELIN_BENCH_FONT_SETS the font sets ("few desktop noto" by default; their packages are
# fetched once, into build/bench-fonts).
# Needs a build (scripts/build.sh, or the programs' folder in
# KERBELIN_BIN) and the packages of scripts/install-deps.sh. Usage: bench/benchmark.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${KERBELIN_BIN:-$root/build/bin}" && pwd)
export KERBELIN_BIN=$bin
export large_lines=${KERBELIN_BENCH_LARGE_LINES:-1000000}
# The large list's size as the rows name it: 1,000,000.
large_label=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$large_lines")

if [ "${1:-}" != --on-display ]; then
  export runs=${1:-7}
  export work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # A home of its own: no sound server and no settings of the user's take part.
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  unset XDG_CONFIG_HOME PULSE_SERVER
  mkdir -p "$HOME/.config" "$XDG_RUNTIME_DIR" "$work/small" "$work/large"
  chmod 700 "$XDG_RUNTIME_DIR"
  bash "$root/bench/make_list.sh" 10000 "$work/small/KERBELIN.TXT"
  # The first frame's lists: 200 and 10,000 lines, without a birthday today and with one.
  today_day=$(date +%-d.%-m.)
  for lines in 200 10000; do
    mkdir -p "$work/without-$lines" "$work/with-$lines"
    bash "$root/bench/make_list.sh" "$lines" "$work/without-$lines/KERBELIN.TXT"
    awk -F, -v d="$today_day" 'substr($2, 1, length(d)) != d' "$work/without-$lines/KERBELIN.TXT" >"$work/without-$lines/list"
    mv "$work/without-$lines/list" "$work/without-$lines/KERBELIN.TXT"
    { cat "$work/without-$lines/KERBELIN.TXT"; echo "Heute Hat Geburtstag,${today_day}1990"; } >"$work/with-$lines/KERBELIN.TXT"
  done
  bash "$root/bench/make_list.sh" "$large_lines" "$work/large/KERBELIN.TXT"
  # The font sets, each a line "NAME FACES FONTCONFIG_FILE"; one that cannot be built gets a row
  # that says so.
  export font_sets="$work/font-sets"
  # shellcheck disable=SC2086
  bash "$root/bench/font_sets.sh" ${KERBELIN_BENCH_FONT_SETS:-few desktop noto} >"$font_sets" || true
  # A session bus of its own as well, as every desktop session has one: no Kerbelin of the
  # user's answers a start of the benchmark's (which would then show no window), and neither
  # program has the bus library launch a bus for the display.
  # The bus daemon's note that it may not raise its file limit (as root in a container) is left out.
  status=0
  { dbus-run-session -- bash "$root/tests/e2e/with_xvfb.sh" bash "$0" --on-display 2>&1 1>&3 3>&- |
    { grep -v 'Failed to set fd limit' >&2 || true; }; } 3>&1 || status=$?
  exit "$status"
fi

today=$(date +%d.%m.%Y)
yesterday=$(date -d yesterday +%d.%m.%Y)
year_ago=$(date -d '1 year ago' +%d.%m.%Y)
settings() { printf '[Aufrufdatum]\nDatum=%s\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=%s\n' "$1" "${2:-0}" > "$HOME/.config/Kerbelin.ini"; }

# timed TAG FIELD COMMAND...: one run of window_timer COMMAND..., with the settings rewritten
# first; prints TAG and the number after FIELD in its output.
timed() {
  local tag=$1 field=$2
  shift 2
  settings "$last_call" "$call_mode"
  "$bin/window_timer" "$@" | awk -v t="$tag" -v f="$field" '{ for (i = 1; i < NF; i++) if ($i == f) print t, $(i + 1) }'
}
# medians TAG...: the median of each tag's numbers, in the order of the tags.
medians() {
  sort -k1,1 -k2n | awk -v tags="$*" '{ v[$1, ++n[$1]] = $2 }
    END { split(tags, t, " "); for (i = 1; t[i] != ""; i++) printf "%s%s", (i > 1 ? " " : ""), v[t[i], int((n[t[i]] + 1) / 2)]; print "" }'
}
# median FIELD COMMAND...: the median over $runs runs of the number after FIELD.
median() {
  for _ in $(seq "$runs"); do timed k "$@"; done | medians k
}
# paired FIELD COMMAND...: the same, run in turn with the minimal Qt window, so that both see the
# same state of the machine; prints both medians. $pairs pairs (RUNS when unset).
paired() {
  local field=$1
  shift
  for _ in $(seq "${pairs:-$runs}"); do
    timed m "$field" "$bin/minimal_window"
    timed k "$field" "$@"
  done | medians k m
}
row() { printf '%-44s %12s   %-32s %7s   %s\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The libraries mapped and the resident memory of a program once its window shows.
footprint() {
  "$@" & local pid=$!
  timeout 20 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
  sleep 0.5
  local libraries kib
  libraries=$(grep -o '/[^ ]*\.so[^ /]*$' "/proc/$pid/maps" | sort -u | wc -l)
  kib=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$libraries $((kib / 1024))"
}

row "figure" "kerbelin" "yardstick" "ratio" "goal"
last_call=$yesterday call_mode=0
cd "$work/small"
# Once untimed, so that no timing includes building the new home's font cache.
settings "$last_call"
"$bin/window_timer" "$bin/kerbelin" >/dev/null
"$bin/window_timer" "$bin/minimal_window" >/dev/null
# The first frame of a typical start (the call recorded yesterday), three runs of at least 15
# alternating pairs each (KERBELIN_BENCH_PAIRS sets another number: the benchmark's own test
# takes one): the figures of the last run, the largest ratio of the three, and the three ratios
# after the goal.
pairs=${KERBELIN_BENCH_PAIRS:-$(( runs > 15 ? runs : 15 ))}
for lines in 200 10000; do
  for kind in without with; do
    cd "$work/$kind-$lines"
    ratios=()
    for _ in 1 2 3; do
      read -r typical minimal < <(paired painted "$bin/kerbelin")
      ratios+=("$(ratio "$typical" "$minimal")")
    done
    worst=$(printf '%s\n' "${ratios[@]}" | sort -n | tail -n 1)
    what="no birthday today"
    [ "$kind" = with ] && what="a birthday today"
    row "first frame, $(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$lines") lines, $what" "$typical ms" \
      "Qt window with a label $minimal ms" "$worst" "<= 1.15 (runs: ${ratios[*]})"
  done
done
# The same start as the first row's with each font set installed alone.
cd "$work/without-200"
declare -A font_set_label=([few]="Liberation, DejaVu" [desktop]="a desktop's" [noto]="all of Noto")
for set in ${KERBELIN_BENCH_FONT_SETS:-few desktop noto}; do
  read -r _ faces fonts_conf < <(awk -v s="$set" '$1 == s' "$font_sets")
  if [ -z "${fonts_conf:-}" ]; then
    row "first frame, font set $set" "not built" "" "" "see bench/font_sets.sh"
    continue
  fi
  label="first frame, $(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$faces") faces: ${font_set_label[$set]:-$set}"
  export FONTCONFIG_FILE=$fonts_conf
  "$bin/window_timer" "$bin/kerbelin" >/dev/null
  "$bin/window_timer" "$bin/minimal_window" >/dev/null
  ratios=()
  for _ in 1 2 3; do
    read -r typical minimal < <(paired painted "$bin/kerbelin")
    ratios+=("$(ratio "$typical" "$minimal")")
  done
  unset FONTCONFIG_FILE
  worst=$(printf '%s\n' "${ratios[@]}" | sort -n | tail -n 1)
  row "$label" "$typical ms" "Qt window with a label $minimal ms" "$worst" "<= 1.15 (runs: ${ratios[*]})"
done

cd "$work/small"
last_call=$year_ago
read -r missed minimal < <(paired painted "$bin/kerbelin")
row "first frame, 10,000 lines, a year missed" "$missed ms" "Qt window with a label $minimal ms" "$(ratio "$missed" "$minimal")" "<= 1.30"
unset pairs

last_call=$yesterday
quit_exit=$(median exit --quit-key "$bin/kerbelin")
close_exit=$(median exit --close "$bin/minimal_window")
row "ends after Alt+Q closed the window" "$quit_exit ms" "Qt window closed $close_exit ms" "" "<= 100 ms"
settings "$last_call" 0
"$bin/window_timer" --quit-key "$bin/kerbelin" >/dev/null
row "  and Quit recorded today" "$(grep -qx "Datum=$today" "$HOME/.config/Kerbelin.ini" && echo yes || echo NO)" "" "" "yes"
term_exit=$(median exit --term "$bin/kerbelin")
minimal_term=$(median exit --term "$bin/minimal_window")
row "ends after SIGTERM" "$term_exit ms" "Qt window $minimal_term ms" "" "<= 100 ms"
last_call=$today call_mode=1
once=$(median ended "$bin/kerbelin" --session-start)
quitting=$(median ended "$bin/minimal_window" --quit)
row "once-a-day exit, day already recorded" "$once ms" "Qt program quitting $quitting ms" "$(ratio "$once" "$quitting")" "<= 1.20"

settings "$yesterday"
read -r libraries memory < <(footprint "$bin/kerbelin")
read -r minimal_libraries minimal_memory < <(footprint "$bin/minimal_window")
row "libraries loaded, window shown" "$libraries" "Qt window with a label $minimal_libraries" "$(ratio "$libraries" "$minimal_libraries")" "no sound libraries"
row "resident memory, window shown" "$memory MB" "Qt window with a label $minimal_memory MB" "$(ratio "$memory" "$minimal_memory")" ""

cd "$work/large"
last_call=$year_ago call_mode=0
large=$(median painted "$bin/kerbelin")
row "first frame, $large_label lines, a year missed" "$large ms" "" "" "<= 1000 ms"

# idlest_two_cores: the two cores that were idle longest over a fifth of a second, as "A,B": on a
# machine that others use too, a pair of fixed cores may be the busiest.
idlest_two_cores() {
  { awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat; sleep 0.2
    awk '/^cpu[0-9]/ { print substr($1, 4), $5 + $6 }' /proc/stat; } |
    awk '{ if ($1 in idle) idle[$1] = $2 - idle[$1]; else idle[$1] = $2 } END { for (c in idle) print idle[c], c }' |
    sort -k1,1nr -k2,2n | head -n 2 | awk '{ printf "%s%s", (NR > 1 ? "," : ""), $2 } END { print "" }'
}
# The list evaluation alone on the million lines (today 12 March 2024, last call 1 July 2023:
# about 700,000 lines missed), in turn with `wc -l`, the medians of at least 41 runs of each as
# whole processes: on every core, and pinned to two.
list="$work/large/KERBELIN.TXT"
# Each pair takes some 30 ms: many pairs cost little and span the seconds in which a shared
# machine slows down and speeds up again.
eval_runs=$(( runs > 41 ? runs : 41 ))
evaluation=("$bin/startup_eval" "$list" 12.03.2024 01.07.2023)
read -r eval_ms wc_ms < <("$bin/process_timer" "$eval_runs" -- "${evaluation[@]}" -- wc -l "$list")
row "startup_eval, $large_label lines" "$eval_ms ms" "wc -l $wc_ms ms" "$(ratio "$eval_ms" "$wc_ms")" "<= 4.00"
pair=$(idlest_two_cores)
read -r pinned_ms pinned_wc_ms < <(taskset -c "$pair" "$bin/process_timer" "$eval_runs" -- "${evaluation[@]}" -- wc -l "$list")
row "  pinned to two cores" "$pinned_ms ms" "wc -l $pinned_wc_ms ms" "$(ratio "$pinned_ms" "$pinned_wc_ms")" "<= 4.00 (cores $pair)"
row "  every core ($(nproc)) against two" "$eval_ms ms" "two cores $pinned_ms ms" "$(ratio "$eval_ms" "$pinned_ms")" "<= 1.00"
# peak_row LIST: the evaluation's peak memory on LIST against twice the file + 10 MB.
peak_row() {
  local peak limit
  peak=$(/usr/bin/time -f %M "$bin/startup_eval" "$1" 12.03.2024 01.07.2023 2>&1 >/dev/null | tail -n 1)
  limit=$(( 2 * $(stat -c %s "$1") / 1024 + 10240 ))
  row "  peak memory" "$((peak / 1024)) MB" "twice the file + 10 MB: $((limit / 1024)) MB" "$(ratio "$peak" "$limit")" "<= 1.00"
}
peak_row "$list"
echo "  phases of one run:"
"$bin/startup_eval" "$list" 12.03.2024 01.07.2023 2>&1 >/dev/null | sed 's/^/  /'
# Each phase, the best of $runs runs, against its floor on this machine (bench/eval_floors.cpp:
# the least work of the phase, without Kerbelin's code), on two threads as the phase runs.
phase_best() {
  for _ in $(seq "$runs"); do "$bin/startup_eval" "$list" 12.03.2024 01.07.2023 2>&1 >/dev/null; done |
    awk -F': ' -v p="$1" '$1 == "  " p { v = $2 + 0; if (best == "" || v < best) best = v } END { printf "%.1f\n", best }'
}
floors=$("$bin/eval_floors" "$list" 12.03.2024 01.07.2023)
floor() { awk -v f="$1" -v i="$2" '$1 == f { print $(i + 1) }' <<<"$floors"; }
echo "  phases against their floors (best of $runs; floors on one thread / two):"
read_ms=$(phase_best read)
row "    read" "$read_ms ms" "the file read whole $(floor read 1) ms" "$(ratio "$read_ms" "$(floor read 1)")" "<= 2.00"
parse_ms=$(phase_best "decode, parse and index")
row "    decode, parse and index" "$parse_ms ms" "lines by memchr $(floor index 1) / $(floor index 2) ms" \
  "$(ratio "$parse_ms" "$(floor index 2)")" "<= 2.00"
missed_ms=$(phase_best "missed search")
row "    missed search" "$missed_ms ms" "gather by day $(floor gather 1) / $(floor gather 2) ms" \
  "$(ratio "$missed_ms" "$(floor gather 2)")" "<= 2.00"

# The same lines in Windows-1252, and with every year broken ("1950" becomes "195x"): each
# evaluated in turn with the UTF-8 list, the medians of each.
iconv -f UTF-8 -t WINDOWS-1252 "$list" >"$work/large/windows-1252.txt"
sed 's/[0-9]$/x/' "$list" >"$work/large/all-bad.txt"
for variant in windows-1252 all-bad; do
  read -r variant_ms utf8_ms < <("$bin/process_timer" "$eval_runs" -- "$bin/startup_eval" "$work/large/$variant.txt" 12.03.2024 \
    01.07.2023 -- "${evaluation[@]}")
  label="startup_eval, the same in Windows-1252"
  [ "$variant" = all-bad ] && label="startup_eval, the same, every line bad"
  row "$label" "$variant_ms ms" "the UTF-8 list $utf8_ms ms" "$(ratio "$variant_ms" "$utf8_ms")" "<= 1.50"
  peak_row "$work/large/$variant.txt"
done

# The reminder that stays in the session, on the 10,000 lines, a notification server of
# python3-dbusmock's answering it: its memory (PSS) and libraries once its first check is sent,
# its wake-ups when idle (the voluntary context switches of all its threads, over
# KERBELIN_BENCH_IDLE_SECONDS, ten minutes by default), and the time of its check.
cd "$work/small"
settings "$yesterday"
"$bin/kerbelin" --autostart >/dev/null
/usr/bin/python3 -m dbusmock --template notification_daemon >/dev/null 2>&1 &
notifier=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.Notifications 2>/dev/null | grep -q true && break
  sleep 0.05
done
"$bin/../lib/kerbelin/kerbelin-reminder" "$bin/kerbelin" &
reminder=$!
sleep 2
pss=$(awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$reminder/smaps_rollup")
rss=$(awk '/^Rss:/ { printf "%.1f", $2 / 1024 }' "/proc/$reminder/smaps_rollup")
# PSS shares a library's pages among the processes that map it; RSS counts them whole.
row "reminder: memory (PSS), 10,000 lines" "$pss MB" "resident (RSS) $rss MB" "" "<= 20 MB"
reminder_libraries=$(grep -o '/[^ ]*\.so[^ /]*$' "/proc/$reminder/maps" | sort -u)
heavy=$(grep -cE 'libQt6(Gui|Widgets|Multimedia)|libsndfile|libsamplerate|kerbelin-sound' <<<"$reminder_libraries" || true)
row "reminder: libraries loaded" "$(wc -l <<<"$reminder_libraries")" "of them Qt Gui, Widgets, sound: $heavy" "" "none of those"
switches() { cat /proc/"$reminder"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
idle=${KERBELIN_BENCH_IDLE_SECONDS:-600}
before=$(switches)
sleep "$idle"
after=$(switches)
row "reminder: wake-ups when idle, per minute" "$(awk -v n=$((after - before)) -v s="$idle" 'BEGIN { printf "%.1f", n * 60 / s }')" \
  "context switches in $idle s: $((after - before))" "" "<= 1"
kill "$reminder" "$notifier"; wait "$reminder" "$notifier" 2>/dev/null || true
read -r check_ms _ < <("$bin/reminder_check" "$work/small/KERBELIN.TXT" "$runs")
row "reminder: check of 10,000 lines" "$check_ms ms" "" "" "<= 10 ms"
