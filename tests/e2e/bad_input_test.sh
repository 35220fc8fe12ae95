#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bad inputs through the real program as a process, run as an ordinary user so that file
# permissions count: each start must reach its window (answering the error boxes on the way)
# without a crash or a hang, and must leave the list untouched.
# Run on an X server that the user may reach (with_xvfb.sh). Usage: bad_input_test.sh KERBELIN MAKE_LIST
set -euo pipefail
source "$(dirname "$0")/lib.sh"
make_list=$2
work=$(mktemp -d)
chmod 755 "$work"
trap end_test EXIT
# A copy the ordinary user can reach: the build tree may lie in a home folder closed to others.
mkdir -p "$work/bin"
install -m 755 "$1" "$work/bin/kerbelin"
program="$work/bin/kerbelin"

as_user=()
if [ "$(id -u)" = 0 ]; then as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
user=$([ "$(id -u)" = 0 ] && echo nobody || id -un)
bash "$make_list" 3400000 "$work/big.txt" # about 100 MB


# run_case NAME SETUP [AFTER]: a fresh home and list folder, SETUP run there, then one start;
# AFTER, when given, must hold in that folder afterwards.
run_case() {
  local name=$1 setup=$2 after_check=${3:-true}
  local home="$work/$name"
  rm -rf "$home"
  mkdir -p "$home/.config" "$home/runtime"
  printf '[Aufrufdatum]\nDatum=14.12.2026\n[Sprachausgabe-Pfad]\nPath=/x/\n[Aufruf]\nAufruf=0\n' > "$home/.config/Kerbelin.ini"
  printf 'Otto,15.12.1980\n' > "$home/KERBELIN.TXT"
  chown -R "$user" "$home"
  chmod 700 "$home/runtime"
  (cd "$home" && eval "$setup")
  local before
  before=$(find "$home" -maxdepth 1 -iname KERBELIN.TXT -type f -exec md5sum {} + 2>/dev/null || true)

  (cd "$home" && HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PULSE_SERVER=unix:/nonexistent \
     exec "${as_user[@]}" "${at_test_time[@]}" "$program" 2>"$work/$name.log") &
  pid=$!
  local shown=no boxes=0
  for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    if xdotool search --onlyvisible --name '^Kerbelin   V3.2$' >/dev/null 2>&1; then shown=yes; break; fi
    local box
    box=$(xdotool search --onlyvisible --name '^Kerbelin$' 2>/dev/null | head -n 1 || true)
    if [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" 2>/dev/null || true
      xdotool key Return 2>/dev/null || true # not --window: the box closes at the press
      boxes=$((boxes + 1))
    fi
    sleep 0.1
  done
  local alive=no status=
  kill -0 "$pid" 2>/dev/null && alive=yes
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  pid=
  if [ "$alive" = no ]; then echo "$name: the program ended with status ${status:-0}:"; tail -n 5 "$work/$name.log"; fi
  local after
  after=$(find "$home" -maxdepth 1 -iname KERBELIN.TXT -type f -exec md5sum {} + 2>/dev/null || true)
  check "$name: window shown ($boxes error boxes answered), no crash" '[ "$shown" = yes ] && [ "$alive" = yes ]'
  check "$name: the list is unchanged" '[ "$before" = "$after" ]'
  check "$name: afterwards $after_check" '(cd "$home" && eval "$after_check")'
}

run_case list-missing 'rm KERBELIN.TXT'
run_case list-is-a-folder 'rm KERBELIN.TXT; mkdir KERBELIN.TXT'
run_case list-unreadable 'chmod 000 KERBELIN.TXT'
run_case list-empty ': > KERBELIN.TXT'
run_case list-binary-garbage 'head -c 3000000 /dev/urandom > KERBELIN.TXT'
run_case list-nul-bytes 'printf "Ha\0ns,15.12.1990\n\0\0,\0\n" > KERBELIN.TXT'
run_case list-100-megabytes "cp '$work/big.txt' KERBELIN.TXT"
run_case list-10-megabyte-line 'head -c 10485760 /dev/zero | tr "\0" a > KERBELIN.TXT; printf ",1.1.1990\nOtto,15.12.1980\n" >> KERBELIN.TXT'
run_case list-invalid-utf8 'printf "M\374ller,15.12.1990\n\377\376,x\n" > KERBELIN.TXT'
run_case list-a-fifo 'rm KERBELIN.TXT; mkfifo KERBELIN.TXT' '[ -p KERBELIN.TXT ]'
run_case list-linked-to-dev-zero 'rm KERBELIN.TXT; ln -s /dev/zero KERBELIN.TXT' '[ -c KERBELIN.TXT ]'
run_case list-a-socket "rm KERBELIN.TXT; /usr/bin/python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"KERBELIN.TXT\")'" \
  '[ -S KERBELIN.TXT ]'
run_case list-bom 'printf "\357\273\277J\303\274rgen,15.12.1990\n" > KERBELIN.TXT'
run_case settings-garbage 'head -c 5000 /dev/urandom > .config/Kerbelin.ini'
run_case settings-huge 'head -c 30000000 /dev/zero | tr "\0" x >> .config/Kerbelin.ini'
run_case settings-unreadable 'chmod 000 .config/Kerbelin.ini'
run_case settings-a-folder 'rm .config/Kerbelin.ini; mkdir .config/Kerbelin.ini'
run_case settings-a-fifo 'rm .config/Kerbelin.ini; mkfifo .config/Kerbelin.ini' '[ -p .config/Kerbelin.ini ]'
run_case settings-linked-to-dev-zero 'rm .config/Kerbelin.ini; ln -s /dev/zero .config/Kerbelin.ini' '[ -c .config/Kerbelin.ini ]'
run_case settings-folder-not-writable 'rm .config/Kerbelin.ini; chmod 555 .config'
run_case speech-folder-odd-characters 'printf "[Sprachausgabe-Pfad]\nPath=/tmp/\303\244 \303\266*?[x]/../\n" > .config/Kerbelin.ini'
[ "$failures" -eq 0 ]
