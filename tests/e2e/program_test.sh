#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built program as a user meets it: a real X server (run under xvfb-run), a faked date, a
# home and working directory of its own. Usage: program_test.sh KERBELIN ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
trap end_test EXIT
use_own_home # no sound server at all, as on many machines: the program says nothing about it
cd "$work/list"
printf 'Hans Otto Meier,15.12.1950\nAnna Berg,20.12.1980\n' > kerbelin.txt


start() { "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!; }

# A first start writes the seven keys in their order and shows the window.
start
wid=$(wait_for_window || true)
check "first start shows the window" '[ -n "$wid" ]'
# The first start's settings are written before the window is shown.
import -window "$wid" "$artifacts/kerbelin-window.png"
check "first start writes the seven sections in order" \
  '[ "$(grep -o "^\[.*\]" "$ini" | tr -d "\n")" = "[Aufrufdatum][Top][Left][Width][Height][Sprachausgabe-Pfad][Aufruf]" ]'
check "first start records today" 'grep -qx "Datum=15.12.2026" "$ini"'
check "nothing is printed on a day with a birthday and no sound server" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

# Alt+Q records the call and ends the program with status 0.
set_value Datum 14.12.2026
set_value Aufruf 1
start
wid=$(wait_for_window || true)
check "a day not yet recorded shows the window" '[ -n "$wid" ]'
xdotool windowfocus --sync "$wid"
# Typed into the focused window (XTEST), so that press and release both arrive even though the
# window closes at the press.
xdotool key --clearmodifiers alt+q
wait_for_end
check "Alt+Q ends the program with status 0 (got $status)" '[ "$status" = 0 ]'
check "Alt+Q records today" 'grep -qx "Datum=15.12.2026" "$ini"'

# Once a day: the session's start (the autostart entry's option) a second time that day ends at
# once, shows nothing and writes nothing; a start from the menu or a terminal shows the window.
before=$(md5sum < "$ini")
"${at_test_time[@]}" "$program" --session-start 2>>"$work/stderr.log" & pid=$!
wait_for_end
check "the session's second start in once-a-day mode ends with status 0 (got $status)" '[ "$status" = 0 ]'
check "the session's second start in once-a-day mode writes nothing" '[ "$(md5sum < "$ini")" = "$before" ]'
start
wid=$(wait_for_window || true)
check "a start from the menu on a day already recorded shows the window" '[ -n "$wid" ]'
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
check "and writes nothing either" '[ "$(md5sum < "$ini")" = "$before" ]'

# Call mode 2 shows the window at every start.
set_value Aufruf 2
start
wid=$(wait_for_window || true)
check "call mode 2 shows the window again" '[ -n "$wid" ]'
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

echo "screenshot: $artifacts/kerbelin-window.png"
[ "$failures" -eq 0 ]
