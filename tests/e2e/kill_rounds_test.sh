#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A kill at any moment of a write in place: a Windows-1252 list with a second name (a hard link, so
# it is written where it stands), an import that turns it into UTF-8, and kill -9 at a random
# moment of it, round after round with both cores busy. The next start (any start of the program
# rolls back what a kill left) must find the old list or the new one, never a mix.
# Usage: kill_rounds_test.sh KERBELIN [ROUNDS]
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
program=$1
rounds=${2:-200}
work=$(mktemp -d)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true; end_test' EXIT
use_own_home
cd "$work/list"

awk 'BEGIN { for (i = 1; i <= 20000; i++) printf "M\374ller %d,%d.%d.19%02d\r\n", i, i % 28 + 1, i % 12 + 1, i % 100 }' > old.txt
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Łukasz Nowak\nBDAY:1990-03-03\nEND:VCARD\n' > n.vcf
restore() { cat old.txt > KERBELIN.TXT; } # in place: the hard link keeps seeing it
cp old.txt KERBELIN.TXT
ln KERBELIN.TXT zweiter-name.txt
for _ in 1 2; do (while :; do :; done) & busy+=($!); done
started=$(date +%s%N)
"$program" --import n.vcf > /dev/null
took_us=$(( ($(date +%s%N) - started) / 1000 ))
cp KERBELIN.TXT new.txt
check "the import rewrote the list as UTF-8 where it stands" \
  '! cmp -s new.txt old.txt && grep -q "^Łukasz Nowak" new.txt && cmp -s new.txt zweiter-name.txt'

old=0 new=0 torn=0
for round in $(seq "$rounds"); do
  restore
  "$program" --import n.vcf > /dev/null 2>&1 & writer=$!
  # Anywhere from the import's read to past its end, where the write is.
  sleep "$(awk -v r="$RANDOM" -v t="$took_us" 'BEGIN { printf "%.6f", (0.3 + r / 32768 * 0.9) * t / 1e6 }')"
  kill -9 "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  "$program" --version > /dev/null # the next start
  if cmp -s KERBELIN.TXT old.txt; then old=$((old + 1))
  elif cmp -s KERBELIN.TXT new.txt; then new=$((new + 1))
  else torn=$((torn + 1)); cp KERBELIN.TXT "$work/torn-$round.txt"; fi
done
kill "${busy[@]}" 2>/dev/null || true
check "after $rounds kills and the next start: $old old, $new new, $torn torn" '[ "$torn" = 0 ] && [ "$((old + new))" = "$rounds" ]'
check "no journal is left behind" '[ -z "$(ls "$HOME/.local/state/kerbelin" 2>/dev/null)" ]'
[ "$failures" -eq 0 ]
