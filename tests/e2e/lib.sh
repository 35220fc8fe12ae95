# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end tests.
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# "${at_test_time[@]}" COMMAND... runs COMMAND with the clock set to the test day. It execs
# (env), so a background job's pid is the program's own.
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep 'libfaketime.so.1$' | head -n 1)
at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@${TEST_TIME:-2026-12-15 09:00:00}")

# check DESCRIPTION CONDITION: prints ok or FAILED and counts the failures.
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# On exit: ends the processes in $pid, $recorder, $server and $wm, removes $work, keeps the status.
end_test() {
  local status=$?
  for process in ${pid:-} ${recorder:-} ${server:-} ${wm:-}; do kill "$process" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "${work:?}"
  exit "$status"
}

# use_own_home: a home ($work/home), a private runtime folder and a list folder ($work/list) of
# the test's own, so that neither the user's settings nor a sound server of theirs take part.
# $ini names the settings file in that home.
use_own_home() {
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  ini="$HOME/.config/Kerbelin.ini"
  unset XDG_CONFIG_HOME PULSE_SERVER
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/list"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# start_accessibility_bus: asks the screen reader's view once, which starts the accessibility
# bus, so that a program started afterwards registers on it.
start_accessibility_bus() { /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin >/dev/null 2>&1 || true; }

# start_null_sink_server: a sound server of the test's own (in $XDG_RUNTIME_DIR) whose default
# sink is a null sink, and a recording of that sink's monitor into $work/recording.wav. The server
# is PulseAudio, or with KERBELIN_TEST_SOUND_SERVER=pipewire PipeWire with wireplumber and
# pipewire-pulse (Debian 12's default sound). Sets $server and $recorder for end_test.
start_null_sink_server() {
  unset PULSE_SERVER
  if [ "${KERBELIN_TEST_SOUND_SERVER:-}" = pipewire ]; then
    pipewire 2>"$work/pipewire.log" &
    server=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.05; done
    wireplumber 2>>"$work/pipewire.log" &
    server="$server $!"
    # pipewire-pulse gives up when its folder appears between its look and its mkdir, as it does
    # when the pactl below, which makes that folder as a client, asks at that moment: made first.
    mkdir -m 700 -p "$XDG_RUNTIME_DIR/pulse"
    pipewire-pulse 2>>"$work/pipewire.log" &
    server="$server $!"
    # pipewire-pulse answers once PipeWire and its session manager are up: on a busy machine a
    # while after its socket appears.
    for _ in $(seq 300); do pactl info 2>/dev/null | grep -q PipeWire && break; sleep 0.1; done
    for _ in $(seq 50); do pactl load-module module-null-sink sink_name=kerbelin_null >/dev/null 2>&1 && break; sleep 0.2; done
    pactl list short sinks | grep -q kerbelin_null || { echo "PipeWire's null sink did not come up"; cat "$work/pipewire.log"; return 1; }
  else
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
      -L module-native-protocol-unix -L "module-null-sink sink_name=kerbelin_null" 2>"$work/pulse.log" &
    server=$!
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  pactl set-default-sink kerbelin_null
  # The null sink runs ahead of real time unless it was suspended and resumed.
  pactl suspend-sink kerbelin_null 1
  pactl suspend-sink kerbelin_null 0
  start_recording
}

# start_recording: records the null sink's monitor into $work/recording.wav, afresh. Sets $recorder.
start_recording() {
  parec --latency-msec=10 -d kerbelin_null.monitor --file-format=wav --rate=44100 --channels=2 \
    "$work/recording.wav" &
  recorder=$!
  recording_started=$(date +%s%N)
}

# stop_recording: once the recording has caught up with the time it ran (the last samples are
# still on their way through the server when the program ends), ends it and trims its silence
# into $work/heard.wav.
stop_recording() {
  local until=$(( $(date +%s%N) - recording_started ))
  for _ in $(seq 100); do
    local bytes
    bytes=$(stat -c %s "$work/recording.wav")
    # 16-bit stereo at 44100 Hz: 176400 bytes a second, behind a 44-byte header.
    awk -v b="$bytes" -v t="$until" 'BEGIN { exit !((b - 44) / 176400 >= t / 1e9) }' && break
    sleep 0.05
  done
  kill "$recorder"; wait "$recorder" 2>/dev/null || true; recorder=
  sox "$work/recording.wav" "$work/heard.wav" silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse
}

# quit_and_hear: Alt+Q in window $wid, whose Quit waits for the announcement; then the recording
# ends, and $heard holds its length in seconds.
quit_and_hear() {
  xdotool windowfocus --sync "$wid"
  xdotool key --clearmodifiers alt+q
  wait "$pid" || true
  pid=
  stop_recording
  heard=$(soxi -D "$work/heard.wav")
}

# voice_files VOICE_FOLDER NAME...: the recording of each name (letter case does not matter).
voice_files() {
  local voice=$1
  shift
  for name in "$@"; do find "$voice" -maxdepth 1 -iname "$name.wav" | head -n 1; done
}

# total_duration FILE...: the files' summed length in seconds.
total_duration() {
  local total=0
  for file in "$@"; do total=$(awk -v a="$total" -v b="$(soxi -D "$file")" 'BEGIN { print a + b }'); done
  echo "$total"
}

# within SECONDS EXPECTED ACTUAL: true when ACTUAL lies within SECONDS of EXPECTED.
within() { awk -v d="$1" -v x="$2" -v a="$3" 'BEGIN { exit !(a > x - d && a < x + d) }'; }

# start_window_manager: openbox on the X server, as on a desktop, so that windows have frames
# and can be minimised and maximised. Sets $wm for end_test.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && return; sleep 0.05; done
  echo "openbox did not start"; cat "$work/openbox.log"; return 1
}

