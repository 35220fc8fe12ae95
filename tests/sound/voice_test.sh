#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Recording the voice leaves nothing in the home of whoever builds it: started as a build in a
# terminal outside a desktop starts it (no runtime folder, no sound server address), it writes its
# recordings and nothing else. Usage: voice_test.sh MAKE_VOICE_SCRIPT
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
env -u XDG_RUNTIME_DIR -u PULSE_SERVER HOME="$work/home" bash "$1" "$work/voice"
recordings=$(find "$work/voice" -name '*.wav' | wc -l)
[ "$recordings" = 42 ] || { echo "FAILED: $recordings recordings, 42 expected"; exit 1; }
left=$(find "$work/home" -mindepth 1)
[ -z "$left" ] || { echo "FAILED: left in the home: $left"; exit 1; }
echo "ok: 42 recordings, nothing left in the home"
