#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a D-Bus session bus of its own, whose daemon (and the screen reader's bus it
# starts on demand) keeps its files in a home and runtime folder of its own, so that tests that
# run side by side never meet on a socket. Usage: with_session_bus.sh COMMAND [ARGS...]
set -euo pipefail
session=$(mktemp -d)
mkdir -m 700 "$session/runtime"
trap 'rm -rf "$session"' EXIT
status=0
HOME="$session" XDG_RUNTIME_DIR="$session/runtime" dbus-run-session -- "$@" || status=$?
exit "$status"
