#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program announces two birthdays through a real audio server with a null sink; the
# sink's monitor is recorded and measured. Meanwhile the window answers the screen reader, and
# what the user does waits until the announcement has been heard. Run on a session bus of its
# own and an X server (with_session_bus.sh with_xvfb.sh). KERBELIN_TEST_SOUND_SERVER=pipewire
# runs it through PipeWire instead of PulseAudio.
# Usage: announcement_test.sh KERBELIN VOICE_FOLDER
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
voice=$2
work=$(mktemp -d)
use_own_home
mkdir -p "$HOME/.config"
trap end_test EXIT
start_null_sink_server
server_name=$(pactl info | sed -n 's/^Server Name: //p')
if [ "${KERBELIN_TEST_SOUND_SERVER:-}" = pipewire ]; then
  check "the sound server is PipeWire ($server_name)" '[[ $server_name == *PipeWire* ]]'
fi
start_accessibility_bus
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

cd "$work/list"
printf 'Tom Eva Ott,15.12.1990\nKein Geburtstag heute,1.1.1990\nAnna Maria Eva,15.12.1980\n' > KERBELIN.TXT
printf '[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=%s/\n[Aufruf]\nAufruf=0\n' "$voice" > "$HOME/.config/Kerbelin.ini"
mapfile -t files < <(voice_files "$voice" Kerbelin O t t Und E v a)
expected=$(total_duration "${files[@]}")

# sound_libraries: the libraries only the sound needs that the running program has loaded. Qt
# Network comes with Qt Multimedia; loaded without it, it costs every start ten milliseconds.
sound_libraries() {
  { grep -oE 'kerbelin-sound[^/]*\.so|libQt6Multimedia[^/]*\.so|libQt6Network[^/]*\.so|libsndfile[^/]*\.so|libpulse[^/]*\.so' "/proc/$pid/maps" || true; } |
    sort -u | tr '\n' ' '
}

# latency SECONDS: "answers slowest_ms" of the screen reader's questions to the window for SECONDS.
latency() { /usr/bin/python3 "$e2e_dir/accessible_latency.py" kerbelin "$1" 2>/dev/null || true; }

# A day without a birthday, with a sound server ready: nothing of the sound is loaded. The
# screen reader's first answer comes from the event loop after the step that would announce.
env "LD_PRELOAD=$libfaketime" "FAKETIME=@2026-12-16 09:00:00" "$program" &
pid=$!
wid=$(wait_for_window)
for _ in $(seq 50); do [[ $(latency 0) != "0 "* ]] && break; sleep 0.1; done
loaded=$(sound_libraries)
check "a day without a birthday loads no sound library (loaded: ${loaded:-none})" '[ -z "$loaded" ]'
kill "$pid"; wait "$pid" 2>/dev/null || true; pid= # a start that is not the first writes nothing

# A birthday where no sound server may answer (a runtime folder without one): the announcement
# step runs and loads nothing of the sound either.
mkdir -m 700 "$work/no-sound"
XDG_RUNTIME_DIR="$work/no-sound" "${at_test_time[@]}" "$program" &
pid=$!
wid=$(wait_for_window)
for _ in $(seq 50); do [[ $(latency 0) != "0 "* ]] && break; sleep 0.1; done
loaded=$(sound_libraries)
check "a birthday without a sound server loads no sound library (loaded: ${loaded:-none})" '[ -z "$loaded" ]'
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=

started=$(date +%s%N)
"${at_test_time[@]}" "$program" &
pid=$!
wid=$(wait_for_window)
# From the window's first answer on, while the sound module loads and the announcement plays,
# the window answers at once: nothing of the sound holds up the event loop.
for _ in $(seq 50); do [[ $(latency 0) != "0 "* ]] && break; sleep 0.1; done
read -r answers slowest <<<"$(latency 1.5)"
# The announcement step runs right after the window shows and loads the sound module.
for _ in $(seq 100); do loaded=$(sound_libraries); [[ $loaded == *libQt6Multimedia* ]] && break; sleep 0.1; done
# Pressed during the announcement, Alt+Q is handled only after it.
xdotool windowfocus --sync "$wid"
# Typed into the focused window (XTEST), so that press and release both arrive even though the
# window closes at the press.
xdotool key --clearmodifiers alt+q
status=0
wait "$pid" || status=$?
pid=
ended=$(date +%s%N)
stop_recording
# The benchmark measures what was heard against the files themselves.
if [ -n "${KEEP_ANNOUNCEMENT:-}" ]; then
  cp "$work/heard.wav" "$KEEP_ANNOUNCEMENT.heard.wav"
  printf '%s\n' "${files[@]}" > "$KEEP_ANNOUNCEMENT.files"
