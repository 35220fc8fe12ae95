#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The reminder that stays in the session, as a session has it: the autostart entry's start on a
# private session bus whose notification server is python3-dbusmock's (which records every Notify
# and sends ActionInvoked) or dunst, a system bus with dbusmock's logind (PrepareForSleep), and a
# clock of libfaketime's that jumps as a resume makes it jump. Run under with_xvfb.sh.
# Usage: reminder_test.sh KERBELIN
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
work=$(mktemp -d)
notification_bus=(/usr/bin/python3 "$e2e_dir/notification_bus.py")

# On exit, what the test started, each by its pid.
end_reminder_test() {
  local status=$?
  for process in ${reminder:-} ${notifier:-} ${logind:-} ${session_bus:-} ${system_bus:-}; do kill "$process" 2>/dev/null || true; done
  release_faked_clock
  (exit "$status")
  end_test
}
trap end_reminder_test EXIT
use_own_home
state="$HOME/.local/state/kerbelin/erinnert"

# Buses of the test's own that start no installed service (an installed dunst would be started
# by the first call otherwise): "no server" means none.
cat > "$work/bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
EOF
start_bus() {
  dbus-daemon --config-file="$work/bus.conf" --nofork --address="unix:path=$work/$1" 2>/dev/null &
  for _ in $(seq 100); do [ -S "$work/$1" ] && break; sleep 0.05; done
}
start_bus session-bus; session_bus=$!
start_bus system-bus; system_bus=$!
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system-bus"
/usr/bin/python3 -m dbusmock --template logind >"$work/logind.log" 2>&1 &
logind=$!

# The clock: a file libfaketime reads again each second; the system's own count of time goes on
# as it does in a suspend (timers run on it).
set_clock() { echo "@$1" > "$work/faketime"; sleep 1.1; }
set_clock "2027-03-11 10:00:00"
# libfaketime's processes share a semaphore and a memory object that the first of them makes,
# names to its children (FAKETIME_SHARED) and removes when it ends; the reminder, started
# detached, may start after the program that started it has ended, find them gone and end at
# once. A holder of the test's own makes them and keeps them for the test's length. Objects left
# by killed processes of earlier runs may take the name a process would give its own: another try.
hold_faked_clock() {
  for _ in $(seq 20); do
    env "LD_PRELOAD=$libfaketime" "FAKETIME_TIMESTAMP_FILE=$work/faketime" \
      sh -c 'printf "%s\n" "$FAKETIME_SHARED" > "$0.new" && mv "$0.new" "$0" && exec sleep infinity' "$work/shared" &
    clock_holder=$!
    for _ in $(seq 100); do [ -e "$work/shared" ] && break; sleep 0.05; done
    [ -s "$work/shared" ] && return
    kill "$clock_holder"; rm -f "$work/shared"
  done
  echo "libfaketime made no shared objects"; return 1
}
# release_faked_clock: the holder is killed, so the library cannot remove its objects itself.
release_faked_clock() {
  local names
  [ -z "${clock_holder:-}" ] || kill "$clock_holder" 2>/dev/null || true
  { read -r -a names < "$work/shared"; } 2>/dev/null || return 0
  rm -f "/dev/shm/sem.${names[0]#/}" "/dev/shm/${names[1]#/}"
}
hold_faked_clock
clock=(env "LD_PRELOAD=$libfaketime" "FAKETIME_TIMESTAMP_FILE=$work/faketime" FAKETIME_CACHE_DURATION=1
  FAKETIME_DONT_FAKE_MONOTONIC=1 "FAKETIME_SHARED=$(cat "$work/shared")")

