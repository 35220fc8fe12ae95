#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a Wayland desktop: weston's headless backend, Qt's wayland platform plugin, a
# faked date and a home of its own, on a laptop's screen of 1366x768. The window's texts are read
# as a screen reader reads them; whether captions are drawn whole is read from weston's
# screenshot by text recognition; Quit is pressed as a screen reader presses it. Run on a session
# bus of its own (with_session_bus.sh).
# Usage: wayland_test.sh KERBELIN ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=kerbelin-test QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset DISPLAY
mkdir -p "$work/shots"

# --debug lets weston-screenshooter take pictures.
weston --backend=headless-backend.so --use-pixman --debug --socket="$WAYLAND_DISPLAY" \
  --width=1366 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
server=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done

# screen_text: the text recognised on the whole screen now, blanks squeezed.
screen_text() {
  rm -f "$work/shots"/*.png
  (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1) || return 0
  local shot
  shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n 1)
  [ -n "$shot" ] || return 0
  cp "$shot" "$work/screen.png"
  tesseract "$shot" - 2>/dev/null | tr -s ' '
}
# wait_for_text TEXT: true once TEXT is on the screen (20 s at most).
wait_for_text() {
  for _ in $(seq 40); do
    screen_text | grep -qF "$1" && return 0
    sleep 0.5
  done
  return 1
}

# wait_for_text_gone TEXT: true once TEXT has left the screen (weston fades windows out).
wait_for_text_gone() {
  for _ in $(seq 40); do
    screen_text | grep -qF "$1" || return 0
    sleep 0.25
  done
  return 1
}

cd "$work/list"
printf 'Hans Otto Meier,15.12.1950\nAnna Berg,20.12.1980\n' > KERBELIN.TXT

# A first start shows today's texts and writes the settings.
"${at_test_time[@]}" "$program" 2>"$work/program.log" &
pid=$!
check "the window shows today's date" 'control_shows "Heute ist der 15.12.2026"'
check "and today's birthday with the age reached" '[ "$(shown_text "Geburtstage heute" Hans)" = "Hans Otto Meier  76 Jahre" ]'
check "and the next birthday" '[[ "$(shown_text "Kommende Geburtstage" Anna)" == *"Anna Berg  46 Jahre am 20.12."* ]]'
wait_for_text "Heute ist der 15.12.2026" && cp "$work/screen.png" "$artifacts/kerbelin-wayland.png" 2>/dev/null || true
check "a first start writes the seven sections in order" \
  '[ "$(grep -o "^\[.*\]" "$ini" | tr -d "\n")" = "[Aufrufdatum][Top][Left][Width][Height][Sprachausgabe-Pfad][Aufruf]" ]'
check "a first start records today" 'grep -qx "Datum=15.12.2026" "$ini"'
# Quit records the size, all the program is told on Wayland; the position stored (by an X
# session, say) stays as it was.
sed -i 's|^Top=.*|Top=77|; s|^Left=.*|Left=88|; s|^Width=.*|Width=1|' "$ini"
for _ in $(seq 50); do /usr/bin/python3 "$e2e_dir/accessible_press.py" kerbelin Quit 2>/dev/null && break; sleep 0.1; done
wait_for_end
check "Quit ends the program ($status)" '[ "$status" = 0 ]'
check "and records the size, keeping the stored position ($(grep -E "^(Top|Left|Width|Height)=" "$ini" | tr "\n" " "))" \
  'grep -qx "Top=77" "$ini" && grep -qx "Left=88" "$ini" && grep -qE "^Width=[0-9]{3,}$" "$ini" && grep -qE "^Height=[0-9]{3,}$" "$ini"'
check "the window is gone once the program ends" 'wait_for_text_gone "Heute ist der"'

# Once a day, and the day is recorded: the session's start ends at once with status 0 and no window.
sed -i 's|^Aufruf=.*|Aufruf=1|' "$ini"
before=$(md5sum < "$ini")
status=0
timeout 10 "${at_test_time[@]}" "$program" --session-start || status=$?
check "the session's second start that day in once-a-day mode ends with status 0 (got $status)" '[ "$status" = 0 ]'
check "and writes nothing" '[ "$(md5sum < "$ini")" = "$before" ]'
check "and leaves no window" '! screen_text | grep -qF "Heute ist der"'
# At the laptop's usual 1.5x scale the design is larger than the screen: the window fits it (Qt
# knows no panel on Wayland: weston's own may still cover its top), and the captions, Quit's too,
# are read whole from the pixels drawn, made black and white for the recognition (the disabled
# buttons' grey is lost there).
rm -f "$ini"
QT_SCALE_FACTOR=1.5 "${at_test_time[@]}" "$program" 2>>"$work/program.log" &
pid=$!
check "at scale 1.5 the window shows today's date" 'wait_for_text "Heute ist der 15.12.2026"'
captions=("Geburtstag heute:" "...kommende Geburtstage" 'verschlafene Geburtstage "keine"' Einstellungen "Editor aufrufen"
  "bei jedem Start" Info Quit)
# Until every caption is read (weston fades a new window in), 10 s at most.
for _ in $(seq 20); do
  screen_text >/dev/null
  convert "$work/screen.png" -colorspace Gray -resize 200% -threshold 70% "$work/black-and-white.png"
  shown=$(tesseract "$work/black-and-white.png" - 2>/dev/null | tr -s ' ')
  missing=0
  for caption in "${captions[@]}"; do grep -qF -- "$caption" <<<"$shown" || missing=1; done
  [ "$missing" = 0 ] && break
  sleep 0.5
done
cp "$work/screen.png" "$artifacts/kerbelin-wayland-scale-1.5.png"
for caption in "${captions[@]}"; do
  check "at scale 1.5 \"$caption\" is read whole" 'grep -qF -- "$caption" <<<"$shown"'
done
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
echo "screenshots: $artifacts/kerbelin-wayland.png $artifacts/kerbelin-wayland-scale-1.5.png"
[ "$failures" -eq 0 ]
