#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writers of a list that other accounts share or can reach, each a real account made for the test
# (accounts.sh): imports beside a reader's lock, journals of writes in place that no longer fit
# their file or are someone else's, links turned by another member of a shared folder, a shared
# list's group. Needs root to make the accounts. Usage: shared_list_test.sh KERBELIN [ROUNDS]
# (ROUNDS of two imports beside each kind of read lock, 30 by default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
program=$1
rounds=${2:-30}
work=$(mktemp -d)
trap end_test EXIT
if [ "$(id -u)" != 0 ]; then
  echo "skipped: the accounts need root to make them"
  exit 0
fi
source "$here/accounts.sh"
# The test scripts where the accounts may run them (a checkout under /root is closed to them).
cp -a "$here" "$work/install/e2e"
chmod -R a+rX "$work/install/e2e"
test_scripts=$work/install/e2e
journal() { python3 "$here/journal.py" "$@"; }
# held FILE: waits up to 10 s for a lock holder to say in FILE that it holds its lock.
held() {
  for _ in $(seq 200); do grep -q held "$1" && return; sleep 0.05; done
  echo "no lock was taken:"; cat "$1"; return 1
}
# own USER MODE FILE...: the files belong to USER, with MODE.
own() { local user=$1 mode=$2; shift 2; chown "$user:" "$@"; chmod "$mode" "$@"; }
# anna_runs FOLDER ARGS...: Kerbelin as Anna in FOLDER; its output in $work/out, its status in $status.
anna_runs() {
  local folder=$1
  shift
  status=0
  as kbl-anna sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" "$own_program" "$@" > "$work/out" 2>&1 || status=$?
}

# A reader's lock holds no writer up and lets no two writers go on together: Leser, who may only
# read Anna's list, holds a POSIX or an open file description read lock on it while two imports
# of 300 people each run at once.
reader='import fcntl, struct, sys, time
f = open(sys.argv[1])
if sys.argv[2] == "posix":
    fcntl.lockf(f, fcntl.LOCK_SH)
else:
    fcntl.fcntl(f, 37, struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))  # F_OFD_SETLK
print("held", flush=True)
time.sleep(60)'
install -d -o kbl-anna -g kbl-anna -m 755 "$work/readers"
cards Eins 300 > "$work/readers/eins.vcf"
cards Zwei 300 > "$work/readers/zwei.vcf"
chmod 644 "$work/readers/"*.vcf
list="$work/readers/KERBELIN.TXT"
for kind in posix ofd; do
  lost=0 reported=0
  for _ in $(seq "$rounds"); do
    printf 'Anna Berg,15.12.1980\n' > "$list"
    own kbl-anna 644 "$list"
    as kbl-leser python3 -c "$reader" "$list" "$kind" > "$work/reader.out" 2>&1 & holder=$!
    held "$work/reader.out"
    importers=()
    for set in eins zwei; do
      as kbl-anna sh -c "cd '$work/readers' && exec '$own_program' --import $set.vcf" > "$work/$set.out" 2>&1 &
      importers+=($!)
    done
    wait "${importers[@]}" || true
    kill "$holder"; wait "$holder" 2>/dev/null || true
    [ "$(grep -c '^Eins' "$list")" = 300 ] && [ "$(grep -c '^Zwei' "$list")" = 300 ] || lost=$((lost + 1))
    grep -q "300 hinzugefügt" "$work/eins.out" && grep -q "300 hinzugefügt" "$work/zwei.out" && reported=$((reported + 1))
  done
  check "two imports beside a reader's $kind read lock: none lost in $rounds rounds ($lost lost, $reported reported)" \
    '[ "$lost" = 0 ] && [ "$reported" = "$rounds" ]'
done

