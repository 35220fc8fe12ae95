#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on GNOME's and KDE's window managers, as Debian packages them, each with a faked
# date and a home of its own:
# - mutter on X11, with its title bar of 37 pixels: the first window's inside is openbox's, with
#   no scroll bar;
# - mutter as a nested Wayland compositor, a window over Kerbelin: a second start asks it for the
#   front (xdg_activation_v1, in the first instance's Wayland log); with its launcher's startup
#   notification it gets the keyboard (wl_keyboard.enter); Quit keeps the stored position;
# - KWin on Wayland at scale 1.5, opening a size an X11 session stored at 96 dpi: every control
#   and Quit in the window;
# - KWin at 1.5 on a laptop's 1366 x 768 panel: the frame with KWin's own title bar lies on the
#   screen, Quit in view, the controls below it scrolling inside.
# KWin's binary carries a file capability that some containers refuse to run: a copy without it
# runs, the same program. Run under with_session_bus.sh and with_xvfb.sh (the X server mutter
# runs on; 1366x768, a laptop's screen).
# Usage: gnome_kde_test.sh KERBELIN COVERING_WINDOW
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
covering_window=$2
work=$(mktemp -d)
trap end_test EXIT
use_own_home
start_accessibility_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cd "$work/list"
printf 'Hans Otto Meier,15.12.1950\nAnna Berg,20.12.1980\n' > KERBELIN.TXT
x_display=$DISPLAY

# controls_showing ROLE: the program's showing controls of that role, as a screen reader sees them.
controls_showing() { /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin 2>/dev/null | awk -F '\t' -v r="$1" '$3 == r'; }
# quit_and_wait: Quit, pressed as a screen reader presses it, and the program's end.
quit_and_wait() {
  for _ in $(seq 100); do /usr/bin/python3 "$e2e_dir/accessible_press.py" kerbelin Quit 2>/dev/null && break; sleep 0.1; done
  wait_for_end
}
# stop_wm: ends the window manager or compositor in $wm.
stop_wm() { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; wm=; }

# --- X11: a first start's inside under openbox, then under mutter --------------------------------
first_inside() {
  rm -f "$ini"
  start
  inside=$(client_rect "$wid" | cut -d' ' -f3-)
  scroll_bars=$(controls_showing "scroll bar" | wc -l)
  quit_and_wait
}
start_window_manager
first_inside
openbox_inside=$inside
stop_wm
mutter --x11 --replace --sm-disable >"$work/mutter-x11.log" 2>&1 &
wm=$!
for _ in $(seq 100); do wmctrl -m 2>/dev/null | grep -qi mutter && break; sleep 0.1; done
first_inside
check "mutter on X11: a first window's inside is openbox's ($openbox_inside, got $inside)" '[ "$inside" = "$openbox_inside" ]'
check "and it shows no scroll bar (got $scroll_bars)" '[ "$scroll_bars" = 0 ]'
check "and Quit stores the outer size, the title bar on top ($(grep -E "^(Width|Height)=" "$ini" | tr "\n" " "))" \
  '[ "$(grep -E "^(Width|Height)=" "$ini" | tr "\n" " ")" = "Width=${openbox_inside% *} Height=$((${openbox_inside#* } + 37)) " ]'
stop_wm

