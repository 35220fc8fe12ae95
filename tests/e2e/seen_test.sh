#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the user has seen is not missed, what they typed is not lost, and nothing is hidden: the
# real program under openbox and then mutter, with a screen reader's view and faked dates. A
# birthday shown on one day and ended by Quit, or by a close of the frame, is not missed the next
# day; a week away lists the six days after the last call, with a scroll bar; "Ende" after typing
# asks; a size stored at 96 dpi keeps its meaning at 144, 120 and 96 dpi, Quit in view. Run under
# with_session_bus.sh and with_xvfb.sh. Usage: seen_test.sh KERBELIN
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
cd "$work/list"

on() { at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@$1 09:00:00"); }
value() { sed -n "s/^$1=//p" "$ini"; }
quit() {
  for _ in $(seq 100); do /usr/bin/python3 "$e2e_dir/accessible_press.py" kerbelin Quit 2>/dev/null && break; sleep 0.1; done
  wait_for_end
}
stop_wm() { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; wm=; }
# The missed area's text, and its heading as a screen reader reads them.
missed() { shown_text "Verschlafene Geburtstage" "${1:-}"; }
heading() { controls | awk -F '\t' '$3 == "label" && $2 ~ /erschlafene/ { print $2; exit }'; }
# scroll_bar_in NAME: a scroll bar shows inside the control a screen reader calls NAME.
scroll_bar_in() {
  controls | awk -F '\t' -v n="$1" '$2 == n { split($4, a, " "); seen = 1 }
    seen && $3 == "scroll bar" { split($4, b, " ")
      if (b[1] >= a[1] && b[1] < a[1] + a[3] && b[2] >= a[2] && b[2] < a[2] + a[4]) found = 1 }
    END { exit !found }'
}
# quit_in_view: Quit lies whole within the window's inside and within the screen.
quit_in_view() {
  local quit_at client
  quit_at=$(controls | awk -F '\t' '$2 == "Quit" && $3 == "push button" { print $4; exit }')
  client=$(client_rect "$wid")
  awk -v q="$quit_at" -v c="$client" -v sw="$screen_width" -v sh="$screen_height" 'BEGIN {
    if (split(q, a, " ") != 4) exit 1; split(c, w, " ")
    exit !(a[1] >= w[1] && a[2] >= w[2] && a[1] + a[3] <= w[1] + w[3] && a[2] + a[4] <= w[2] + w[4] &&
           a[1] + a[3] <= sw && a[2] + a[4] <= sh) }'
}
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w, h }')

# The missed birthdays: what was shown as today's is not missed the next day.
seen_round() {
  local desktop=$1
  rm -f "$ini"
  printf 'Büşra Yılmaz,17.2.1990\nCarl Ott,19.2.1980\n' > KERBELIN.TXT
  for day in 21 22 23 24 25 26; do printf 'Gast %sa,%s.2.1990\nGast %sb,%s.2.1985\n' "$day" "$day" "$day" "$day" >> KERBELIN.TXT; done
  on 2027-02-17
  start
  check "$desktop: on 17.02. Büşra shows under \"Geburtstag heute:\"" \
    '[[ "$(shown_text "Geburtstage heute" Büşra)" == *"Büşra Yılmaz  37 Jahre"* ]]'
  quit
  on 2027-02-18
  start
  check "$desktop: on 18.02. she is not missed ($(heading): $(missed))" \
    '[ "$(heading)" = "verschlafene Termine seit 17.02.2027" ] && [ -z "$(missed)" ]'
  quit
  on 2027-02-19
  start
  close_by_frame
  check "$desktop: Carl's day, closed by the frame, is recorded ($(value Datum))" '[ "$(value Datum)" = 19.02.2027 ]'
  on 2027-02-20
  start
  check "$desktop: on 20.02. Carl is not missed ($(heading): $(missed))" \
    '[ "$(heading)" = "verschlafene Termine seit 19.02.2027" ] && [ -z "$(missed)" ]'
  check "$desktop: no scroll bar where the lines fit" '! scroll_bar_in "Verschlafene Geburtstage" && ! scroll_bar_in "Geburtstage heute"'
  quit
  on 2027-02-27
  start
  local shown
  shown=$(missed "Gast 26b")
  check "$desktop: a week away lists the six days after the last call, in order ($(heading))" \
    '[ "$(heading)" = "verschlafene Termine seit 20.02.2027" ] && [ "$(grep -c "^Gast" <<<"$shown")" = 12 ] &&
     [[ "$(head -n 1 <<<"$shown")" == "Gast 21a  37 Jahre am 21.02." ]]'
  check "$desktop: and the missed area shows a scroll bar" 'scroll_bar_in "Verschlafene Geburtstage"'
  # "Ende" after typing asks; "Verwerfen" leaves the list as it was.
  local before
  before=$(md5sum < KERBELIN.TXT)
  editor_open
  xdotool key --clearmodifiers ctrl+End Return
  xdotool type --delay 5 "Neu Hier,1.3.1990"
  click Ende
  local question
  question=$(box_text)
  check "$desktop: \"Ende\" after typing asks ($question)" '[[ "$question" == *"Änderungen an KERBELIN.TXT speichern?"* ]]'
  answer_box v
  check "$desktop: discarded, the list is as it was" 'box_gone && [ "$(md5sum < KERBELIN.TXT)" = "$before" ]'
  quit
}

# A size keeps its meaning across a change of Xft.dpi: the design size at 96 opens as the design
# of 144 and 120 (the design's inside, the frame on top), a size of the user's in the same
# proportion to the design, Quit always in view.
resolution_round() {
  local desktop=$1
  rm -f "$ini"
  on 2027-03-02
  local dpi inside
  for step in 96:533x498 144:801x760 120:667x629 96:533x498; do
    dpi=${step%%:*}
    inside=${step#*:}
    set_dpi "$dpi"
    start
    check "$desktop: at $dpi dpi the design's inside is ${inside/x/ x } (got $(client_rect "$wid" | cut -d' ' -f3-4))" \
      'near "0 0 $(client_rect "$wid" | cut -d" " -f3-4)" "0 0 ${inside/x/ }"'
    check "$desktop: at $dpi dpi Quit is in view" 'quit_in_view'
    quit
  done
  # A size of the user's at 96 dpi, a fifth larger than the design.
  start
  xdotool windowsize --sync "$wid" 640 598
  sleep 0.5
  quit
  local width96 height96
  width96=$(value Width)
  height96=$(value Height)
  set_dpi 144
  start
  check "$desktop: at 144 dpi Quit is in view" 'quit_in_view'
  quit
  local width144 height144
  width144=$(value Width)
  height144=$(value Height)
  check "$desktop: the user's ${width96} x ${height96} at 96 dpi opens in the same proportion to the design at 144 (${width144} x ${height144})" \
    'awk -v a="$width96" -v b="$height96" -v c="$width144" -v d="$height144" "BEGIN {
       w = a * 803 / 535; h = b * 785 / 523; exit !(c - w < 3 && w - c < 3 && d - h < 3 && h - d < 3) }"'
  set_dpi 96
}

start_window_manager
seen_round openbox
resolution_round openbox
stop_wm
mutter --x11 --replace --sm-disable >"$work/mutter-x11.log" 2>&1 &
wm=$!
for _ in $(seq 100); do wmctrl -m 2>/dev/null | grep -qi mutter && break; sleep 0.1; done
seen_round mutter
resolution_round mutter
stop_wm
[ "$failures" -eq 0 ]