# Journals of writes in place in Anna's journal folder, each met by her next start: the newest
# content stays, and nobody else's file is written.
state="$work/kbl-anna/.local/state/kerbelin"
fresh_state() {
  rm -rf "$work/kbl-anna/.local" "$work/kbl-otto"
  install -d -o kbl-anna -g kbl-anna -m 700 "$work/kbl-anna" "$work/kbl-anna/.local" "$work/kbl-anna/.local/state" "$state"
}
# a_list FOLDER TEXT...: a list of Anna's with the lines given, with a second name (so that it is
# written in place) in FOLDER/zweit.
a_list() {
  local folder=$1
  shift
  install -d -o kbl-anna -g kbl-anna -m 755 "$folder" "$folder/zweit"
  printf '%s\n' "$@" > "$folder/KERBELIN.TXT"
  own kbl-anna 644 "$folder/KERBELIN.TXT"
  ln -f "$folder/KERBELIN.TXT" "$folder/zweit/KERBELIN.TXT"
}
printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\nGrete Wagner,2.3.1960\n' > "$work/old"
printf 'Anna Berg-Neu,15.12.1980\nHans Meier,1.2.1951\nGrete Wagner,2.3.1960\nEva Neu,3.3.1990\nOtto Alt,4.4.1940\n' > "$work/new"

# A kill left the journal of a write not yet begun; then a program that writes in place edits
# the list. The edit stays, and the start says once that the journal was dropped.
fresh_state
a_list "$work/edited" "Anna Berg,15.12.1980" "Hans Meier,1.2.1950" "Grete Wagner,2.3.1960"
as kbl-anna python3 "$test_scripts/journal.py" write "$state" "$work/edited/KERBELIN.TXT" "$work/old" "$work/new"
python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.write(b"Anna Berg,16.12.1980\n"); f.truncate(); f.close()' \
  "$work/edited/KERBELIN.TXT"
anna_runs "$work/edited" --version
check "an in-place edit after a kill stays ($status): $(head -c 300 "$work/out")" \
  '[ "$status" = 0 ] && [ "$(cat "$work/edited/KERBELIN.TXT")" = "Anna Berg,16.12.1980" ] && grep -qF "$work/edited/KERBELIN.TXT wurde nach einem abgebrochenen Schreiben" "$work/out" && [ -z "$(ls "$state")" ]'
anna_runs "$work/edited" --version
check "and it is named once" '! grep -q abgebrochenen "$work/out"'

# A journal meets a new file with the old inode number: the new 3-line list stays.
fresh_state
install -d -o kbl-anna -g kbl-anna -m 755 "$work/reused"
awk 'BEGIN { for (i = 1; i <= 60001; i++) printf "Alt %d,1.1.1950\n", i }' > "$work/reused/alt.txt"
own kbl-anna 644 "$work/reused/alt.txt"
as kbl-anna python3 "$test_scripts/journal.py" write "$state" "$work/reused/alt.txt" "$work/reused/alt.txt" "$work/new"
cp "$work/old" "$work/reused/KERBELIN.TXT"
own kbl-anna 644 "$work/reused/KERBELIN.TXT"
as kbl-anna python3 "$test_scripts/journal.py" retarget "$state" "$work/reused/alt.txt" "$work/reused/KERBELIN.TXT"
rm "$work/reused/alt.txt"
anna_runs "$work/reused" --version
check "a journal of a file whose inode number a new list got leaves the new list ($status)" \
  '[ "$status" = 0 ] && cmp -s "$work/reused/KERBELIN.TXT" "$work/old" && [ -z "$(ls "$state")" ]'

# A kill in the middle of a write of a hard-linked list; the name it was written by is moved away.
# A start in the other name's folder repairs the list there.
fresh_state
a_list "$work/moved" "Anna Berg,15.12.1980" "Hans Meier,1.2.1950" "Grete Wagner,2.3.1960"
as kbl-anna python3 "$test_scripts/journal.py" write "$state" "$work/moved/KERBELIN.TXT" "$work/old" "$work/new"
as kbl-anna python3 "$test_scripts/journal.py" tear "$state" "$work/moved/KERBELIN.TXT"
torn=$(cat "$work/moved/zweit/KERBELIN.TXT")
mv "$work/moved/KERBELIN.TXT" "$work/weggezogen.txt"
anna_runs "$work/moved/zweit" --version
check "a list torn by a kill is repaired through its other name once the first was moved away ($status)" \
  '[ "$status" = 0 ] && [ "$torn" != "$(cat "$work/old")" ] && cmp -s "$work/moved/zweit/KERBELIN.TXT" "$work/old" && [ -z "$(ls "$state")" ]'

