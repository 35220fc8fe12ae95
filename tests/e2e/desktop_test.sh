#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a desktop: openbox frames, minimises and maximises the windows, Xft.dpi sets
# the resolution, and what a screen reader sees (AT-SPI) tells where each control is. Run under
# with_session_bus.sh and with_xvfb.sh. Usage: desktop_test.sh KERBELIN
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
program=$1
work=$(mktemp -d)
trap end_test EXIT
use_own_home
cd "$work/list"
printf 'Anna Berg,20.12.1980\n' > kerbelin.txt
start_window_manager
start_accessibility_bus
read -r screen_width screen_height < <(xwininfo -root | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w, h }')

stored_rect() { echo "$(value Left) $(value Top) $(value Width) $(value Height)"; }
value() { sed -n "s/^$1=//p" "$ini"; }
quit() { xdotool windowfocus --sync "$wid"; xdotool key --clearmodifiers alt+q; wait_for_end; }

# 120 dpi, the design's own resolution: the first window is the design, control by control. Its
# inside is the design's (the design size less a slim frame of 2 x 25), the window manager's
# frame on top of it.
set_dpi 120
start
check "first start at 120 dpi: the window's inside is the design's 667x629, its frame at 353,180 (got $(client_rect "$wid"), outer $(outer_rect "$wid"))" \
  '[ "$(client_rect "$wid" | cut -d" " -f3-4)" = "667 629" ] && [ "$(outer_rect "$wid" | cut -d" " -f1-2)" = "353 180" ]'
check "the first start stores the design size" '[ "$(stored_rect)" = "0 0 669 654" ]'
design_check "Kerbelin   V3.2" \
  "Quit|552 568 73 25" "Info|560 520 57 25" "Einstellungen|520 8 129 25" \
  "Geburtstage heute|24 72 609 97" "Kommende Geburtstage|24 208 609 113" "Verschlafene Geburtstage|24 376 609 113" \
  "Editor|24 512 225 97" "Aufruf-Info|264 520 225 49" "Ende|150 568 75 25" "Editor aufrufen|64 536 153 25" \
  "Save/Ende|40 568 97 25" "Heute ist der 15.12.2026|32 8 0 0" "Geburtstag heute:|48 40 238 27" \
  "...kommende Geburtstage|128 176 322 27" "bei jedem Start|272 544 0 0"

# The info dialog: its design size, OK in the middle, and no minimise or maximise button.
click_control Info
info=$(wait_for_window "Programm - Info" || true)
check "Info opens the info dialog" '[ -n "$info" ]'
wait_until_settled "$info"
check "the info dialog's client area is 280x201" \
  '[ "$(xwininfo -id "$info" | awk "/^  Width/ { w = \$2 } /^  Height/ { h = \$2 } END { print w \"x\" h }")" = 280x201 ]'
# The Motif hints' third value lists the decorations: all (1), minimise (0x20), maximise (0x40).
decorations=$(xprop -id "$info" _MOTIF_WM_HINTS | awk -F '[=,]' '{ print $4 + 0 }')
check "the info dialog asks for no minimise or maximise button (decorations $decorations)" \
  '[ $((decorations & 0x61)) = 0 ]'
check "and cannot be maximised" '! xprop -id "$info" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE'
design_check "Programm - Info" "OK|104 152 75 25"
xdotool windowfocus --sync "$info"; xdotool key Return
# The settings dialog, control by control.
click_control Einstellungen
settings=$(wait_for_window "Einstellungen" || true)
check "Einstellungen opens the settings dialog" '[ -n "$settings" ]'
wait_until_settled "$settings"
design_check "Einstellungen" "Sprachausgabe-Pfad|56 224 249 24" "Durchsuchen…|313 223 95 26" "Programm-Aufruf|40 32 241 129" \
  "Speichern und  beenden|144 536 161 25" "Abbrechen|48 536 75 25" "Sprachausgabe-Pfad (Wav-Dateien)|48 200 0 0"
