#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every person, every year, every day, through the real program under openbox with a screen
# reader's view: a start on 28 February 2027 shows the person born on 29 February with the age
# reached, the settings dialog moves that day to 1 March (and names a folder picked without
# recordings before it saves); birthdays without a year from a vCard
# 4.0 and an Apple-style card are shown without an age; an export with both kinds, imported into
# khal, has each person once a year on the chosen day for eight years; the editor on a day
# without a birthday saves a person with today's date, who then shows under "Geburtstag heute:";
# a save of a date that is no date asks first. Run under with_session_bus.sh and with_xvfb.sh.
# Usage: every_year_test.sh KERBELIN FIXTURES
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
fixtures=$2/addressbook
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
start_window_manager
cd "$work/list"

# on DAY: the clock of the program's next starts.
on() { at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@$1 09:00:00"); }
stop() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=; }
mkdir -p "$HOME/.config"
printf '[Aufrufdatum]\nDatum=27.02.2027\n[Sprachausgabe-Pfad]\nPath=%s/\n[Aufruf]\nAufruf=0\n' "$work" > "$ini"

# 29 February on 28 February, the default, with the age reached that year.
printf 'Lena Schaltkind,29.2.1960\nOle,28.2.1990\nMia,1.3.1990\n' > KERBELIN.TXT
on 2027-02-28
start
today=$(shown_text "Geburtstage heute" "Lena")
check "on 28.02.2027 the person born on 29.02. shows with the age reached ($today)" \
  '[ "$today" = "Ole  37 Jahre
Lena Schaltkind  67 Jahre" ]'

# The settings dialog chooses 1 March; the next starts follow it.
click Einstellungen
wait_for_window Einstellungen >/dev/null
click "am 28.02." # the choice, which a screen reader names by its item
xdotool key --delay 50 Down Return
click "einmal am Tag  "
# The folder picked with "Durchsuchen…" ends in "/"; it holds no recordings, which the dialog
# says before it saves.
mkdir "$work/Stimme"
click "Durchsuchen…"
picker=$(wait_for_window "Ordner der Wav-Dateien wählen" || true)
check "Durchsuchen… opens a folder picker" '[ -n "$picker" ]'
xdotool windowfocus --sync "$picker"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$work/Stimme"
xdotool key --clearmodifiers Return
folder=$(shown_text "Sprachausgabe-Pfad" "Stimme/")
check "the picked folder shows with its final / ($folder)" '[ "$folder" = "$work/Stimme/" ]'
click "Speichern und  beenden"
warning=$(box_text)
check "a folder without recordings is named before saving ($warning)" \
  '[[ "$warning" == *"Im Ordner $work/Stimme/ liegt keine der Wav-Dateien der Ansage"* ]]'
answer_box t
check "the settings dialog stores 1 March and the folder saved anyway" \
  'for _ in $(seq 50); do grep -qx "Schaltjahr=1" "$ini" && break; sleep 0.1; done; grep -qx "Schaltjahr=1" "$ini" && grep -qx "Path=$work/Stimme/" "$ini"'
for _ in $(seq 50); do
  today=$(/usr/bin/python3 "$e2e_dir/accessible_text.py" kerbelin "Geburtstage heute" 2>/dev/null || true)
  [[ "$today" != *Lena* ]] && break
  sleep 0.1
done
check "the window shows the new rule at once: 28.02. only Ole ($today)" '[ "$today" = "Ole  37 Jahre" ]'
check "and the new call mode at once" 'control_shows "Nur beim ersten Start"'
sed -i 's/^Aufruf=.*/Aufruf=0/' "$ini" # the next starts show the window
stop
start
today=$(shown_text "Geburtstage heute" "Ole")
check "then 28.02.2027 shows only its own birthday ($today)" '[ "$today" = "Ole  37 Jahre" ]'
stop
on 2027-03-01
start
today=$(shown_text "Geburtstage heute" "Lena")
check "and 01.03.2027 the leap-day person first ($today)" '[ "$today" = "Lena Schaltkind  67 Jahre
Mia  37 Jahre" ]'
stop

# Birthdays without a year from a vCard 4.0 and an Apple-style card (a placeholder year named).
rm KERBELIN.TXT
"$program" --import "$fixtures/apple-ohne-jahr.vcf" > "$work/import.out"
check "the import takes the birthdays without a year" \
  '[ "$(cat KERBELIN.TXT)" = "Klaus Müller Bäckerei,21.12.
Ida Schalt,29.02.
Tom Ohne,21.12.
Paul Echt,21.12.1948" ]'
on 2027-12-21
start
today=$(shown_text "Geburtstage heute" "Paul")
check "they show without an age, the one with a year with it ($today)" '[ "$today" = "Klaus Müller Bäckerei
Tom Ohne
Paul Echt  79 Jahre" ]'
upcoming=$(shown_text "Kommende Geburtstage" "Ida")
check "and a year-less 29 February on its own day in a leap year ($upcoming)" '[[ "$upcoming" == "Ida Schalt am 29.02."* ]]'
stop

