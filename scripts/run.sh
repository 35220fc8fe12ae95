#!/usr/bin/env bash
# Installs what is needed, builds, and starts Kerbelin in the current directory, where your
# KERBELIN.TXT is (without one, on a copy of the example list). Without a display it runs the
# program under Xvfb, saves a screenshot of the window, says where, and ends the program.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
program="$root/build/bin/kerbelin"

# Kerbelin starts with the desktop session: an XDG autostart entry for this user. Autostart runs
# it in the home folder, which is where it then looks for KERBELIN.TXT.
autostart="${XDG_CONFIG_HOME:-$HOME/.config}/autostart"
mkdir -p "$autostart"
sed -e "s|^Exec=.*|Exec=$program|" "$root/build/share/applications/kerbelin.desktop" > "$autostart/kerbelin.desktop"
printf 'Path=%s\nX-GNOME-Autostart-enabled=true\n' "$HOME" >> "$autostart/kerbelin.desktop"
echo "Kerbelin startet ab jetzt mit der Sitzung ($autostart/kerbelin.desktop)."

if [ -z "$(find "$here" -maxdepth 1 -iname KERBELIN.TXT -print -quit)" ]; then
  here=$(mktemp -d)
  cp "$root/build/share/kerbelin/KERBELIN.TXT" "$here/"
  echo "Keine KERBELIN.TXT im aktuellen Ordner: Kerbelin startet mit der Beispielliste in $here."
fi
cd "$here"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

screenshot="$root/build/kerbelin-screenshot.png"
export program screenshot
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  "$program" & pid=$!
  if timeout 20 xdotool search --sync --onlyvisible --name "Kerbelin   V3.2" >/dev/null; then
    sleep 1
    import -window root "$screenshot"
    echo "Kein Bildschirm: Kerbelin lief unter Xvfb. Bildschirmfoto des Fensters: $screenshot"
  else
    echo "Kerbelin hat kein Fenster gezeigt (Aufruf einmal am Tag, heute schon erfasst?)."
  fi
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
'
