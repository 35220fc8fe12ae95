#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's options as a user calls them: --help and --version without a display, a wrong
# option, and autostart switched on from the list's folder and started the way a desktop session
# does (gio launch), with a program and a folder whose names hold blanks, quotes, "$", "`" and
# "\". Run on an X server (with_xvfb.sh). Usage: command_line_test.sh KERBELIN
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap end_test EXIT
use_own_home
entry="$HOME/.config/autostart/kerbelin.desktop"

# The program lives at an odd path of its own, as any user may install it.
program="$work/mein \"Programm\" \$HOME \`x\` \\bin/kerbelin"
mkdir -p "$(dirname "$program")"
install -m 755 "$1" "$program"

# run ARGS...: runs the program without a display; its output goes to $out and $err, its
# status to $status.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --help
check "--help prints the options and ends with 0 (status $status)" \
  '[ "$status" = 0 ] && [[ "$out" == "Aufruf: kerbelin [OPTION]"* ]] && [[ "$out" == *"--no-autostart"* ]] && [ -z "$err" ]'
run --version
check "--version prints the version and ends with 0" '[ "$status" = 0 ] && [ "$out" = "Kerbelin 3.2" ]'
run --help --version
check "--help wins over what follows it (status $status)" '[ "$status" = 0 ] && [[ "$out" == "Aufruf: kerbelin [OPTION]"* ]]'
run --version --import
check "--version wins over what follows it" '[ "$status" = 0 ] && [ "$out" = "Kerbelin 3.2" ]'
for option in --import --export-ics; do
  run "$option"
  check "a bare $option says that it needs a file (status $status)" \
    '[ "$status" = 2 ] && [[ "$err" == "kerbelin: $option braucht eine Datei"$'"'"'\n'"'"'"Aufruf: kerbelin"* ]]'
done
run --farbe=blau
check "an unknown option prints the usage to standard error and ends with 2 (status $status)" \
  '[ "$status" = 2 ] && [ -z "$out" ] && [[ "$err" == "kerbelin: unbekannte Option „--farbe=blau“"*"Aufruf: kerbelin"* ]]'

folder="$work/Meine Liste \$PATH \"Familie\" \\ \`x\`"
mkdir -p "$folder"
cd "$folder"
run --autostart
check "--autostart refuses a folder without KERBELIN.TXT (status $status)" \
  '[ "$status" = 1 ] && [[ "$err" == *"liegt keine KERBELIN.TXT"* ]] && [ ! -e "$entry" ]'

printf 'Hans Otto Meier,15.12.1950\n' > kerbelin.txt
run --autostart
check "--autostart in the list's folder writes the entry (status $status)" '[ "$status" = 0 ] && [ -f "$entry" ]'
check "the autostart entry passes desktop-file-validate" 'desktop-file-validate "$entry"'

# Started as a session starts it: the program named by Exec, in the folder named by Path.
cd "$work"
gio launch "$entry"
# The launched program's pid: the process whose executable is the program.
launched() {
  for p in $(pgrep -x kerbelin); do
    if [ "$(readlink "/proc/$p/exe")" = "$program" ]; then echo "$p"; fi
  done
}
pid=
for _ in $(seq 100); do
  pid=$(launched | head -n 1)
  [ -n "$pid" ] && break
  sleep 0.1
done
check "the session's launcher starts the program that was run" '[ -n "$pid" ]'
check "in the folder that holds the list" '[ -n "$pid" ] && [ "$(readlink "/proc/$pid/cwd")" = "$folder" ]'
check "and the window shows" '[ -n "$(wait_for_window)" ]'

run --no-autostart
check "--no-autostart removes the entry" '[ "$status" = 0 ] && [ ! -e "$entry" ]'
run --no-autostart
check "--no-autostart without an entry says so and ends with 0" '[ "$status" = 0 ] && [[ "$out" == *"gibt es nicht"* ]]'

# The session's start on a day already recorded once a day ends quietly, before it needs a
# display, also with settings written by hand (no recordings' folder yet).
printf '[Aufrufdatum]\nDatum=%s\n[Aufruf]\nAufruf=1\n' "$(date +%d.%m.%Y)" >"$HOME/.config/Kerbelin.ini"
run --session-start
check "--session-start on a day already recorded ends with 0 without a display (status $status)" '[ "$status" = 0 ]'
[ "$failures" -eq 0 ]
