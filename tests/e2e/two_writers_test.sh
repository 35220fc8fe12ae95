#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two writers of one list, each a real process: two imports at once, an import while the editor is
# open, two Kerbelins (of two desktop sessions) saving their edits, and the question when a window
# with unsaved edits is closed by its frame. Run under with_session_bus.sh and with_xvfb.sh (a screen reader's view tells
# where the buttons are). Usage: two_writers_test.sh KERBELIN
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
program=$1
work=$(mktemp -d)
trap end_test EXIT
use_own_home
cd "$work/list"
start_window_manager
start_accessibility_bus

# Two imports started at once: both sets arrive.
printf 'Anna Berg,15.12.1980\n' > KERBELIN.TXT
cards "Person A" 20000 > a.vcf
cards "Person B" 20000 > b.vcf
"$program" --import a.vcf > a.out 2>&1 & first=$!
"$program" --import b.vcf > b.out 2>&1 & other=$!
status_a=0; wait "$first" || status_a=$?
status_b=0; wait "$other" || status_b=$?
check "two imports at once both report their 20000 (status $status_a, $status_b)" \
  '[ "$status_a$status_b" = 00 ] && grep -q "  20000 hinzugefügt" a.out && grep -q "  20000 hinzugefügt" b.out'
check "and the list holds both sets ($(grep -c "^Person A" KERBELIN.TXT) + $(grep -c "^Person B" KERBELIN.TXT))" \
  '[ "$(grep -c "^Person A" KERBELIN.TXT)" = 20000 ] && [ "$(grep -c "^Person B" KERBELIN.TXT)" = 20000 ] && [ "$(head -n 1 KERBELIN.TXT)" = "Anna Berg,15.12.1980" ]'

# list_becomes TEXT: waits up to 10 s for the list to hold TEXT.
list_becomes() { file_becomes KERBELIN.TXT "$1"; }
# editor_shows: true while the editor's text is on the screen.
editor_shows() { controls_left_of 100000 | grep -q "^Geburtstagsliste bearbeiten"$'\t'; }

# The editor open, an import meanwhile, then Save/Ende: the edit and the imported people.
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\n' > KERBELIN.TXT
cards "Importiert" 3 > c.vcf
start_for_editing
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
"$program" --import c.vcf > c.out 2>&1
click "Save/Ende"
check "editor open, an import, then Save/Ende: the edit and the imported people are in the list" \
  'list_becomes "Anna Berg,15.12.1980
Hans Meier,1.2.1950
Eva Neu,3.3.1990
Importiert 1,02.02.1901
Importiert 2,03.03.1902
Importiert 3,04.04.1903"'
check "and a notice says what came in" 'answer_box Return && box_gone'

# Closing by the frame with unsaved edits asks: Abbrechen keeps the window, Verwerfen discards.
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\n' > KERBELIN.TXT
editor_open
type_at_end "$wid" "Otto Zwei,4.4.1970"
wmctrl -i -c "$wid"
check "closing by the frame with edits asks, and Abbrechen keeps the window" \
  'answer_box a && box_gone && kill -0 "$pid" && xdotool search --onlyvisible --name "^Kerbelin   V3.2\$" >/dev/null'
wmctrl -i -c "$wid"
answer_box v
wait_for_end
check "Verwerfen ends the program and leaves the list ($status)" \
  '[ "$status" = 0 ] && [ "$(cat KERBELIN.TXT)" = "Anna Berg,15.12.1980
Hans Meier,1.2.1950" ]'
start_for_editing
editor_open
type_at_end "$wid" "Otto Zwei,4.4.1970"
wmctrl -i -c "$wid"
answer_box s
wait_for_end
check "Speichern saves and ends the program ($status)" \
  '[ "$status" = 0 ] && [ "$(tail -n 1 KERBELIN.TXT)" = "Otto Zwei,4.4.1970" ]'

# Two Kerbelins, each with an edit of its own, both save: both edits. One desktop session runs one
# Kerbelin: the second is another session's (an X server and a session bus of its own), as when two
# people keep one list in a shared folder.
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\n' > KERBELIN.TXT
start_for_editing
first_pid=$pid first_wid=$wid
editor_open
type_at_end "$first_wid" "Aus dem ersten,5.5.1955"
second=0
bash "$here/with_session_bus.sh" bash "$here/with_xvfb.sh" bash "$here/second_session_writer.sh" "$program" "$work/list" \
  "Aus dem zweiten,6.6.1966" || second=$?
check "another session's Kerbelin saves its edit meanwhile (status $second)" '[ "$second" = 0 ]'
click "Save/Ende"
check "two Kerbelins save their edits: both are in the list" \
  'list_becomes "Aus dem zweiten,6.6.1966
Anna Berg,15.12.1980
Hans Meier,1.2.1950
Aus dem ersten,5.5.1955"'
kill "$first_pid" 2>/dev/null || true
wait_for_end

# The list's folder renamed away under an open editor and another one put at its path, holding a
# copy of the list with a line more: Save/Ende asks before it writes there. The default,
# Abbrechen, writes nothing and keeps the edit; "In diese Datei speichern" merges into that file.
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\n' > KERBELIN.TXT
start_for_editing
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
cd "$work" && mv list list.alt && mkdir list && cp list.alt/KERBELIN.TXT list/ && cd list
printf 'Fremd Eins,1.1.1970\n' >> KERBELIN.TXT
click "Save/Ende"
said=$(box_text)
check "a save after the list's folder was swapped asks, naming the path: $(grep -o "Der Ordner.*" <<<"$said" | head -c 200)" \
  'grep -q "Der Ordner von $work/list/KERBELIN.TXT ist nicht mehr der, aus dem der Editor" <<<"$said"'
answer_box Return
check "its default writes nothing in either folder and keeps the edit in the editor" \
  'box_gone && [ "$(cat ../list.alt/KERBELIN.TXT)" = "Anna Berg,15.12.1980
Hans Meier,1.2.1950" ] && [ "$(cat KERBELIN.TXT)" = "Anna Berg,15.12.1980
Hans Meier,1.2.1950
Fremd Eins,1.1.1970" ] && editor_shows'
click "Save/Ende"
answer_box s
check "told to, it saves into the file now at the path, with that file's line" \
  'list_becomes "Anna Berg,15.12.1980
Hans Meier,1.2.1950
Eva Neu,3.3.1990
Fremd Eins,1.1.1970" && [ "$(tail -n 1 ../list.alt/KERBELIN.TXT)" = "Hans Meier,1.2.1950" ]'
answer_box Return || true
[ "$failures" -eq 0 ]
