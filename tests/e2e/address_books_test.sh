#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The address books beside the list, through the real program: Evolution Data Server started for
# the test on the session bus of its own (with_session_bus.sh gives it a home of its own before
# the bus starts), its contacts added as GNOME Contacts adds them, and a folder of .vcf files. A
# contact's birthday shows in the window, one without a year without an age, a person in both the
# list and the book once; a pipe and a link to another user's file in the folder are passed over;
# a birthday changed in the book and a card dropped into the folder reach the open window within
# 2 s; a book that does not exist is named once and the others still shown; a start without a
# source never loads the address-book module, and "Adressbücher…" ticks a book in at once; a book
# of 10,000 contacts costs a start at most a second. Run under with_session_bus.sh and
# with_xvfb.sh.
# Usage: address_books_test.sh KERBELIN
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
work=$(mktemp -d)
trap end_test EXIT
eds=(/usr/bin/python3 "$e2e_dir/eds_contacts.py")
book=$("${eds[@]}" book)
use_own_home
start_accessibility_bus
cd "$work/list"

# 15 December 2026: the upcoming birthdays are the next five from the 16th on.
"${eds[@]}" add 'BEGIN:VCARD\nVERSION:3.0\nFN:Eva Buch\nBDAY:1960-12-16\nEND:VCARD' >"$work/eva.uid"
"${eds[@]}" add 'BEGIN:VCARD\nVERSION:3.0\nFN:Ingrid Schulz\nBDAY:1950-12-20\nEND:VCARD' >/dev/null
"${eds[@]}" add 'BEGIN:VCARD\nVERSION:4.0\nFN:Tom Ohne\nBDAY:--1221\nEND:VCARD' >/dev/null
"${eds[@]}" add 'BEGIN:VCARD\nVERSION:3.0\nFN:Keiner Datum\nEND:VCARD' >/dev/null
mkdir -p "$work/karten"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Karl Karte\r\nBDAY:1970-12-17\r\nEND:VCARD\r\n' >"$work/karten/karl.vcf"
mkfifo "$work/karten/rohr.vcf"
printf 'BEGIN:VCARD\nVERSION:3.0\nFN:Fremd Verweis\nBDAY:1970-12-18\nEND:VCARD\n' >"$work/fremd.vcf"
chown nobody "$work/fremd.vcf"
ln -s "$work/fremd.vcf" "$work/karten/fremd.vcf"
printf 'Mama Ingrid Schulz,20.12.1950\n' >KERBELIN.TXT
mkdir -p "$HOME/.config"
settings() {
  printf '[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=%s/\n[Aufruf]\nAufruf=0\n%s' "$work" "$1" >"$ini"
}
stop() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=; }
# start_with_message: a start whose message comes before the window; the message in $message.
start_with_message() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
  message=$(box_text)
  answer_box Return || true
  wid=$(wait_for_window || true)
  [ -n "$wid" ] && wait_until_settled "$wid"
}
module_loaded() { grep -q -e kerbelin-addressbooks.so -e libebook-1.2 "/proc/$pid/maps"; }

settings "$(printf '[Adressbuecher]\nEvolution=%s\n[vCard-Ordner]\nOrdner=%s\n' "$book" "$work/karten")"
start_with_message
check "the pipe and the link to another user's file are named as passed over ($message)" \
  '[[ "$message" == *"$work/karten/rohr.vcf übergangen"* ]] && [[ "$message" == *"$work/karten/fremd.vcf übergangen"* ]]'
upcoming=$(shown_text "Kommende Geburtstage" "Karl")
check "the book's and the folder's birthdays are among the list's ($upcoming)" '[ "$upcoming" = "Eva Buch  66 Jahre am 16.12.
Karl Karte  56 Jahre am 17.12.
Mama Ingrid Schulz  76 Jahre am 20.12.
Tom Ohne am 21.12." ]'
check "the address-book module is loaded" module_loaded

# The reminder names the book's and the folder's birthdays as it names the list's.
"$program" --autostart >/dev/null
/usr/bin/python3 -m dbusmock --template notification_daemon -p '{"capabilities": "body actions"}' >"$work/notifier.log" 2>&1 &
notifier=$!
# Asked without starting the installed server that the bus would start for a call.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
"${at_test_time[@]}" "$(dirname "$program")/../lib/kerbelin/kerbelin-reminder" "$program" &
reminder=$!
body=
for _ in $(seq 100); do
  body=$(/usr/bin/python3 "$e2e_dir/notification_bus.py" notifications 2>/dev/null | tail -n 1)
  [ -n "$body" ] && break
  sleep 0.1
