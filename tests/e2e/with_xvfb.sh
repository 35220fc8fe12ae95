#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an X server of its own: Xvfb picks a free display itself (-displayfd), so
# tests may run side by side. XVFB_SCREEN sets the screen's size (default 1280x1024). -noreset: a server that resets when its last client leaves refuses
# the next one for a moment. Usage: with_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
read -r display < "$fifo"
rm -f "$fifo"
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
export DISPLAY=":$display"
status=0
"$@" || status=$?
exit "$status"