fi
heard=$(soxi -D "$work/heard.wav")
rms=$(sox "$work/recording.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
run=$(awk -v s="$started" -v e="$ended" 'BEGIN { print (e - s) / 1e9 }')
echo "files: ${expected} s, heard: ${heard} s, program ran ${run} s, RMS ${rms}"
check "a birthday loads the sound module and Qt Multimedia (loaded: $loaded)" \
  '[[ $loaded == *kerbelin-sound* && $loaded == *libQt6Multimedia* ]]'
check "the program ended by Alt+Q with status 0" '[ "$status" = 0 ]'
check "Alt+Q, pressed during the announcement, recorded the call" 'grep -qx "Datum=15.12.2026" "$HOME/.config/Kerbelin.ini"'
check "the recording is not silent" 'awk -v r="$rms" "BEGIN { exit !(r > 0.01) }"'
check "the announcement lasts the files' sum (${expected} s), heard ${heard} s" 'within 0.25 "$expected" "$heard"'
check "Quit waited for the announcement (${run} s)" 'awk -v r="$run" -v x="$expected" "BEGIN { exit !(r > x - 0.3) }"'
check "while it played, the window answered the screen reader within 100 ms ($answers answers, slowest $slowest ms)" \
  '[ "${answers:-0}" -ge 10 ] && [ "$slowest" -lt 100 ]'

# A first start, without any settings file, on a birthday: it speaks with the voice it has just
# chosen, not with the stand-in tones.
rm "$HOME/.config/Kerbelin.ini"
printf 'Tom Eva Ott,15.12.1990\n' > KERBELIN.TXT
mapfile -t files < <(voice_files "$voice" Kerbelin O t t)
expected=$(total_duration "${files[@]}")
start_recording
"${at_test_time[@]}" "$program" &
pid=$!
wid=$(wait_for_window)
for _ in $(seq 100); do loaded=$(sound_libraries); [[ $loaded == *libQt6Multimedia* ]] && break; sleep 0.1; done
quit_and_hear
check "a first start speaks with the voice it chose: the files' ${expected} s, heard ${heard} s" 'within 0.25 "$expected" "$heard"'
check "the first start wrote that voice's folder" 'grep -qx "Path=$voice/" "$HOME/.config/Kerbelin.ini"'

# Closed by its frame during the announcement, the window closes once the announcement has been
# heard, and records the call as Quit does.
printf 'Ann Eva Ot,15.12.1990\n' > KERBELIN.TXT
sed -i 's/^Datum=.*/Datum=14.12.2026/' "$HOME/.config/Kerbelin.ini"
mapfile -t files < <(voice_files "$voice" Kerbelin O t)
expected=$(total_duration "${files[@]}")
start_window_manager
started=$(date +%s%N)
"${at_test_time[@]}" "$program" &
pid=$!
wid=$(wait_for_window)
for _ in $(seq 100); do loaded=$(sound_libraries); [[ $loaded == *libQt6Multimedia* ]] && break; sleep 0.1; done
wmctrl -i -c "$wid"
status=0
wait "$pid" || status=$?
pid=
run=$(awk -v s="$started" -v e="$(date +%s%N)" 'BEGIN { print (e - s) / 1e9 }')
check "closed by its frame, the program ended with status 0 once the announcement (${expected} s) was heard (${run} s)" \
  '[ "$status" = 0 ] && awk -v r="$run" -v x="$expected" "BEGIN { exit !(r > x - 0.3) }"'
check "a close by the frame recorded the call" 'grep -qx "Datum=15.12.2026" "$HOME/.config/Kerbelin.ini"'
[ "$failures" -eq 0 ]