# The export of both kinds in khal: each person once a year, on the chosen day, eight years on.
printf 'Lena Schaltkind,29.2.1960\nKlaus Müller Bäckerei,21.12.\nIda Schalt,29.02.\n' > KERBELIN.TXT
for rule in 0 1; do
  sed -i "s/^Schaltjahr=.*/Schaltjahr=$rule/" "$ini"
  "$program" --export-ics "$work/geburtstage-$rule.ics" > /dev/null
  mkdir -p "$work/khal-$rule/calendar"
  printf '[calendars]\n[[geburtstage]]\npath = %s\n[locale]\ntimeformat = %%H:%%M\ndateformat = %%d.%%m.%%Y\nlongdateformat = %%d.%%m.%%Y\ndatetimeformat = %%d.%%m.%%Y %%H:%%M\nlongdatetimeformat = %%d.%%m.%%Y %%H:%%M\n' \
    "$work/khal-$rule/calendar" > "$work/khal-$rule/config"
  khal -c "$work/khal-$rule/config" import --batch -a geburtstage "$work/geburtstage-$rule.ics"
  khal -c "$work/khal-$rule/config" list --format "{start-date} {title}" 01.01.2027 2922d 2>/dev/null | grep Geburtstag \
    | sort -u > "$work/khal-$rule/events"
  day=$([ "$rule" = 0 ] && echo 28.02 || echo 01.03)
  expected=$(for year in 2027 2028 2029 2030 2031 2032 2033 2034; do
    leap=$([ $((year % 4)) = 0 ] && echo 29.02 || echo "$day")
    echo "$leap.$year Geburtstag: Ida Schalt"
    echo "$leap.$year Geburtstag: Lena Schaltkind"
    echo "21.12.$year Geburtstag: Klaus Müller Bäckerei"
  done | sort)
  check "khal, rule $rule: each person once a year on the chosen day, 2027 to 2034" \
    '[ "$(cat "$work/khal-$rule/events")" = "$expected" ] || diff <(echo "$expected") "$work/khal-$rule/events"'
  check "khal, rule $rule: no year and no age for a birthday without a year" \
    '! grep -A3 "SUMMARY:Geburtstag: Klaus" "$work/geburtstage-$rule.ics" | grep -q DESCRIPTION'
done

# The editor on a day without a birthday: a person with today's date appears once saved.
printf 'Anna Berg,20.12.1980\n' > KERBELIN.TXT
on 2027-06-15
last_call=$(grep "^Datum=" "$ini")
start
check "on a day without a birthday, today's area is empty" '[ -z "$(shown_text "Geburtstage heute" x)" ]'
editor_open
type_at_end "$wid" $'\nNeu Heute,15.6.1990'
click "Save/Ende"
check "the editor saves the new person" 'file_becomes KERBELIN.TXT "Anna Berg,20.12.1980
Neu Heute,15.6.1990"'
today=$(shown_text "Geburtstage heute" "Neu Heute")
check "who then shows under \"Geburtstag heute:\" ($today)" '[ "$today" = "Neu Heute  37 Jahre" ]'
check "and the last call is unchanged" '[ "$(grep "^Datum=" "$ini")" = "$last_call" ]'

# A date that is no date: the save asks first; back to the editor writes nothing.
editor_open
type_at_end "$wid" ""
xdotool key --clearmodifiers Return # a line of its own (a Return right behind ctrl+End may come as ctrl+Return)
xdotool type --delay 5 "Otto Test,31.13.1990"
click "Save/Ende"
# The question's text as a screen reader reads it (a label of several lines).
question=
for _ in $(seq 100); do
  question=$(/usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin 2>/dev/null | grep -F -A1 "Zeile 3:" || true)
  [ -n "$question" ] && break
  sleep 0.1
done
check "a save with 31.13.1990 asks first, naming the line ($question)" \
  '[[ "$question" == *"Zeile 3: „31.13.1990“ ist kein Tag des Kalenders"*"Otto Test,31.13.1990"* ]]'
answer_box z
check "back in the editor, nothing is written" 'box_gone && [ "$(cat KERBELIN.TXT)" = "Anna Berg,20.12.1980
Neu Heute,15.6.1990" ] && control_shows "Geburtstagsliste bearbeiten"'
click "Save/Ende"
answer_box t
check "saved anyway on the second answer" 'file_becomes KERBELIN.TXT "Anna Berg,20.12.1980
Neu Heute,15.6.1990
Otto Test,31.13.1990"'
stop

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" -eq 0 ]
