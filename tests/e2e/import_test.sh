#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Address book in, calendar out, through the real program: --import of a phone's and an old
# Android's vCards, a second import that changes nothing, a file of an unknown kind, --export-ics
# read back by Python's icalendar and imported into khal before and after a date is corrected,
# and then a start on an imported birthday, whose window a screen reader reads. Run on a session
# bus of its own and an X server (with_session_bus.sh with_xvfb.sh). Usage: import_test.sh
# KERBELIN FIXTURES
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
fixtures=$2/addressbook
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
cd "$work/list"

# run ARGS...: the program's output in $out and $err, its status in $status.
run() {
  status=0
  "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --import "$fixtures/iphone.vcf" "$fixtures/android-2.1.vcf"
check "an import adds the people with a birthday, one without a year without it (status $status)" \
  '[ "$status" = 0 ] && [[ "$out" == *"  5 hinzugefügt"* ]] && [[ "$out" == *"  davon 1 ohne Geburtsjahr"* ]]'
check "into a new list in UTF-8 with LF" '[ "$(cat KERBELIN.TXT)" = "Hans Otto Meier,12.03.1950
Sören Groß,19.11.1969
Björn Paul Köhler,07.08.2001
Lena Jäger mit einem sehr langen Namen der weich umbrochen wird,29.02.1996
Oma,03.12." ]'
before=$(md5sum < KERBELIN.TXT)
run --import "$fixtures/android-2.1.vcf" "$fixtures/iphone.vcf"
check "the same files again change nothing" '[ "$status" = 0 ] && [[ "$out" == *"  0 hinzugefügt"* ]] && [ "$(md5sum < KERBELIN.TXT)" = "$before" ]'
run --import "$fixtures/iphone.vcf" "$fixtures/unbekannt.csv"
check "a file of an unknown kind fails with status 1 and writes nothing" \
  '[ "$status" = 1 ] && [[ "$err" == *"ist weder eine vCard-Datei noch ein bekannter CSV-Export"* ]] && [ "$(md5sum < KERBELIN.TXT)" = "$before" ]'

# The list itself, under any spelling, and what is no file, are refused at once.
for target in KERBELIN.TXT kerbelin.txt; do
  run --export-ics "$target"
  check "--export-ics $target is refused (status $status) and the list is unchanged" \
    '[ "$status" = 1 ] && [[ "$err" == *"$work/list/$target ist die Geburtstagsliste und wird nicht überschrieben"* ]] && [ "$(md5sum < KERBELIN.TXT)" = "$before" ]'
done
mkfifo "$work/pipe"
run --export-ics "$work/pipe"
check "--export-ics into a pipe is refused" '[ "$status" = 1 ] && [[ "$err" == *"$work/pipe ist keine gewöhnliche Datei, sondern eine Pipe (FIFO)"* ]] && [ -p "$work/pipe" ]'
run --export-ics "$work"
check "--export-ics into a folder is refused" '[ "$status" = 1 ] && [[ "$err" == *"$work ist keine gewöhnliche Datei, sondern ein Ordner"* ]] && [ -d "$work" ]'
started=$(date +%s%N)
run --import /dev/zero
check "--import /dev/zero is refused at once" \
  '[ "$status" = 1 ] && [[ "$err" == *"/dev/zero ist keine gewöhnliche Datei, sondern ein Gerät"* ]] && [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 5000 ]'
timeout 10 "$program" --import "$work/pipe" >/dev/null 2>&1 && status=0 || status=$?
check "--import of a pipe without a writer ends at once (status $status)" '[ "$status" = 1 ]'
check "and none of these changed the list" '[ "$(md5sum < KERBELIN.TXT)" = "$before" ]'

run --export-ics "$work/geburtstage.ics"
check "--export-ics writes one event per line (status $status)" '[ "$status" = 0 ] && [ "$out" = "5 Geburtstage in $work/geburtstage.ics geschrieben." ]'
read_back() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for event in calendar.walk('VEVENT'):
    print(event['uid'], event['summary'], event['dtstart'].dt.isoformat(), event['rrule']['FREQ'][0], event.get('description', ''), sep='|')
PY
}
events=$(read_back "$work/geburtstage.ics")
# A birthday without a year starts in the latest leap year up to the export's, and names no year.
leap_year=$(date +%Y)
while [ $((leap_year % 4)) != 0 ] || { [ $((leap_year % 100)) = 0 ] && [ $((leap_year % 400)) != 0 ]; }; do leap_year=$((leap_year - 1)); done
check "a second parser reads every event" '[ "$(printf "%s\n" "$events" | cut -d"|" -f2-)" = "Geburtstag: Hans Otto Meier|1950-03-12|YEARLY|Geboren 1950
Geburtstag: Sören Groß|1969-11-19|YEARLY|Geboren 1969
Geburtstag: Björn Paul Köhler|2001-08-07|YEARLY|Geboren 2001
Geburtstag: Lena Jäger mit einem sehr langen Namen der weich umbrochen wird|1996-02-29|YEARLY|Geboren 1996
Geburtstag: Oma|$leap_year-12-03|YEARLY|" ]'
run --export-ics "$work/wieder.ics"
check "a second export keeps the UIDs" '[ "$(read_back "$work/wieder.ics" | cut -d"|" -f1)" = "$(printf "%s\n" "$events" | cut -d"|" -f1)" ]'