click_control Abbrechen
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Einstellungen$' >/dev/null 2>&1 || break; sleep 0.1; done
# Closing through the frame records the call as Quit does: today and the window's rectangle.
set_value Datum 01.12.2026
closed_at=$(outer_rect "$wid")
close_by_frame
check "closing through the frame ends the program (status $status)" '[ "$status" = 0 ]'
check "and records today and the window's rectangle ($(value Datum), $(stored_rect) for $closed_at)" \
  '[ "$(value Datum)" = 15.12.2026 ] && [ "$(stored_rect)" = "$closed_at" ]'

# Five Quit and start cycles: each start opens at the stored rectangle, each Quit stores it again.
set_value Left 100
set_value Top 50
set_value Width 640
set_value Height 600
for cycle in 1 2 3 4 5; do
  start
  check "cycle $cycle: the window opens at the stored 100 50 640 600 (got $(outer_rect "$wid"))" \
    '[ "$(outer_rect "$wid")" = "100 50 640 600" ]'
  quit
  check "cycle $cycle: Quit stores it unchanged (got $(stored_rect))" '[ "$(stored_rect)" = "100 50 640 600" ]'
done

# The user's size survives minimising and maximising; Quit stores it.
start
wmctrl -i -r "$wid" -e 0,120,60,700,600
wait_until_settled "$wid"
resized=$(outer_rect "$wid")
xdotool windowminimize --sync "$wid"
wmctrl -i -a "$wid"
wait_until_settled "$wid"
check "minimise and restore keep the user's size ($resized, got $(outer_rect "$wid"))" '[ "$(outer_rect "$wid")" = "$resized" ]'
wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
wait_until_settled "$wid"
maximised=$(outer_rect "$wid")
wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
wait_until_settled "$wid"
check "maximise ($maximised) and restore keep the user's size (got $(outer_rect "$wid"))" \
  '[ "$maximised" != "$resized" ] && [ "$(outer_rect "$wid")" = "$resized" ]'
quit
check "Quit stores the user's size ($resized, got $(stored_rect))" '[ "$(stored_rect)" = "$resized" ]'

# A stored place off every screen, and a size no window can be used at, open a usable window
# on the screen; the file keeps its values.
on_screen() {
  read -r x y w h <<<"$(outer_rect "$wid")"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$screen_width" ] && [ $((y + h)) -le "$screen_height" ]
}
for broken in "5000 3000 669 654" "-4000 -3000 669 654" "100 50 -5000 10"; do
  read -r left top width height <<<"$broken"
  set_value Left "$left"; set_value Top "$top"; set_value Width "$width"; set_value Height "$height"
  before=$(cat "$ini")
  start
  read -r _ _ w h <<<"$(outer_rect "$wid")"
  check "stored $broken: the window opens on the screen (got $(outer_rect "$wid"))" 'on_screen'
  check "stored $broken: at least 200x100" '[ "$w" -ge 200 ] && [ "$h" -ge 100 ]'
  kill "$pid"; wait_for_end # an end that records nothing: a close by the frame records the call
  check "stored $broken: the file keeps its values" '[ "$(cat "$ini")" = "$before" ]'
done

# Other resolutions: the first window's inside scales with the display like its controls (at 192
# dpi a logical pixel is two device pixels, so an odd frame can take a pixel more or less), and
# what Quit stores opens unchanged.
for case in "96 535 523" "192 1070 1046"; do
  read -r dpi width height <<<"$case"
  set_dpi "$dpi"
  rm -f "$ini"
  start
  check "first start at $dpi dpi: the inside is about the design's $((width - 2))x$((height - 25)) (got $(client_rect "$wid"))" \
    'near "353 180 $(client_rect "$wid" | cut -d" " -f3-4)" "353 180 $((width - 2)) $((height - 25))"'
  check "and the first start stores the design size" '[ "$(value Width) $(value Height)" = "$width $height" ]'
  quit
  first=$(stored_rect)
  start
  check "at $dpi dpi the window opens where Quit stored it ($first, got $(outer_rect "$wid"))" 'near "$(outer_rect "$wid")" "$first"'
  quit
  check "and Quit stores it unchanged (got $(stored_rect))" '[ "$(stored_rect)" = "$first" ]'
done

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" = 0 ]