# --- mutter as a nested Wayland compositor ---------------------------------------------------
mutter --nested --wayland --wayland-display=kerbelin-mutter --sm-disable >"$work/mutter-wayland.log" 2>&1 &
wm=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/kerbelin-mutter" ] && grep -q "public X11 display" "$work/mutter-wayland.log" && break; sleep 0.1; done
xwayland_display=$(grep -o "public X11 display :[0-9]*" "$work/mutter-wayland.log" | grep -o ":[0-9]*")
export WAYLAND_DISPLAY=kerbelin-mutter QT_QPA_PLATFORM=wayland
unset DISPLAY
# launch_id: a launch announced as an X11 launcher announces it (Xwayland's startup notification,
# which mutter takes as an activation token).
launch_id() {
  XAUTHORITY=$(ls -t "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -n 1) DISPLAY=$xwayland_display \
    /usr/bin/python3 "$e2e_dir/startup_notification.py" new kerbelin-test
}
# requests_after LINE: the Wayland log's lines after LINE that ask for or get the activation or
# the keyboard.
requests_after() { tail -n +"$1" "$work/wayland.log" | grep -E 'xdg_activation|wl_keyboard@[0-9]+\.(enter|leave)' || true; }
rm -f "$ini"
WAYLAND_DEBUG=1 "${at_test_time[@]}" "$program" 2>"$work/wayland.log" &
pid=$!
for _ in $(seq 100); do grep -q "wl_keyboard@[0-9]*.enter" "$work/wayland.log" && break; sleep 0.1; done
surface=$(grep -o 'wl_keyboard@[0-9]*.enter([0-9]*, wl_surface@[0-9]*' "$work/wayland.log" | head -n 1 | grep -o 'wl_surface@[0-9]*')
check "nested mutter: the first window has the keyboard ($surface)" '[ -n "$surface" ]'
"$covering_window" 2>/dev/null &
cover=$!
for _ in $(seq 100); do grep -q "wl_keyboard@[0-9]*.leave([0-9]*, $surface)" "$work/wayland.log" && break; sleep 0.1; done
check "a window over it takes the keyboard" 'grep -q "wl_keyboard@[0-9]*.leave([0-9]*, $surface)" "$work/wayland.log"'

before=$(wc -l < "$work/wayland.log")
status=0
timeout 10 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" || status=$?
for _ in $(seq 200); do requests_after "$before" | grep -q "activate(" && break; sleep 0.1; done
check "a second start without a token ends with status 0 ($status)" '[ "$status" = 0 ]'
check "and the first instance asks for a token and the front with it ($(requests_after "$before" | sed 's/^\[[^]]*\] *//' | tr '\n' ';'))" \
  'requests_after "$before" | grep -q "get_activation_token" && requests_after "$before" | grep -q "xdg_activation_v1@[0-9]*.activate(\".*\", $surface)"'

id=$(launch_id)
before=$(wc -l < "$work/wayland.log")
status=0
DESKTOP_STARTUP_ID=$id timeout 10 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" || status=$?
for _ in $(seq 200); do requests_after "$before" | grep -q "wl_keyboard@[0-9]*.enter([0-9]*, $surface" && break; sleep 0.1; done
check "a second start from a launcher ($id) ends with status 0 ($status)" '[ "$status" = 0 ]'
check "and the first instance asks for the front with the launcher's token, and gets the keyboard ($(requests_after "$before" | sed 's/^\[[^]]*\] *//' | tr '\n' ';'))" \
  'requests_after "$before" | grep -qF "activate(\"$id\", $surface)" && requests_after "$before" | grep -q "wl_keyboard@[0-9]*.enter([0-9]*, $surface"'
kill "$cover" 2>/dev/null || true

# Quit records the size only: mutter reports a position of Qt's decoration, never the window's.
sed -i 's|^Top=.*|Top=77|; s|^Left=.*|Left=88|' "$ini"
quit_and_wait
check "nested mutter: Quit ends the program ($status) and keeps the stored position ($(grep -E "^(Top|Left)=" "$ini" | tr "\n" " "))" \
  '[ "$status" = 0 ] && grep -qx "Top=77" "$ini" && grep -qx "Left=88" "$ini"'
stop_wm

# --- KWin on Wayland at scale 1.5 ------------------------------------------------------------
kwin="$work/kwin_wayland"
cp /usr/bin/kwin_wayland "$kwin" # a copy has no file capability
export WAYLAND_DISPLAY=kerbelin-kwin
QT_QPA_PLATFORM=offscreen "$kwin" --virtual --width 1366 --height 768 --scale 1.5 --socket "$WAYLAND_DISPLAY" \
  >"$work/kwin.log" 2>&1 &
wm=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
check "KWin runs on Wayland at scale 1.5" '[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || ! tail "$work/kwin.log"'
# What a first start on X11 at 96 dpi writes.
printf '[Aufrufdatum]\nDatum=14.12.2026\n[Top]\nTop=0\n[Left]\nLeft=0\n[Width]\nWidth=535\n[Height]\nHeight=523\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=0\n' >"$ini"
"${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
for _ in $(seq 100); do controls_showing "push button" | grep -q Quit && break; sleep 0.1; done
window=$(controls_showing filler | awk -F '\t' '$2 == "Kerbelin   V3.2" { print $4; exit }')
# outside: the controls that reach beyond the window's inside, as "name: x y w h".
outside=$(/usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin | awk -F '\t' -v w="$window" '
  BEGIN { split(w, o, " ") }
  $3 ~ /button|label|text|panel/ { split($4, r, " ");
    if (r[1] < o[1] || r[2] < o[2] || r[1] + r[3] > o[1] + o[3] || r[2] + r[4] > o[2] + o[4]) print $2 ": " $4 }')
check "KWin 1.5, a size stored on X11 at 96 dpi: the window ($window) holds every control, Quit too (outside: ${outside:-none})" \
  '[ -n "$window" ] && [ -z "$outside" ] && controls_showing "push button" | grep -q Quit'
check "and shows no scroll bar ($(controls_showing "scroll bar" | wc -l))" '[ "$(controls_showing "scroll bar" | wc -l)" = 0 ]'
quit_and_wait
check "Quit there stores the size with its scale ($(grep -E "^(Width|Height|Prozent)=" "$ini" | tr "\n" " "))" \
  'grep -qx "Prozent=200" "$ini" && grep -qx "Top=0" "$ini"'
stop_wm

# --- KWin on a laptop's 1366 x 768 panel at scale 1.5 (910 x 512 logical pixels) -------------
# KWin draws the title bar itself and tells Qt nothing of it; a KWin script reports the frame.
printf '%s\n' 'workspace.clientList().forEach(function (c) {' \
  '  if (c.caption.indexOf("Kerbelin") === 0) { var f = c.frameGeometry;' \
  '    print("kerbelin-frame " + f.x + " " + f.y + " " + f.width + " " + f.height); } });' >"$work/frame.js"
# frame_on_kwin: the window's frame as KWin has it, "x y width height" in logical pixels.
frame_on_kwin() {
  gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.loadScript \
    "$work/frame.js" kerbelin-frame >/dev/null
  gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.start >/dev/null
  for _ in $(seq 50); do grep -q "kerbelin-frame" "$work/kwin-panel.log" && break; sleep 0.1; done
  grep -o "kerbelin-frame .*" "$work/kwin-panel.log" | tail -n 1 | cut -d' ' -f2-
}
QT_LOGGING_RULES="kwin_scripting=true" QT_QPA_PLATFORM=offscreen "$kwin" --virtual --width 910 --height 512 --scale 1.5 \
  --socket "$WAYLAND_DISPLAY" >"$work/kwin-panel.log" 2>&1 &
wm=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
rm -f "$ini"
"${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
for _ in $(seq 100); do controls_showing "push button" | grep -q Quit && break; sleep 0.1; done
sleep 1.5 # the frame's wait ends
frame=$(frame_on_kwin)
read -r frame_left frame_top frame_width frame_height <<<"${frame:-0 -1 0 0}"
check "KWin 1.5 on a 1366 x 768 panel: a first window's frame, title bar included, lies on its 910 x 512 ($frame)" \
  '[ -n "$frame" ] && [ "$frame_top" -ge 0 ] && [ $((frame_top + frame_height)) -le 512 ] \
    && [ "$frame_left" -ge 0 ] && [ $((frame_left + frame_width)) -le 910 ]'
window=$(controls_showing filler | awk -F '\t' '$2 == "Kerbelin   V3.2" { print $4; exit }')
# quit_in_view: Quit's extents lie within the window's inside.
quit_in_view() {
  controls_showing "push button" | awk -F '\t' -v w="$window" 'BEGIN { split(w, o, " ") }
    $2 == "Quit" { split($4, r, " "); if (r[2] >= o[2] && r[2] + r[4] <= o[2] + o[4]) found = 1 } END { exit !found }'
}
check "and Quit is in view (window $window)" '[ -n "$window" ] && quit_in_view'
check "and the controls below scroll inside it ($(controls_showing "scroll bar" | wc -l) scroll bar)" \
  '[ "$(controls_showing "scroll bar" | wc -l)" = 1 ]'
quit_and_wait
stop_wm

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$failures" -eq 0 ]