# start_notifier [CAPABILITIES]: the mocked server, with actions unless told otherwise.
start_notifier() {
  /usr/bin/python3 -m dbusmock --template notification_daemon -p "{\"capabilities\": \"${1:-body body-markup actions}\"}" \
    >"$work/notifier.log" 2>&1 &
  notifier=$!
  for _ in $(seq 200); do "${notification_bus[@]}" notifications >/dev/null 2>&1 && return; sleep 0.1; done
  echo "the mocked notification server did not start"; cat "$work/notifier.log"
}
stop_notifier() { kill "$notifier"; wait "$notifier" 2>/dev/null || true; notifier=; }
notifications() { "${notification_bus[@]}" notifications 2>/dev/null || true; }
count() { notifications | wc -l; }
# wait_for_count N [SECONDS]: until N notifications were sent (10 s by default).
wait_for_count() {
  for _ in $(seq $((${2:-10} * 10))); do [ "$(count)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}
last() { notifications | tail -n 1; }
field() { /usr/bin/python3 -c 'import json, sys; print(json.loads(sys.stdin.read() or "{}").get(sys.argv[1], ""))' "$1"; }

reminder_pid() {
  /usr/bin/python3 -c 'import dbus; print(dbus.SessionBus().get_object("org.freedesktop.DBus", "/").GetConnectionUnixProcessID("org.kerbelin.kerbelin.Reminder", dbus_interface="org.freedesktop.DBus"))' 2>/dev/null
}
# running PID: the process runs (a process that ended may wait as a zombie to be reaped).
running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]; }
# session_start: the autostart entry's start, as a session makes it, on a day already recorded
# (no window); sets $reminder once it runs.
session_start() {
  sed -i "s|^Datum=.*|Datum=$(date -d "$(cut -c2- "$work/faketime")" +%d.%m.%Y)|" "$ini"
  (cd "$work/list" && "${clock[@]}" "$program" --session-start 2>>"$work/stderr.log")
  reminder=
  for _ in $(seq 600); do reminder=$(reminder_pid) && [ -n "$reminder" ] && return; sleep 0.1; done
  echo "no reminder runs"
  cat "$work/stderr.log"
  pgrep -af kerbelin-reminder || true
}
# reminder_named: the bus has a reminder by its name (asked of the bus itself, which answers yes
# or no, never nothing).
reminder_named() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kerbelin.kerbelin.Reminder 2>/dev/null | grep -q 'boolean true'
}
# stop_reminder: ends the running reminder and waits until it has ended and the bus has let go of
# its name, which a new one must claim (a new one that finds it taken ends, as a second one does).
stop_reminder() {
  kill "$reminder" 2>/dev/null || true
  for _ in $(seq 600); do running "$reminder" || break; sleep 0.05; done
  for _ in $(seq 600); do reminder_named || break; sleep 0.05; done
  reminder=
}

cd "$work/list"
printf 'Hans Otto Meier,14.3.1952\nAnna Berg,12.3.1980\nOtto Lang,13.3.1970\nKarl Klein,20.3.1990\nEva Roth,25.3.\n' > KERBELIN.TXT
"$program" --autostart >/dev/null
check "the autostart entry starts the session's start" \
  'grep -qx "Exec=\"$program\" --session-start" "$HOME/.config/autostart/kerbelin.desktop"'
# Once a day, this day recorded: the session's start shows no window, the reminder runs all the same.
mkdir -p "$HOME/.config"
printf '[Aufrufdatum]\nDatum=11.03.2027\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=1\n' > "$ini"

start_notifier
set_clock "2027-03-11 10:00:00"
session_start
check "the session's start leaves a reminder running" '[ -n "$reminder" ]'
wait_for_count 1 || true
check "on 11.03. with the lead time of 3 days: one notification" '[ "$(count)" = 1 ]'
check "it names Hans Otto Meier on Sunday, 14.03., in 3 days ($(last | field body))" \
  '[[ "$(last | field body)" == *"So, 14.03., in 3 Tagen: Hans Otto Meier wird 75"* ]]'
check "as Kerbelin's, with the desktop-entry hint and the two actions" \
  '[ "$(last | field app)" = Kerbelin ] && [ "$(last | field desktop-entry)" = kerbelin ] &&
   [[ "$(last | field actions)" == *"oeffnen"*"Öffnen"*"morgen"*"Morgen erinnern"* ]]'