done
kill "$reminder" "$notifier" 2>/dev/null || true
wait "$reminder" "$notifier" 2>/dev/null || true
"$program" --no-autostart >/dev/null
check "the reminder names the book's and the folder's birthdays ($body)" \
  '[[ "$body" == *"Eva Buch wird 66"* ]] && [[ "$body" == *"Karl Karte wird 56"* ]]'

# within_2s TEXT: the upcoming area shows TEXT within 2 seconds of now; the area in $upcoming.
within_2s() {
  local started=$(date +%s%N)
  upcoming=
  while [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 2000 ]; do
    upcoming=$(/usr/bin/python3 "$e2e_dir/accessible_text.py" kerbelin "Kommende Geburtstage" 2>/dev/null || true)
    [[ "$upcoming" == *"$1"* ]] && return 0
    sleep 0.1
  done
  return 1
}
# A birthday changed in the book while the window is open moves there, and a card dropped into
# the folder appears, each within 2 seconds.
"${eds[@]}" set "$(cat "$work/eva.uid")" BDAY 1960-12-19
check "a birthday changed in the book moves in the open window within 2 s" 'within_2s "Eva Buch  66 Jahre am 19.12."'
check "and is not shown on its old day ($upcoming)" '[[ "$upcoming" != *"am 16.12."* ]]'
printf 'BEGIN:VCARD\nVERSION:4.0\nFN:Nora Neu\nBDAY:19901216\nEND:VCARD\n' >"$work/karten/.nora.tmp"
mv "$work/karten/.nora.tmp" "$work/karten/nora.vcf"
check "a card dropped into the folder appears within 2 s" 'within_2s "Nora Neu  36 Jahre am 16.12."'
stop

# A book that does not exist is named in one message; the folder is still shown.
settings "$(printf '[Adressbuecher]\nEvolution=Gibt es nicht\n[vCard-Ordner]\nOrdner=%s\n' "$work/karten")"
start_with_message
check "the failing book is named once ($message)" '[[ "$message" == *"„Gibt es nicht“"* ]] && [ "$(grep -o "Gibt es nicht" <<<"$message" | wc -l)" = 1 ]'
upcoming=$(shown_text "Kommende Geburtstage" "Karl")
check "and the folder's birthday is still shown ($upcoming)" '[[ "$upcoming" == *"Karl Karte  56 Jahre am 17.12."* ]] && [[ "$upcoming" != *"Eva"* ]]'
stop

# No source: nothing of the address books is loaded.
settings ""
start
upcoming=$(shown_text "Kommende Geburtstage" "Mama")
check "without a source only the list is shown ($upcoming)" '[ "$upcoming" = "Mama Ingrid Schulz  76 Jahre am 20.12." ]'
check "and neither the module nor libebook is loaded" '! module_loaded'

# "Adressbücher…" (Ctrl+B) offers the book by its name; ticked, it is saved and read at once.
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+b
dialog=$(wait_for_window Adressbücher || true)
check "Ctrl+B opens „Adressbücher“" '[ -n "$dialog" ]'
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers --delay 100 Down space Return
check "the ticked book is shown at once" 'within_2s "Eva Buch  66 Jahre am 19.12."'
check "and saved in the settings" 'grep -qx "Evolution=$book" "$ini"'
stop

# A book of 10,000 contacts is read within 1 second: a start with it shows its birthdays at most
# a second later than a start with the list alone shows the list.
"${eds[@]}" fill 10000
# shown_after SETTINGS TEXT: milliseconds from a start to the upcoming area showing TEXT.
shown_after() {
  settings "$1"
  local started=$(date +%s%N)
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
  for _ in $(seq 300); do
    [[ "$(/usr/bin/python3 "$e2e_dir/accessible_text.py" kerbelin "Kommende Geburtstage" 2>/dev/null || true)" == *"$2"* ]] && break
    sleep 0.05
  done
  echo $(( ($(date +%s%N) - started) / 1000000 ))
  stop
}
alone=$(shown_after "" "Mama Ingrid Schulz")
with_book=$(shown_after "$(printf '[Adressbuecher]\nEvolution=%s\n' "$book")" "Kontakt ")
check "10,000 contacts cost at most a second ($with_book ms against $alone ms)" '[ $((with_book - alone)) -lt 1000 ]' 
[ "$failures" -eq 0 ]
