# Sourced by the end-to-end tests.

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
use_own_home() {
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  unset XDG_CONFIG_HOME PULSE_SERVER
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/list"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# start_null_sink_server: a PulseAudio server of the test's own (in $XDG_RUNTIME_DIR) whose
# default sink is a null sink, and a recording of that sink's monitor into $work/recording.wav.
# Sets $server and $recorder for end_test.
start_null_sink_server() {
  unset PULSE_SERVER
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    -L module-native-protocol-unix -L "module-null-sink sink_name=kerbelin_null" 2>"$work/pulse.log" &
  server=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink kerbelin_null
  # The null sink runs ahead of real time unless it was suspended and resumed.
  pactl suspend-sink kerbelin_null 1
  pactl suspend-sink kerbelin_null 0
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