check "the reminder has no widgets and no sound library" \
  '! grep -qE "libQt6(Widgets|Gui|Multimedia)|libsndfile|kerbelin-sound" "/proc/$reminder/maps"'
check "no window is shown on a day already recorded" '[ -z "$(xdotool search --onlyvisible --name "^Kerbelin" 2>/dev/null)" ]'
second=0
(cd "$work/list" && timeout 5 "$(dirname "$program")/../lib/kerbelin/kerbelin-reminder" "$program") || second=$?
check "a second reminder in the session ends at once with status 0 (status $second)" '[ "$second" = 0 ] && running "$reminder"'

stop_reminder
session_start
sleep 2
check "none again that day after a restart of the session" '[ -n "$reminder" ] && [ "$(count)" = 1 ]'

# A resume: the clock has jumped from 11.03. 23:59 to 14.03. 10:00.
set_clock "2027-03-11 23:59:00"
set_clock "2027-03-14 10:00:00"
"${notification_bus[@]}" resume
wait_for_count 2 || true
body=$(last | field body)
check "after the resume: one notification" '[ "$(count)" = 2 ]'
check "of today's birthday, with its age, and of those missed on 12. and 13.03. ($body)" \
  '[[ "$body" == "So, 14.03., heute: Hans Otto Meier wird 75"$'\''\n'\''"Fr, 12.03., vor 2 Tagen: Anna Berg wurde 47"$'\''\n'\''"Sa, 13.03., gestern: Otto Lang wurde 57" ]]'

# "Morgen erinnern": the same birthdays again the next day at the time of day, not before.
"${notification_bus[@]}" invoke "$(last | field id)" morgen
for _ in $(seq 50); do grep -q '^erneut ' "$state" 2>/dev/null && break; sleep 0.1; done
set_clock "2027-03-15 08:00:00"
"${notification_bus[@]}" resume
sleep 2
check "snoozed: nothing on the next day before 09:00" '[ "$(count)" = 2 ]'
set_clock "2027-03-15 09:00:30"
"${notification_bus[@]}" resume
wait_for_count 3 || true
check "snoozed: again on the next day at 09:00 ($(last | field body))" \
  '[ "$(count)" = 3 ] && [ "$(last | field summary)" = "Geburtstage: 3 erneut" ] &&
   [[ "$(last | field body)" == *"So, 14.03., gestern: Hans Otto Meier wurde 75"* ]]'

# "Öffnen" on a day already recorded, once a day: the window shows.
sed -i 's|^Datum=.*|Datum=15.03.2027|' "$ini"
"${notification_bus[@]}" invoke "$(last | field id)" oeffnen
wid=$(wait_for_window || true)
check "\"Öffnen\" shows the window on a day already recorded" '[ -n "$wid" ]'
[ -n "$wid" ] && kill "$(xdotool getwindowpid "$wid")" 2>/dev/null || true

# A change of the clock alone, no resume announced: within a minute. A birthday without a year
# says no age.
set_clock "2027-03-25 10:00:00"
wait_for_count 4 70 || true
check "a change of the clock: a notification within a minute, without an age for a birthday without a year ($(last | field body))" \
  '[ "$(count)" = 4 ] && [[ "$(last | field body)" == *"Do, 25.03., heute: Eva Roth hat Geburtstag"* ]]'

# No server: nothing fails; a server started later gets the notification at the next check
# (a minute at most): dunst, a real server, whose history tells what it showed.
stop_notifier
set_clock "2027-04-12 10:00:00"
printf 'Frieda Kahl,12.4.1937\n' >> KERBELIN.TXT
"${notification_bus[@]}" resume
sleep 3
check "without a notification server the reminder goes on, and no window or box shows" \
  'running "$reminder" && [ -z "$(xdotool search --onlyvisible --name "^Kerbelin" 2>/dev/null)" ]'
dunst >"$work/dunst.log" 2>&1 &
notifier=$!
shown=
for _ in $(seq 700); do
  dunstctl close-all 2>/dev/null || true # the history holds what was shown and closed
  shown=$(dunstctl history 2>/dev/null | grep -o '"Mo, 12.04., heute: Frieda Kahl wird 90"' || true)
  [ -n "$shown" ] && break
  sleep 0.1
