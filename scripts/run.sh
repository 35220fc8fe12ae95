#!/usr/bin/env bash
# Installs what is needed, builds, and evaluates the birthday list of the current directory
# (or, without one, the example list), printing what the main window shows.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

list=$(find "$here" -maxdepth 1 -iname KERBELIN.TXT -print -quit)
if [ -z "$list" ]; then
  list="$root/build/share/kerbelin/KERBELIN.TXT"
  echo "Keine KERBELIN.TXT in $here: es wird die Beispielliste $list gezeigt."
fi
"$root/build/bin/startup_eval" "$list"