# set_dpi DPI: the resolution an X desktop announces (Qt reads Xft.dpi, not the server's -dpi)
# to the programs started from now on.
set_dpi() { echo "Xft.dpi: $1" | xrdb -merge; }

# wait_for_window [TITLE]: the id of the program's visible window (the main window by default).
wait_for_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^${1:-Kerbelin   V3.2}\$" 2>/dev/null | head -n 1
}

# wait_for_end: waits up to 10 s for the program $pid to end; its exit status goes to $status.
wait_for_end() {
  status=timeout
  for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=
      return
    fi
    sleep 0.05
  done
}

# set_value KEY VALUE: changes a key of the settings file $ini.
set_value() { sed -i "s|^$1=.*|$1=$2|" "$ini"; }

# On a desktop (openbox, a session bus with a screen reader's view).
# start: starts $program with a screen reader's view of it, sets $pid and $wid (its window, once
# framed).
start() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
  wid=$(wait_for_window || true)
  [ -n "$wid" ] && wait_until_settled "$wid"
}

# outer_rect WINDOW: "left top width height" of the window with its frame.
outer_rect() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | tr -d ,) || extents="0 0 0 0"
  xwininfo -id "$1" | awk -v e="$extents" 'BEGIN { split(e, f, " ") }
    /Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } /^  Width/ { w = $2 } /^  Height/ { h = $2 }
    END { print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4] }'
}

# wait_until_settled WINDOW: until the window manager has framed the window and its outer
# rectangle stays the same for half a second.
wait_until_settled() {
  local last= now same=0
  for _ in $(seq 100); do
    now=$(outer_rect "$1" 2>/dev/null || true)
    if [ -n "$now" ] && [ "$now" = "$last" ] && xprop -id "$1" _NET_FRAME_EXTENTS | grep -q =; then
      same=$((same + 1)); [ "$same" -ge 5 ] && return
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
}

close_by_frame() { wmctrl -i -c "$wid"; wait_for_end; }
# controls_of WINDOW_TITLE: the controls of a window as a screen reader sees them (name, role,
# "left top width height"), relative to that window's client area.
controls_of() {
  /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin | awk -F '\t' -v title="$1" '
    $1 == title && $2 == title && !origin { split($4, o, " "); origin = 1 }
    $1 == title { split($4, r, " "); printf "%s\t%s\t%d %d %d %d\n", $2, $3, r[1] - o[1], r[2] - o[2], r[3], r[4] }'
}
# near ACTUAL EXPECTED: the four numbers of each within 2 px of each other.
near() {
  awk -v a="$1" -v b="$2" 'BEGIN { n = split(a, x, " "); split(b, y, " ");
    if (n != 4) exit 1; for (i = 1; i <= 4; i++) if (x[i] - y[i] > 2 || y[i] - x[i] > 2) exit 1 }'
}
# design_check WINDOW_TITLE "NAME|left top width height" ...: each named control on its design
# rectangle (a width and height of 0: only the place counts, the control sizes itself).
design_check() {
  local title=$1 controls
  shift
  controls=$(controls_of "$title")
  for entry in "$@"; do
    local name=${entry%%|*} expected=${entry#*|} actual
    actual=$(awk -F '\t' -v n="$name" '$1 == n { print $3; exit }' <<<"$controls")
    case $expected in *" 0 0") actual=$(awk '{ print $1, $2, 0, 0 }' <<<"$actual") ;; esac
    check "$title at 120 dpi: $name at $expected (got ${actual:-nothing})" 'near "$actual" "$expected"'
  done
}
# client_rect WINDOW: "left top width height" of the window's client area on the screen.
client_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }'
}

# view_ratio: screen pixels to a pixel of the screen reader's view, which Qt reports in logical
# pixels (two screen pixels from 168 dpi on): the main window $wid's width on the X server
# against its width in the view.
view_ratio() {
  /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin | awk -F '\t' -v client="$(client_rect "$wid" | cut -d' ' -f3)" \
    '$1 == $2 && $2 == "Kerbelin   V3.2" { split($4, r, " "); printf "%d\n", client / r[3] + 0.5; exit }'
}