done
check "a server started later shows the notification at the next check (dunst: ${shown:-nothing})" '[ -n "$shown" ]'
check "dunst has it as Kerbelin's" 'dunstctl history | grep -A3 "\"appname\"" | grep -q "\"Kerbelin\""'
kill "$notifier"; wait "$notifier" 2>/dev/null || true; notifier=

# 29 February on 28.02.2027 under each rule: on the day itself, the day after, or not at all.
start_notifier
printf 'Lea Sprung,29.2.2000\n' > KERBELIN.TXT
for rule in 0 1 2; do
  stop_reminder
  rm -f "$state"
  "${notification_bus[@]}" clear
  set_clock "2027-02-28 10:00:00"
  printf '[Aufrufdatum]\nDatum=28.02.2027\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=1\n[Schaltjahr]\nSchaltjahr=%s\n' "$rule" > "$ini"
  session_start
  wait_for_count 1 3 || true
  case $rule in
  0) expected="So, 28.02., heute: Lea Sprung wird 27" ;;
  1) expected="Mo, 01.03., morgen: Lea Sprung wird 27" ;;
  2) expected= ;;
  esac
  check "29 February under rule $rule on 28.02.2027: ${expected:-none} (got $(last | field body))" '[ "$(last | field body)" = "$expected" ]'
done

# Without actions on the server, no buttons; a list that cannot be read is named once.
stop_notifier
start_notifier "body"
stop_reminder
rm -f "$state"
set_clock "2027-03-14 10:00:00"
printf 'Hans Otto Meier,14.3.1952\n' > KERBELIN.TXT
session_start
wait_for_count 1 || true
check "a server without actions gets no buttons" '[ "$(count)" = 1 ] && [ "$(last | field actions)" = "[]" ]'
rm KERBELIN.TXT
mkdir KERBELIN.TXT
set_clock "2027-03-15 10:00:00"
"${notification_bus[@]}" resume
wait_for_count 2 || true
"${notification_bus[@]}" resume
sleep 2
check "a list that cannot be read is named once ($(last | field summary))" \
  '[ "$(count)" = 2 ] && [ "$(last | field summary)" = "Die Geburtstagsliste kann nicht gelesen werden" ]'

# SIGTERM and SIGHUP end it at once; so does switching the notifications off.
for signal in TERM HUP; do
  kill -s "$signal" "$reminder"
  ended=no
  for _ in $(seq 20); do running "$reminder" || { ended=yes; break; }; sleep 0.05; done
  check "SIG$signal ends the reminder at once" '[ "$ended" = yes ]'
  for _ in $(seq 100); do [ -z "$(reminder_pid)" ] && break; sleep 0.05; done # the bus lets go of its name
  session_start
done
printf '[Benachrichtigung]\nBenachrichtigung=0\n' >> "$ini"
ended=no
for _ in $(seq 700); do running "$reminder" || { ended=yes; break; }; sleep 0.1; done
check "notifications switched off: the reminder ends within a minute" '[ "$ended" = yes ]'
reminder=

# A reminder that cannot be started (the program alone, without its modules' folder): a start
# that shows no window names it on the error output, which the session's log keeps.
mkdir -p "$work/alone"
cp "$program" "$work/alone/"
sed -i "s|^Datum=.*|Datum=$(date -d "$(cut -c2- "$work/faketime")" +%d.%m.%Y)|" "$ini"
unstarted=$(cd "$work/list" && "${clock[@]}" "$work/alone/kerbelin" --session-start 2>&1 >/dev/null || true)
check "a reminder that cannot be started is named ($unstarted)" \
  '[[ "$unstarted" == "kerbelin: Die Erinnerung ($work/lib/kerbelin/kerbelin-reminder) fehlt oder ist nicht ausführbar" ]] || [ -e /usr/local/lib/kerbelin ]'

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" -eq 0 ]
