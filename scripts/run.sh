#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is needed, builds, installs Kerbelin for this user (~/.local) and starts the
# installed program in the current directory, where your KERBELIN.TXT is (without one, on a
# copy of the example list). Without a display it runs the program under Xvfb with a throwaway
# home, so your own settings stay untouched, saves a screenshot of the window, says where, and
# ends the program.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" run
# Only what is installed: the program, its modules and the voice (the tests are
# scripts/test.sh's).
bash "$root/scripts/build.sh" kerbelin kerbelin_sound_module kerbelin_activation_module kerbelin_exchange_module kerbelin_voice

prefix="$HOME/.local"
cmake --install "$root/build" --prefix "$prefix" >/dev/null
program="$prefix/bin/kerbelin"
echo "Kerbelin ist installiert: $program (Stimme und Beispielliste in $prefix/share/kerbelin)."
echo "Mit der Sitzung starten: im Ordner Ihrer KERBELIN.TXT \"$program --autostart\" aufrufen."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "$(find "$here" -maxdepth 1 -iname KERBELIN.TXT -print -quit)" ]; then
  here="$scratch/Liste"
  mkdir "$here"
  cp "$prefix/share/kerbelin/KERBELIN.TXT" "$here/"
  echo "Keine KERBELIN.TXT im aktuellen Ordner: Kerbelin startet mit einer Kopie der Beispielliste."
fi
cd "$here"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$program"
  exit
fi

# No display: a run for the picture only, with a home and runtime folder of its own.
screenshot="$root/build/kerbelin-screenshot.png"
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export program screenshot
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/home/.config" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  "$program" & pid=$!
  if wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^Kerbelin   V3.2\$" | head -n 1) && [ -n "$wid" ]; then
    sleep 1 # the first paint
    import -window "$wid" "$screenshot"
    echo "Kein Bildschirm: Kerbelin lief unter Xvfb, mit eigenem Home-Ordner. Bildschirmfoto des Fensters: $screenshot"
  else
    echo "Kerbelin hat unter Xvfb kein Fenster gezeigt." >&2
    exit 1
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
'