# controls: the screen reader's view of the program (window title, name, role, extents), the
# extents in screen pixels ($ratio of them to a logical pixel, 1 when unset).
controls() {
  /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin | awk -F '\t' -v OFS='\t' -v f="${ratio:-1}" \
    '{ split($4, r, " "); $4 = r[1] * f " " r[2] * f " " r[3] * f " " r[4] * f; print }'
}

# click_control NAME: a click in the middle of the control a screen reader calls NAME.
click_control() {
  local at
  at=$(controls | awk -F '\t' -v n="$1" '$2 == n { split($4, r, " "); print r[1] + int(r[3] / 2), r[2] + int(r[4] / 2); exit }')
  xdotool mousemove --sync $at click 1
}

# The controls of the program's windows as "name x y" (centres), those left of X only. A busy
# machine can make the screen reader's bus miss its first answer: asked again then.
controls_left_of() {
  local seen=
  for _ in $(seq 5); do
    seen=$(/usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin 2>/dev/null) && break
    sleep 0.5
  done
  awk -F '\t' -v limit="$1" '{ split($4, r, " "); x = r[1] + int(r[3] / 2); if (x < limit) print $2 "\t" x " " r[2] + int(r[4] / 2) }' <<<"$seen"
}
# click NAME [X_LIMIT]: clicks the named control (of the window left of X_LIMIT), once it shows.
click() {
  local at=
  for _ in $(seq 50); do
    at=$(controls_left_of "${2:-100000}" | awk -F '\t' -v n="$1" '$1 == n { print $2; exit }')
    [ -n "$at" ] && break
    sleep 0.1
  done
  [ -n "$at" ] || { echo "no control $1 to click"; return 1; }
  xdotool mousemove --sync $at click 1
}
# editor_open [X_LIMIT]: opens the editor, pressing "Editor aufrufen" until the editor shows (the
# editor group is usable once the day's announcement step has run).
editor_open() {
  for _ in $(seq 40); do
    click "Editor aufrufen" "${1:-100000}" || true
    for _ in $(seq 5); do
      controls_left_of "${1:-100000}" | grep -q "^Geburtstagsliste bearbeiten"$'\t' && return
      sleep 0.1
    done
  done
  echo "the editor did not open"
}

# Writers of the list: the editor, imports, other programs.
# cards PREFIX COUNT: an address book of COUNT people with a full birthday.
cards() {
  awk -v p="$1" -v n="$2" 'BEGIN { for (i = 1; i <= n; i++)
    printf "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%s %d\r\nBDAY:19%02d-%02d-%02d\r\nEND:VCARD\r\n", p, i, i % 100, i % 12 + 1, i % 28 + 1 }'
}
# start_for_editing: starts $program as start does, without waiting for the frame to settle.
start_for_editing() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" & pid=$!
  wid=$(wait_for_window || true)
}
# type_at_end WINDOW TEXT: types TEXT at the end of the editor of WINDOW.
type_at_end() {
  xdotool windowfocus --sync "$1"
  xdotool key --clearmodifiers ctrl+End
  xdotool type --delay 5 "$2"
}
# file_becomes FILE TEXT: waits up to 10 s for FILE to hold TEXT (a click is handled after
# xdotool returns).
file_becomes() {
  for _ in $(seq 100); do
    [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return
    sleep 0.1
  done
  echo "$1 holds:"; cat "$1"; return 1
}
# control_shows NAME: true once a control a screen reader calls NAME shows (a label: its text;
# 10 s at most).
control_shows() {
  for _ in $(seq 100); do
    /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin 2>/dev/null | cut -f2 | grep -qxF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# shown_text NAME WANTED: the text of the control a screen reader calls NAME, once it holds
# WANTED (10 s at most; the last text read otherwise).
shown_text() {
  local text=
  for _ in $(seq 100); do
    text=$(/usr/bin/python3 "$e2e_dir/accessible_text.py" kerbelin "$1" 2>/dev/null || true)
    [[ "$text" == *"$2"* ]] && break
    sleep 0.1
  done
  echo "$text"
}
# box_text: the text of the program's message box, as a screen reader reads it (10 s at most).
box_text() {
  local text=
  for _ in $(seq 100); do
    text=$(controls | awk -F '\t' '$3 == "alert" { on = 1; next } on' | cut -c1-400)
    [ -n "$text" ] && break
    sleep 0.1
  done
  echo "$text"
}
# answer_box KEY: the program's question or notice answered by Alt+KEY, or by Return.
answer_box() {
  local box
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kerbelin$' | head -n 1 || true)
  [ -n "$box" ] || return 1
  xdotool windowfocus --sync "$box"
  if [ "$1" = Return ]; then xdotool key --clearmodifiers Return; else xdotool key --clearmodifiers "alt+$1"; fi
}
# box_gone: true once the program's question or notice has closed (10 s at most).
box_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Kerbelin$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# close_box: presses the message box's default button.
close_box() { answer_box Return && box_gone; }
