#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Other users around the list, each a real account: a link that another member of a shared folder
# turned to the user's own files, a lock that a mere reader takes, a lock and socket squatted in
# /tmp; and, for the user alone, a list reached through a link to another folder, where imports at
# once must still take turns, and bad lines that try to steer the terminal. As root it makes two
# accounts and runs Kerbelin as one of them (root passes the very permission checks under test);
# as another user it checks only what needs no second account. Run under with_xvfb.sh.
# Usage: other_users_test.sh KERBELIN
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
program=$1
work=$(mktemp -d)
trap end_test EXIT
chmod 755 "$work"
use_own_home

# held FILE: waits up to 10 s for a lock holder to say in FILE that it holds its locks.
held() {
  for _ in $(seq 200); do grep -q held "$1" && return; sleep 0.05; done
  echo "no lock was taken:"; cat "$1"; return 1
}

# The list reached through a link to another folder: imports in both at once take turns.
mkdir -p "$work/real" "$work/link"
cards "Echt" 300 > "$work/echt.vcf"
cards "Verlinkt" 300 > "$work/verlinkt.vcf"
lost=0
for round in $(seq 10); do
  printf 'Anna Berg,15.12.1980\n' > "$work/real/KERBELIN.TXT"
  ln -sf ../real/KERBELIN.TXT "$work/link/KERBELIN.TXT"
  (cd "$work/real" && "$program" --import ../echt.vcf >/dev/null) & first=$!
  (cd "$work/link" && "$program" --import ../verlinkt.vcf >/dev/null) & other=$!
  wait "$first" "$other"
  [ "$(grep -c '^Echt' "$work/real/KERBELIN.TXT")" = 300 ] && [ "$(grep -c '^Verlinkt' "$work/real/KERBELIN.TXT")" = 300 ] \
    || lost=$((lost + 1))
done
check "imports through a link and beside it take turns: nothing lost in 10 rounds ($lost lost)" '[ "$lost" = 0 ]'

# A text editor saves the list (a new file put in its place) while an import runs: the import
# writes only over the list it read, so it reads and adds again, and both changes stay.
mkdir -p "$work/renamed"
awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "Person %d,%d.%d.19%02d\n", i, i % 28 + 1, i % 12 + 1, i % 100 }' \
  > "$work/renamed/KERBELIN.TXT"
cards "Importiert" 2 > "$work/renamed/i.vcf"
inode=$(stat -c %i "$work/renamed/KERBELIN.TXT")
(cd "$work/renamed" && exec "$program" --import i.vcf > import.out 2>&1) & importer=$!
# Once the import holds the list's write lock, it has begun to read it.
for _ in $(seq 500); do grep -q ":$inode " /proc/locks && break; sleep 0.01; done
cp "$work/renamed/KERBELIN.TXT" "$work/renamed/.KERBELIN.TXT.swp"
printf 'Vom Texteditor,7.7.1977\n' >> "$work/renamed/.KERBELIN.TXT.swp"
mv "$work/renamed/.KERBELIN.TXT.swp" "$work/renamed/KERBELIN.TXT"
status=0; wait "$importer" || status=$?
check "a text editor's save during an import stays, and so do the imported people (status $status)" \
  '[ "$status" = 0 ] && grep -qx "Vom Texteditor,7.7.1977" "$work/renamed/KERBELIN.TXT" && [ "$(grep -c "^Importiert" "$work/renamed/KERBELIN.TXT")" = 2 ]'

# Bad lines reach the terminal as text: an escape sequence escaped, a huge line cut.
mkdir -p "$work/terminal"
{ printf 'Anna Berg,15.12.1980\n'; printf 'Böse\033]0;gekapert\007\033[2J,1.1.19xx\n'
  printf 'Riese,1.1.19'; head -c 20000000 /dev/zero | tr '\0' x; printf '\n'; } > "$work/terminal/KERBELIN.TXT"
started=$(date +%s%N)
(cd "$work/terminal" && "$program" --export-ics k.ics > out.txt 2> err.txt) || true
took=$(( ($(date +%s%N) - started) / 1000000 ))
check "the export's bad lines are escaped for the terminal" \
  '! grep -q $'"'"'\033'"'"' "$work/terminal/err.txt" && grep -qF "Böse\\x1b]0;gekapert\\x07" "$work/terminal/err.txt"'
check "a 20 MB bad line is cut ($(stat -c %s "$work/terminal/err.txt") bytes, $took ms)" \
  '[ "$(stat -c %s "$work/terminal/err.txt")" -lt 4000 ] && [ "$took" -lt 10000 ]'

if [ "$(id -u)" != 0 ]; then
  echo "skipped: the checks with other accounts need root to make them"
  [ "$failures" -eq 0 ]
  exit
fi