# A calendar client (khal) imports an export, the list's date of a person is corrected and their
# line moved, and the new export is imported too: the event moves to the new day, none is added.
mkdir -p "$work/khal/calendar"
cat >"$work/khal/config" <<KHAL
[calendars]
[[geburtstage]]
path = $work/khal/calendar
[locale]
timeformat = %H:%M
dateformat = %d.%m.%Y
longdateformat = %d.%m.%Y
datetimeformat = %d.%m.%Y %H:%M
longdatetimeformat = %d.%m.%Y %H:%M
KHAL
khal_events() { khal -c "$work/khal/config" list --format "{start-date} {title}" 01.01.2028 366d 2>/dev/null | grep Geburtstag; }
khal -c "$work/khal/config" import --batch -a geburtstage "$work/geburtstage.ics"
check "khal imports the export (5 events)" '[ "$(khal_events | wc -l)" = 5 ]'
cp KERBELIN.TXT "$work/before.txt"
{ echo "Sören Groß,20.11.1969"; grep -v "^Sören Groß," "$work/before.txt"; } > KERBELIN.TXT
run --export-ics "$work/korrigiert.ics"
khal -c "$work/khal/config" import --batch -a geburtstage "$work/korrigiert.ics"
check "after a corrected date, khal shows the event on the new day only ($(khal_events | grep -c "Sören Groß") of it)" \
  '[ "$(khal_events | wc -l)" = 5 ] && khal_events | grep -q "^20.11.2028 Geburtstag: Sören Groß" &&
   ! khal_events | grep -q "^19.11.2028 Geburtstag: Sören Groß"'
cp "$work/before.txt" KERBELIN.TXT

# A phone's address book imported in a terminal in ~/Downloads goes into the list the window
# reads (here the autostart entry's folder), which the import names; the person the user typed
# with a longer name is named and left out, the anniversaries kept, the impossible date named.
"$program" --autostart >/dev/null
printf 'Mama Ingrid Schulz,14.03.1950\n' >>KERBELIN.TXT
mkdir -p "$HOME/Downloads"
cp "$fixtures/telefon.vcf" "$fixtures/telefon-google.csv" "$HOME/Downloads/"
cd "$HOME/Downloads"
run --import telefon.vcf telefon-google.csv
cd "$work/list"
check "--import in ~/Downloads writes the window's list and says so (status $status)" \
  '[ "$status" = 0 ] && [[ "$out" == "Import in $work/list/KERBELIN.TXT:"* ]] && [ ! -e "$HOME/Downloads/KERBELIN.TXT" ]'
