#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A file system on which every lock fails with ENOLCK (NFSv3 without its lock service, some FUSE
# mounts), made by the library NO_LOCKS in LD_PRELOAD: imports, a first start and Quit write
# without waiting, saying once that they write unlocked. And SIGTERM while a start-up message box
# is open ends the program. Run under with_session_bus.sh and with_xvfb.sh.
# Usage: no_locks_test.sh KERBELIN NO_LOCKS
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
program=$1
no_locks=$2
work=$(mktemp -d)
trap end_test EXIT
use_own_home
cd "$work/list"
start_window_manager
start_accessibility_bus
unlocked=(env "LD_PRELOAD=$libfaketime $no_locks" "FAKETIME=@${TEST_TIME:-2026-12-15 09:00:00}")
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# An import waits for no lock: it takes as long as one where locks work, and says once why it
# writes unlocked.
cards Neu 3 > n.vcf
printf 'Anna Berg,15.12.1980\n' > KERBELIN.TXT
started=$(date +%s%N)
"$program" --import n.vcf > locked.out 2>&1
locked=$(ms_since "$started")
printf 'Anna Berg,15.12.1980\n' > KERBELIN.TXT
started=$(date +%s%N)
status=0
"${unlocked[@]}" "$program" --import n.vcf > unlocked.out 2> unlocked.err || status=$?
took=$(ms_since "$started")
check "an import without locks waits for none ($took ms, $locked ms with locks, status $status): $(head -c 200 unlocked.err)" \
  '[ "$status" = 0 ] && [ $((took - locked)) -lt 100 ] && [ "$(grep -c "^Neu" KERBELIN.TXT)" = 3 ] && [ "$(grep -c "ohne Dateisperren" unlocked.err)" = 1 ]'

# A first start (no settings file) writes its settings and says so once in the window; then Quit
# records the call at once.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${unlocked[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
wid=$(wait_for_window || true)
said=$(box_text)
check "a first start without locks shows its window and says once why it writes unlocked ($said)" \
  '[ -n "$wid" ] && [[ "$said" == *"ohne Dateisperren"* ]] && grep -qx "Datum=15.12.2026" "$ini"'
close_box || true
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
set_value Datum 14.12.2026
set_value Aufruf 1
"${unlocked[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
wid=$(wait_for_window || true)
xdotool windowfocus --sync "$wid"
started=$(date +%s%N)
xdotool key --clearmodifiers alt+q
wait_for_end
took=$(ms_since "$started")
check "Quit without locks records the call and ends at once ($took ms, status $status)" \
  '[ "$status" = 0 ] && [ "$took" -lt 1500 ] && grep -qx "Datum=15.12.2026" "$ini"'

# SIGTERM while a start-up message box (a bad line) is open ends the program within a second.
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.19xx\n' > KERBELIN.TXT
set_value Aufruf 2
"${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kerbelin$' | head -n 1 || true)
sleep 0.3 # as long as a user takes to see it
started=$(date +%s%N)
kill -TERM "$pid"
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
took=$(ms_since "$started")
wait_for_end
check "SIGTERM with a start-up box open ends the program ($took ms, status $status)" \
  '[ -n "$box" ] && [ "$took" -lt 1000 ] && [ "$status" = 0 ]'
[ "$failures" -eq 0 ]