# Accounts (made once on this machine) who share a group, as members of a family or a team.
source "$here/accounts.sh"

# In a folder the group shares, Otto turns the list into a link to Anna's .bashrc and leaves a card
# whose name is a command: Anna's import refuses to write through the link.
install -d -g kbl-share -m 2775 "$work/shared"
install -d -o kbl-anna -g kbl-anna -m 700 "$work/kbl-anna"
printf '# Annas Shell\n' > "$work/kbl-anna/.bashrc"
chown kbl-anna: "$work/kbl-anna/.bashrc"
as kbl-otto ln -s "$work/kbl-anna/.bashrc" "$work/shared/KERBELIN.TXT"
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:$(touch /tmp/gekapert)\nBDAY:1990-03-03\nEND:VCARD\n' > "$work/shared/k.vcf"
chmod 644 "$work/shared/k.vcf"
status=0
as kbl-anna sh -c "cd '$work/shared' && '$own_program' --import k.vcf" > "$work/link.out" 2>&1 || status=$?
check "a link that another user put in a shared folder is refused (status $status): $(head -c 300 "$work/link.out")" \
  '[ "$status" = 1 ] && grep -qF "$work/shared/KERBELIN.TXT ist eine Verknüpfung auf $work/kbl-anna/.bashrc" "$work/link.out"'
check "and Anna's .bashrc is untouched" '[ "$(cat "$work/kbl-anna/.bashrc")" = "# Annas Shell" ]'

# A reader cannot hold a writer up: Otto, who may only read Anna's list, locks its folder and the
# list itself; Anna's import goes through at once.
install -d -o kbl-anna -g kbl-anna -m 755 "$work/annas-list"
printf 'Anna Berg,15.12.1980\n' > "$work/annas-list/KERBELIN.TXT"
chown kbl-anna: "$work/annas-list/KERBELIN.TXT"
chmod 644 "$work/annas-list/KERBELIN.TXT"
cards "Neu" 3 > "$work/annas-list/n.vcf"
chmod 644 "$work/annas-list/n.vcf"
as kbl-otto python3 -c 'import fcntl, sys, time
import os
folder = os.open(sys.argv[1], os.O_RDONLY); fcntl.flock(folder, fcntl.LOCK_EX)
lst = open(sys.argv[1] + "/KERBELIN.TXT"); fcntl.lockf(lst, fcntl.LOCK_SH)
print("held", flush=True); time.sleep(30)' "$work/annas-list" > "$work/reader.out" & reader=$!
held "$work/reader.out"
started=$(date +%s%N)
status=0
as kbl-anna sh -c "cd '$work/annas-list' && '$own_program' --import n.vcf" > "$work/reader-import.out" 2>&1 || status=$?
took=$(( ($(date +%s%N) - started) / 1000000 ))
kill "$reader" 2>/dev/null || true
check "a reader's locks on the folder and the list hold no import up ($took ms, status $status)" \
  '[ "$status" = 0 ] && [ "$took" -lt 2500 ] && [ "$(grep -c "^Neu" "$work/annas-list/KERBELIN.TXT")" = 3 ]'

# Without a runtime folder of the user's own, Otto's squat in /tmp keeps no Kerbelin from starting.
display=${DISPLAY#:}
rm -rf /tmp/runtime-kbl-anna "/tmp/kerbelin-_$display.lock" # left by an earlier run cut short
as kbl-otto sh -c "mkdir -p /tmp/runtime-kbl-anna && chmod 777 /tmp/runtime-kbl-anna; \
  for f in /tmp/kerbelin-_$display /tmp/runtime-kbl-anna/kerbelin-_$display; do : > \$f.lock; chmod 666 \$f.lock; done"
as kbl-otto python3 -c 'import fcntl, sys, time
locks = [open(p, "r+") for p in sys.argv[1:]]
for f in locks: fcntl.flock(f, fcntl.LOCK_EX)
print("held", flush=True); time.sleep(30)' "/tmp/kerbelin-_$display.lock" "/tmp/runtime-kbl-anna/kerbelin-_$display.lock" \
  > "$work/squat.out" & squatter=$!
held "$work/squat.out"
install -d -o kbl-otto -m 777 "$work/ottos-runtime"
for runtime in "" "$work/ottos-runtime"; do
  as kbl-anna env XDG_RUNTIME_DIR="$runtime" sh -c "cd '$work/annas-list' && exec '$own_program'" 2>/dev/null & pid=$!
  wid=$(wait_for_window || true)
  check "a squatted lock in ${runtime:-/tmp} keeps no Kerbelin from starting" '[ -n "$wid" ] && kill -0 "$pid"'
  kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; pid=
done
kill "$squatter" 2>/dev/null || true
rm -rf /tmp/runtime-kbl-anna "/tmp/kerbelin-_$display.lock"
[ "$failures" -eq 0 ]