check "the person typed as „Mama Ingrid Schulz“ is named and not added" \
  '[[ "$out" == *"  Ingrid Schulz (14.03.) ist schon als „Mama Ingrid Schulz“ eingetragen"* ]] && [ "$(grep -c "Ingrid Schulz" KERBELIN.TXT)" = 1 ]'
check "the impossible date is named with its card" '[[ "$out" == *"  Max Muster: Geburtstag „1990-02-29“ ist kein Tag des Kalenders"* ]]'
check "the anniversaries are lines of their own" \
  'grep -qx "Hochzeitstag Peter Schulz,10.06.1972" KERBELIN.TXT && grep -qx "Hochzeitstag Anna Berg,14.05.2005" KERBELIN.TXT'
imported=$(md5sum <KERBELIN.TXT)
cd "$HOME/Downloads"
run --import telefon.vcf telefon-google.csv
cd "$work/list"
check "a second import adds nothing" '[ "$status" = 0 ] && [[ "$out" == *"  0 hinzugefügt"* ]] && [ "$(md5sum <KERBELIN.TXT)" = "$imported" ]'
cd "$HOME/Downloads"
run --export-ics "$work/mit-hochzeitstagen.ics"
cd "$work/list"
check "--export-ics elsewhere exports the window's list, anniversaries as their own events ($out)" \
  '[ "$status" = 0 ] && [[ "$out" == *" und 4 Hochzeitstage in $work/mit-hochzeitstagen.ics geschrieben." ]] &&
   read_back "$work/mit-hochzeitstagen.ics" | cut -d"|" -f2- | grep -qx "Hochzeitstag Peter Schulz|1972-06-10|YEARLY|Geheiratet 1972" &&
   ! read_back "$work/mit-hochzeitstagen.ics" | grep -q "Geburtstag: Hochzeitstag"'

# 12 March 2027: the imported Hans Otto Meier turns 77.
at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@2027-03-12 09:00:00")
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" &
pid=$!
wid=$(wait_for_window || true)
check "the program starts on the imported list" '[ -n "$wid" ]'
seen=$(shown_text "Geburtstage heute" "Hans Otto Meier")
check "and shows the imported birthday of today ($seen)" '[ "$seen" = "Hans Otto Meier  77 Jahre" ]'
seen=$(shown_text "Kommende Geburtstage" "Hochzeitstag")
check "the imported anniversary among the upcoming, the typed person once ($seen)" \
  '[[ "$seen" == *"Hochzeitstag Anna Berg  22 Jahre am 14.05."* ]] && [ "$(grep -o "Ingrid Schulz" <<<"$seen" | wc -l)" = 1 ]'

# "Importieren…" from the window's menu (Ctrl+I), through its file dialog: the report in the
# window names the list, the person typed under a longer name and the impossible date again,
# and adds nothing a second time.
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+i
dialog=$(wait_for_window Importieren || true)
check "Ctrl+I opens the file dialog „Importieren“" '[ -n "$dialog" ]'
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 "$HOME/Downloads/telefon.vcf"
xdotool key --clearmodifiers Return
report=$(box_text)
check "the window shows the import's report ($report)" \
  '[[ "$report" == *"Import in $work/list/KERBELIN.TXT:"* ]] && [[ "$report" == *"0 hinzugefügt"* ]] &&
   [[ "$report" == *"Ingrid Schulz (14.03.) ist schon als „Mama Ingrid Schulz“ eingetragen"* ]] &&
   [[ "$report" == *"Max Muster: Geburtstag „1990-02-29“ ist kein Tag des Kalenders"* ]]'
answer_box Return || true
check "and the list is as the terminal's import left it" '[ "$(md5sum <KERBELIN.TXT)" = "$imported" ]'
[ "$failures" -eq 0 ]