# Otto's journals, crafted to write into Anna's .bashrc: through a link as her journal folder,
# and planted in a journal folder of hers that was left open to everyone.
printf '# Annas Shell\n' > "$work/bashrc"
printf 'echo pwned  #\n' > "$work/pwned" # as long as the .bashrc: each byte of it the new one's
for way in link open-folder; do
  fresh_state
  install -d -o kbl-otto -g kbl-otto -m 755 "$work/kbl-otto" "$work/kbl-otto/state"
  cp "$work/bashrc" "$work/kbl-anna/.bashrc"
  own kbl-anna 644 "$work/kbl-anna/.bashrc"
  if [ "$way" = link ]; then
    rmdir "$state"
    ln -s "$work/kbl-otto/state" "$state"
    chown -h kbl-otto: "$state"
    planted="$work/kbl-otto/state"
  else
    chmod 777 "$state"
    planted=$state
  fi
  journal write "$planted" "$work/kbl-anna/.bashrc" "$work/pwned" "$work/bashrc"
  chown kbl-otto: "$planted"/*.journal
  chmod 644 "$planted"/*.journal
  anna_runs "$work/edited" --version
  check "another user's journal ($way) writes nothing into Anna's .bashrc ($status)" \
    '[ "$status" = 0 ] && cmp -s "$work/kbl-anna/.bashrc" "$work/bashrc"'
done
check "and her open journal folder is hers alone again" '[ "$(stat -c %a "$state")" = 700 ]'

# Root started with Anna's HOME (sudo -E) replays none of her journals: a file only root may
# write keeps its content.
fresh_state
printf 'nur root\n' > "$work/root-only"
chmod 600 "$work/root-only"
printf 'von Anna\n' > "$work/annas"
journal write "$state" "$work/root-only" "$work/annas" "$work/root-only" # as Anna would, had she read it
chown kbl-anna: "$state"/*.journal
status=0
(cd "$work/edited" && env HOME="$work/kbl-anna" "$own_program" --version > "$work/out" 2>&1) || status=$?
check "root with Anna's HOME replays none of her journals ($status)" \
  '[ "$status" = 0 ] && [ "$(cat "$work/root-only")" = "nur root" ] && [ -n "$(ls "$state")" ]'

# A sparse journal of 64 GB is dropped unread: every start still runs.
fresh_state
truncate -s 64G "$state/1-2.journal"
chown kbl-anna: "$state/1-2.journal"
anna_runs "$work/edited" --version
check "a sparse 64 GB journal is dropped with a message ($status): $(head -c 200 "$work/out")" \
  '[ "$status" = 0 ] && grep -q "1-2.journal ist mit 65536 MiB größer" "$work/out" && [ ! -e "$state/1-2.journal" ]'

# In a folder the group shares, Otto turns the list into a link to Anna's private list: her
# export there refuses to read through it.
install -d -g kbl-share -m 2775 "$work/shared"
printf 'Geheim Privat,1.1.1970\n' > "$work/kbl-anna/KERBELIN.TXT"
own kbl-anna 600 "$work/kbl-anna/KERBELIN.TXT"
as kbl-otto ln -s "$work/kbl-anna/KERBELIN.TXT" "$work/shared/KERBELIN.TXT"
anna_runs "$work/shared" --export-ics k.ics
check "an export through another member's link is refused ($status): $(head -c 300 "$work/out")" \
  '[ "$status" = 1 ] && grep -qF "$work/shared/KERBELIN.TXT ist eine Verknüpfung auf $work/kbl-anna/KERBELIN.TXT" "$work/out" && [ ! -e "$work/shared/k.ics" ]'

# Otto's list of the family, in a folder the group may write (no setgid): Anna's import keeps its
# group and mode, and Otto can read it afterwards.
install -d -g kbl-share -m 775 "$work/family"
printf 'Otto Berg,1.1.1970\n' > "$work/family/KERBELIN.TXT"
chown kbl-otto:kbl-share "$work/family/KERBELIN.TXT"
chmod 660 "$work/family/KERBELIN.TXT"
cards Familie 2 > "$work/family/f.vcf"
chmod 644 "$work/family/f.vcf"
anna_runs "$work/family" --import f.vcf
check "a shared list keeps its group and mode when another member saves it ($status, $(stat -c '%U:%G %a' "$work/family/KERBELIN.TXT"))" \
  '[ "$status" = 0 ] && [ "$(stat -c "%G %a" "$work/family/KERBELIN.TXT")" = "kbl-share 660" ] && [ "$(as kbl-otto grep -c "^Familie" "$work/family/KERBELIN.TXT")" = 2 ]'

# A link at the autostart entry's place: --autostart writes nothing through it.
install -d -o kbl-anna -g kbl-anna -m 700 "$work/kbl-anna/.config" "$work/kbl-anna/.config/autostart"
printf 'Notizen\n' > "$work/kbl-anna/notizen.txt"
own kbl-anna 600 "$work/kbl-anna/notizen.txt"
as kbl-anna ln -s "$work/kbl-anna/notizen.txt" "$work/kbl-anna/.config/autostart/kerbelin.desktop"
anna_runs "$work/family" --autostart
check "--autostart refuses a link at the entry ($status): $(head -c 200 "$work/out")" \
  '[ "$status" = 1 ] && [ "$(cat "$work/kbl-anna/notizen.txt")" = Notizen ]'

# Anna's list in a folder of a folder the group shares; while her editor is open, Otto puts a link
# to her private folder in the list's folder's place. Her saves write nothing, there or anywhere.
if [ -n "${DISPLAY:-}" ]; then
  start_window_manager
  install -d -g kbl-share -m 2775 "$work/family2"
  install -d -o kbl-anna -g kbl-share -m 2775 "$work/family2/liste" "$work/kbl-anna/privat"
  chmod 700 "$work/kbl-anna/privat"
  printf 'Anna Berg,15.12.1980\nHans Meier,1.2.1950\nGrete Wagner,2.3.1960\n' > "$work/family2/liste/KERBELIN.TXT"
  printf 'Geheim Eins,1.1.1970\n' > "$work/kbl-anna/privat/KERBELIN.TXT"
  own kbl-anna 664 "$work/family2/liste/KERBELIN.TXT"
  own kbl-anna 600 "$work/kbl-anna/privat/KERBELIN.TXT"
  install -d -o kbl-anna -g kbl-anna -m 755 "$work/signals"
  shared_before=$(cat "$work/family2/liste/KERBELIN.TXT")
  as kbl-anna bash "$test_scripts/with_session_bus.sh" bash "$test_scripts/folder_swap_editor.sh" "$own_program" "$work/family2/liste" \
    "$work/signals" > "$work/swap.out" 2>&1 & editor=$!
  for _ in $(seq 600); do [ -e "$work/signals/ready" ] && break; sleep 0.05; done
  as kbl-otto sh -c "cd '$work/family2' && mv liste liste.alt && ln -s '$work/kbl-anna/privat' liste"
  touch "$work/signals/swapped"
  wait "$editor" || true
  check "a save after the list's folder became another member's link is refused: $(head -c 300 "$work/signals/said1" 2>/dev/null)" \
    'grep -q "ist eine Verknüpfung" "$work/signals/said1" && grep -q "ist eine Verknüpfung" "$work/signals/said2"'
  check "and writes nothing: the private list and the shared one are as they were" \
    '[ "$(cat "$work/kbl-anna/privat/KERBELIN.TXT")" = "Geheim Eins,1.1.1970" ] && [ "$(cat "$work/family2/liste.alt/KERBELIN.TXT")" = "$shared_before" ] && [ -z "$(ls -A "$work/kbl-anna/privat" | grep -v "^KERBELIN.TXT$")" ]'
fi
[ "$failures" -eq 0 ]
