#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Another desktop session's Kerbelin, for two_writers_test.sh: started in FOLDER with a home of its
# own, it opens the editor, puts LINE first (or last, with "last") and saves, then ends. Run under
# with_session_bus.sh and with_xvfb.sh. Usage: second_session_writer.sh KERBELIN FOLDER LINE [last]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
folder=$2
line=$3
work=$(mktemp -d)
trap end_test EXIT
use_own_home
cd "$folder"
start_accessibility_bus
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${at_test_time[@]}" "$program" 2>>"$work/stderr.log" &
pid=$!
wid=$(wait_for_window)
editor_open
xdotool windowfocus --sync "$wid"
if [ "${4:-}" = last ]; then
  xdotool key --clearmodifiers ctrl+End
  xdotool type --delay 5 "$line"
else
  xdotool key --clearmodifiers ctrl+Home
  xdotool type --delay 5 "$line"
  xdotool key --clearmodifiers Return
fi
click "Save/Ende"
for _ in $(seq 100); do grep -qxF "$line" KERBELIN.TXT && exit 0; sleep 0.1; done
echo "the list does not hold $line"
cat "$work/stderr.log"
exit 1
