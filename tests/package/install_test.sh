#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An installation outlives the build tree: installs into a prefix of its own (as the run command
# installs into ~/.local), moves the build tree out of the way, and starts the installed program
# on an X server of its own: it must show its window with its icon, point a first start at its
# own voice, and speak with that voice (recorded through a null sink) on a birthday of the
# installed example list. Usage: install_test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
build=$(cd "$1" && pwd)
work=$(mktemp -d)
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

away="$build.moved-away"
rm -rf "$away"
mv "$build" "$away"
trap 'mv "$away" "$build"; end_test' EXIT

check "the program is installed in bin/" '[ -x "$prefix/bin/kerbelin" ]'
check "its voice, example list, menu entry, icons, metainfo and manual page under share/" '
  [ -f "$prefix/share/kerbelin/Alphabet/Kerbelin.wav" ] && [ -f "$prefix/share/kerbelin/KERBELIN.TXT" ] &&
  [ -f "$prefix/share/applications/kerbelin.desktop" ] && [ -f "$prefix/share/icons/hicolor/32x32/apps/kerbelin.png" ] &&
  [ -f "$prefix/share/icons/hicolor/scalable/apps/kerbelin.svg" ] &&
  [ -f "$prefix/share/metainfo/org.kerbelin.kerbelin.metainfo.xml" ] && [ -f "$prefix/share/man/man1/kerbelin.1" ]'
check "nothing installed names the build tree" '! grep -rIqF "$build" "$prefix"'
check "the manual page names this installation's voice, example list and README, which are there" '
  grep -qF "$prefix/share/kerbelin/Alphabet/" "$prefix/share/man/man1/kerbelin.1" &&
  grep -qF "$prefix/share/kerbelin/KERBELIN.TXT" "$prefix/share/man/man1/kerbelin.1" &&
  grep -qF "$prefix/share/doc/kerbelin/README.md" "$prefix/share/man/man1/kerbelin.1" &&
  [ -f "$prefix/share/doc/kerbelin/README.md" ] && ! grep -q "@" "$prefix/share/man/man1/kerbelin.1"'

use_own_home
ini="$HOME/.config/Kerbelin.ini"
cd "$work/list"
cp "$prefix/share/kerbelin/KERBELIN.TXT" .
start_null_sink_server

export prefix
# run_installed DATE: starts the installed program on DATE, waits for its window, checks its
# icon, and ends it with Alt+Q, which waits for an announcement to finish.
run_installed() {
  TEST_TIME="$1 09:00:00" bash "$here/../e2e/with_xvfb.sh" bash -c '
    source "'"$here"'/../e2e/lib.sh"
    "${at_test_time[@]}" "$prefix/bin/kerbelin" & pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^Kerbelin   V3.2\$" | head -n 1)
    [ -n "$wid" ] || exit 3
    xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (32 x 32)" || exit 4
    xdotool windowfocus --sync "$wid"
    xdotool key --clearmodifiers alt+q
    wait $pid'
}

status=0
run_installed 2026-12-15 || status=$?
check "a first start shows the window with the program's icon (status $status)" '[ "$status" = 0 ]'
check "and points the speech folder at the installed voice" 'grep -qx "Path=$prefix/share/kerbelin/Alphabet/" "$ini"'

# 12 March: Hans Otto Meier of the example list; the announcement spells "Meier".
mapfile -t files < <(voice_files "$prefix/share/kerbelin/Alphabet" Kerbelin M e i e r)
expected=$(total_duration "${files[@]}")
status=0
run_installed 2027-03-12 || status=$?
stop_recording
heard=$(soxi -D "$work/heard.wav")
check "a start on a birthday shows the window (status $status)" '[ "$status" = 0 ]'
check "and speaks with the installed voice: ${expected} s of recordings, heard ${heard} s" 'within 0.25 "$expected" "$heard"'
[ "$failures" -eq 0 ]
