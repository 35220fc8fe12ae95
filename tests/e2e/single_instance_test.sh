#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One Kerbelin per desktop session, as a desktop has it: autostart's Kerbelin is running and
# announcing a birthday when the user clicks the menu entry. The second start brings the running
# window to the front and ends within a second with status 0: no second window, no second
# announcement (the null sink's recording holds one), no write of the settings. A killed first
# instance blocks no later start. The same without a session bus, through the socket in the
# runtime folder. Run under with_session_bus.sh and with_xvfb.sh.
# Usage: single_instance_test.sh KERBELIN VOICE_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
voice=$2
work=$(mktemp -d)
trap end_test EXIT
use_own_home
mkdir -p "$HOME/.config"
cd "$work/list"
printf 'Tom Eva Ott,15.12.1990\nAnna Berg,20.12.1980\n' > KERBELIN.TXT
printf '[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=%s/\n[Aufruf]\nAufruf=0\n' "$voice" > "$ini"
mapfile -t files < <(voice_files "$voice" Kerbelin O t t)
expected=$(total_duration "${files[@]}")
start_window_manager

# first_start: a start; how long it took to show its window (ms) in $shown_after.
first_start() {
  local started
  started=$(date +%s%N)
  "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
  pid=$!
  wid=$(wait_for_window || true)
  shown_after=$((($(date +%s%N) - started) / 1000000))
}
# second_start: another start meanwhile, from a launcher with startup notification (the launch's
# id in DESKTOP_STARTUP_ID); its status in $second, how long it ran (ms) in $took.
second_start() {
  local started
  started=$(date +%s%N)
  second=0
  DESKTOP_STARTUP_ID=$launch timeout 10 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" || second=$?
  took=$((($(date +%s%N) - started) / 1000000))
}
minimised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
windows() { xdotool search --onlyvisible --name '^Kerbelin   V3.2$' | wc -l; }

# one_at_a_time HOW: the first start's window, minimised, and a second start; then a first start
# killed and a start after it.
one_at_a_time() {
  local how=$1
  first_start
  check "$how: the first start shows its window" '[ -n "$wid" ]'
  xdotool windowminimize --sync "$wid"
  local before
  before=$(md5sum < "$ini")
  launch="kerbelin-test-$RANDOM"_TIME0
  /usr/bin/python3 "$e2e_dir/startup_notification.py" watch 4 > "$work/startup-messages" &
  local watcher=$!
  for _ in $(seq 50); do [ -s "$work/startup-messages" ] && break; sleep 0.1; done
  second_start
  # Within a second, or, in a build slower than that (the sanitizers'), no slower than a first
  # start takes to show its window.
  local limit=$((shown_after > 1000 ? shown_after : 1000))
  check "$how: a second start ends with status 0 within a second (status $second, $took ms, limit $limit ms)" \
    '[ "$second" = 0 ] && [ "$took" -lt "$limit" ]'
  for _ in $(seq 50); do minimised "$wid" || break; sleep 0.1; done
  check "$how: the running window is restored and in front" '! minimised "$wid" && [ "$(xdotool getactivewindow)" = "$wid" ]'
  check "$how: one window" '[ "$(windows)" = 1 ]'
  check "$how: the second start wrote nothing" '[ "$(md5sum < "$ini")" = "$before" ]'
  wait "$watcher"
  # Its launcher's busy cursor ends with the start, not some seconds later.
  check "$how: the second start ends its launch's feedback ($(tail -n +2 "$work/startup-messages" | tr '\n' ' '))" \
    'grep -qxF "remove: ID=\"$launch\"" "$work/startup-messages"'
}

start_null_sink_server
one_at_a_time "on the session bus"
# Quit waits for the announcement: then the recording holds all there was to hear.
quit_and_hear
check "one announcement was heard (${expected} s for one, heard ${heard} s)" 'within 0.25 "$expected" "$heard"'

crashed_first() {
  local how=$1
  first_start
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  first_start
  check "$how: after a first instance was killed, a start shows its window" '[ -n "$wid" ]'
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
crashed_first "on the session bus"

# Without a session bus (a bare X session, a start over ssh -X).
unset DBUS_SESSION_BUS_ADDRESS
one_at_a_time "without a session bus"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
crashed_first "without a session bus"
check "the socket and its lock are in the runtime folder, for the user only" \
  '[ "$(stat -c %a "$XDG_RUNTIME_DIR"/kerbelin-*.lock)" = 600 ] && [ -S "$(ls "$XDG_RUNTIME_DIR"/kerbelin-*.socket)" ] &&
   [ "$(stat -c %a "$XDG_RUNTIME_DIR"/kerbelin-*.socket)" = 600 ]'

# A start that shows nothing (the session's, once a day, the day already recorded) ends its
# launch's feedback too.
sed -i 's|^Aufruf=.*|Aufruf=1|; s|^Datum=.*|Datum=15.12.2026|' "$ini"
launch="kerbelin-test-$RANDOM"_TIME0
/usr/bin/python3 "$e2e_dir/startup_notification.py" watch 3 > "$work/startup-messages" &
watcher=$!
for _ in $(seq 50); do [ -s "$work/startup-messages" ] && break; sleep 0.1; done
status=0
DESKTOP_STARTUP_ID=$launch timeout 10 "${at_test_time[@]}" "$program" --session-start 2>>"$work/stderr.log" || status=$?
wait "$watcher"
check "a start on a day already recorded ends with status 0 ($status) and ends its launch's feedback ($(tail -n +2 "$work/startup-messages" | tr '\n' ' '))" \
  '[ "$status" = 0 ] && grep -qxF "remove: ID=\"$launch\"" "$work/startup-messages"'

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" -eq 0 ]
