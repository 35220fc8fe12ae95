#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What another program does to the list while the editor is open, and how the program ends with
# edits in it: a list emptied or cut short is never merged, a renamed list is saved where it now
# is, a save waits for another writer's lock without the window freezing, two programs that each
# add a last line both keep theirs, and SIGTERM keeps what was typed (saved, or offered at the
# next start). A list line that looks like markup is shown as text. Run under with_session_bus.sh
# and with_xvfb.sh (a screen reader's view tells where the buttons are and what a box says).
# Usage: editor_guard_test.sh KERBELIN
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

editor_text() { controls | awk -F '\t' '$2 == "Geburtstagsliste bearbeiten" { found = 1 } END { exit !found }'; }
three='Anna Berg,15.12.1980
Hans Meier,1.2.1950
Grete Wagner,2.3.1960'

# A list line that looks like markup is shown as it stands, not as a heading and a link.
printf '%s\n%s\n' '<h1>Liste beschädigt</h1><a href="https://example.org">Hier klicken</a>,1.1.19xx' "$three" > KERBELIN.TXT
start_for_editing
shown=$(box_text)
check "a line that looks like markup is shown as text ($shown)" '[[ "$shown" == *"<h1>Liste beschädigt</h1><a href="* ]]'
close_box || true
# The same window goes on with every case below that ends without SIGTERM: the editor loads the
# list anew each time.

# Emptied by another program while the editor is open: nothing is written, the box says so, the
# editor keeps its text; Save/Ende once more writes it.
for damage in emptied cut; do
  printf '%s\n' "$three" > KERBELIN.TXT
  editor_open
  type_at_end "$wid" "Eva Neu,3.3.1990"
  if [ "$damage" = emptied ]; then : > KERBELIN.TXT; else printf 'Anna Berg,15.1' > KERBELIN.TXT; fi
  before=$(cat KERBELIN.TXT)
  click "Save/Ende"
  said=$(box_text)
  check "a list $damage meanwhile is not merged: the box says so ($said)" \
    '[[ "$said" == *"es wurde nichts gespeichert"* ]] && [ "$(cat KERBELIN.TXT)" = "$before" ]'
  close_box
  check "the editor still shows the user's text" 'editor_text'
  click "Save/Ende"
  check "Save/Ende once more writes the user's text over the $damage list" "file_becomes KERBELIN.TXT \"$three
Eva Neu,3.3.1990\""
done

# Renamed by another program (and changed) while the editor is open: saved where it now is.
printf '%s\n' "$three" > KERBELIN.TXT
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
mv KERBELIN.TXT kerbelin.txt
printf 'Otto Schulz,1.1.1970\n' >> kerbelin.txt
click "Save/Ende"
said=$(box_text)
check "a save that took in another program's change says what came in ($said)" '[[ "$said" == *"1 Zeile neu"* ]]'
close_box
check "the renamed list holds both, and no second list was made" "file_becomes kerbelin.txt \"$three
Eva Neu,3.3.1990
Otto Schulz,1.1.1970\" && [ ! -e KERBELIN.TXT ]"
mv kerbelin.txt KERBELIN.TXT

# Another writer holds the list's lock: the save waits, the window answers meanwhile, and the save
# is written once the lock is free; held too long, the save fails with the edits kept.
hold_lock() { # SECONDS: an open-file-description write lock on the list, as a writer takes it
  python3 -c 'import fcntl, struct, sys, time
fd = open("KERBELIN.TXT", "r+")
fcntl.fcntl(fd, 37, struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0))
print("held", flush=True)
time.sleep(float(sys.argv[1]))' "$1"
}
printf '%s\n' "$three" > KERBELIN.TXT
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
hold_lock 2 > "$work/lock.out" & holder=$! # well within the 3 s a writer waits
until grep -q held "$work/lock.out"; do sleep 0.05; done
click "Save/Ende"
read -r answers slowest <<<"$(/usr/bin/python3 "$e2e_dir/accessible_latency.py" kerbelin 0.3 || true)"
check "while the save waits for the lock the window answers the screen reader within 100 ms ($answers answers, slowest $slowest ms)" \
  '[ "${answers:-0}" -ge 5 ] && [ "$slowest" -lt 100 ] && [ "$(cat KERBELIN.TXT)" = "$three" ]'
wait "$holder"
check "once the lock is free the save is written" "file_becomes KERBELIN.TXT \"$three
Eva Neu,3.3.1990\""
editor_open
type_at_end "$wid" ""
xdotool key --clearmodifiers Return
xdotool type --delay 5 "Otto Schulz,1.1.1970"
hold_lock 4 > "$work/lock.out" & holder=$!
until grep -q held "$work/lock.out"; do sleep 0.05; done
click "Save/Ende"
said=$(box_text)
check "a lock held longer than a writer waits: the save fails and says why ($said)" \
  '[[ "$said" == *"wird gerade von einem anderen Programm geändert (Prozess "*"python3"* ]]'
close_box
wait "$holder"
click "Save/Ende"
check "the edits were kept, and the next Save/Ende writes them" "file_becomes KERBELIN.TXT \"$three
Eva Neu,3.3.1990
Otto Schulz,1.1.1970\""

# Two Kerbelins each type a last line: no conflict, both lines (the second is another desktop
# session's, as when two people keep one list in a shared folder).
printf '%s\n' "$three" > KERBELIN.TXT
editor_open
type_at_end "$wid" "Aus dem ersten,5.5.1955"
second=0
bash "$here/with_session_bus.sh" bash "$here/with_xvfb.sh" bash "$here/second_session_writer.sh" "$program" "$work/list" \
  "Aus dem zweiten,6.6.1966" last || second=$?
click "Save/Ende"
check "two Kerbelins each add a last line: both lines, no conflict (second: $second)" "[ \"$second\" = 0 ] && file_becomes KERBELIN.TXT \"$three
Aus dem ersten,5.5.1955
Aus dem zweiten,6.6.1966\""
close_box || true # the notice of what came in

# SIGTERM (a logout) with edits: saved where the merge is clean.
printf '%s\n' "$three" > KERBELIN.TXT
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
kill -TERM "$pid"
wait_for_end
check "SIGTERM with edits saves them and ends ($status)" "[ \"$status\" = 0 ] && [ \"\$(cat KERBELIN.TXT)\" = \"$three
Eva Neu,3.3.1990\" ]"

# SIGTERM where the save cannot merge (the list emptied meanwhile): the edits are kept and the
# next start offers them in the editor.
printf '%s\n' "$three" > KERBELIN.TXT
start_for_editing
editor_open
type_at_end "$wid" "Eva Neu,3.3.1990"
: > KERBELIN.TXT
kill -TERM "$pid"
wait_for_end
check "SIGTERM over an emptied list writes nothing ($status)" '[ "$status" = 0 ] && [ ! -s KERBELIN.TXT ]'
start_for_editing
said=$(box_text)
check "the next start offers the kept edits ($said)" '[[ "$said" == *"noch nicht gespeichert"* ]]'
answer_box odiaeresis && box_gone # "Im Editor öffnen"; Return would say "Später"
check "the editor shows them" 'editor_text'
click "Save/Ende"
close_box # the list is still empty: the save says so and writes nothing
click "Save/Ende"
check "and Save/Ende writes them" "file_becomes KERBELIN.TXT \"$three
Eva Neu,3.3.1990\""
check "the kept edits are not offered again" '[ -z "$(ls "$HOME/.local/state/kerbelin" | grep edits)" ]'
[ "$failures" -eq 0 ]
