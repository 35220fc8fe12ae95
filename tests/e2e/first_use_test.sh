#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A first use that leads somewhere: started in a folder without a list (as the menu entry starts
# it in the home folder), the program says where it looked and offers the example list. Declined
# (the default), nothing is written and no second box follows; taken, the list is saved there,
# the window shows its birthdays and the editor opens it. Started from the home folder while the autostart entry names
# the list's folder, it reads that list. Run under with_session_bus.sh and with_xvfb.sh.
# Usage: first_use_test.sh KERBELIN EXAMPLE_LIST
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
example=$2
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
cd "$HOME"

# question: the id of the program's question box once it shows.
question() { timeout 20 xdotool search --sync --onlyvisible --name '^Kerbelin$' 2>/dev/null | head -n 1; }
# boxes_after_window: how many boxes titled Kerbelin show once the main window has shown.
box_count() { xdotool search --onlyvisible --name '^Kerbelin$' 2>/dev/null | wc -l; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
box=$(question || true)
check "without a list, a question box shows" '[ -n "$box" ]'
said=$(/usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin)
check "it says where it looked ($HOME/KERBELIN.TXT) and offers the example list" \
  '[[ "$said" == *"$HOME/KERBELIN.TXT"* && "$said" == *"Hans Otto Meier,12.3.1950"* ]]'
check "and what the editor then does, on any day (not only on a birthday)" \
  '[[ "$said" == *"öffnet sich dann im Editor"* && "$said" != *"an einem Geburtstag"* ]]'
xdotool windowfocus --sync "$box"
xdotool key Return # the default: not now
wid=$(wait_for_window || true)
check "declined, the window shows" '[ -n "$wid" ]'
check "and no further box follows (no \"file not found\")" '[ "$(box_count)" = 0 ]'
check "and no list was written" '[ ! -e "$HOME/KERBELIN.TXT" ]'
kill "$pid"
wait "$pid" 2>/dev/null || true

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
box=$(question || true)
check "the next start asks again" '[ -n "$box" ]'
click_control "Beispielliste anlegen"
wid=$(wait_for_window || true)
check "taking the example list, the window shows" '[ -n "$wid" ]'
check "and the list is the example list, saved in the folder it named" 'cmp -s "$example" "$HOME/KERBELIN.TXT"'
check "the window shows the example's birthdays" \
  '[[ "$(shown_text "Kommende Geburtstage" Meier)" == *"Hans Otto Meier  77 Jahre am 12.03."* ]]'
check "and no box follows" '[ "$(box_count)" = 0 ]'
check "the example list opens in the editor, for its strangers to be replaced" \
  '[[ "$(shown_text "Geburtstagsliste bearbeiten" Meier)" == *"Hans Otto Meier,12.3.1950"* ]]'
kill "$pid"
wait "$pid" 2>/dev/null || true

# The autostart entry names another folder with a list; the menu entry starts in the home folder,
# which holds none: both read the list of the autostart entry's folder.
rm "$HOME/KERBELIN.TXT"
mkdir -p "$work/Listen"
printf 'Otto Berg,20.12.1960\n' > "$work/Listen/KERBELIN.TXT"
(cd "$work/Listen" && "$program" --autostart >/dev/null)
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
wid=$(wait_for_window || true)
check "started in the home folder, the program reads the list of the autostart entry's folder" \
  '[ -n "$wid" ] && [[ "$(shown_text "Kommende Geburtstage" Berg)" == *"Otto Berg  66 Jahre am 20.12."* ]] && [ "$(box_count)" = 0 ]'
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" -eq 0 ]
