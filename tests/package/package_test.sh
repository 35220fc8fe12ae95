#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package that build_package.sh built with apt-get and starts the installed
# program under Xvfb. It changes the machine, so it runs only in CI or when KERBELIN_PACKAGE_TEST=1
# (77: skipped). Usage: package_test.sh PACKAGE_DIR PROGRAM_VERSION
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
packages=$(cd "$1" && pwd)
version=$2
if [ "${CI:-}" != true ] && [ "${KERBELIN_PACKAGE_TEST:-}" != 1 ]; then
  echo "skipped: set KERBELIN_PACKAGE_TEST=1 to install the package on this machine"
  exit 77
fi
work=$(mktemp -d)
trap end_test EXIT

package="$packages/kerbelin_${version}_$(dpkg --print-architecture).deb"
modules=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kerbelin
# --reinstall: a kerbelin of the same version installed before must not stand in for this build.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$package" >/dev/null

check "the program is installed" '[ -x /usr/bin/kerbelin ]'
check "its voice is installed" '[ -f /usr/share/kerbelin/Alphabet/Kerbelin.wav ] && [ -f /usr/share/kerbelin/Alphabet/Ü.wav ]'
check "the desktop entry and icons are installed" '[ -f /usr/share/applications/kerbelin.desktop ] &&
  [ -f /usr/share/icons/hicolor/32x32/apps/kerbelin.png ] && [ -f /usr/share/icons/hicolor/scalable/apps/kerbelin.svg ]'
check "the installed desktop entry passes desktop-file-validate" 'desktop-file-validate /usr/share/applications/kerbelin.desktop'
check "the installed metainfo passes appstreamcli validate" \
  'appstreamcli validate --no-net /usr/share/metainfo/org.kerbelin.kerbelin.metainfo.xml >"$work/appstream.log" || ! cat "$work/appstream.log"'
check "the German manual page is installed and formats without a warning" \
  '[ -z "$(man --warnings -l /usr/share/man/man1/kerbelin.1.gz 2>&1 >/dev/null)" ] &&
   man -l /usr/share/man/man1/kerbelin.1.gz 2>/dev/null | grep -q "Geburtstags-Erinnerung"'
check "the package depends on both platform plugins and only recommends a sound server" '
  dpkg-query -W -f="\${Depends}" kerbelin | grep -q "qt6-wayland" && dpkg-query -W -f="\${Depends}" kerbelin | grep -q "qt6-qpa-plugins" &&
  ! dpkg-query -W -f="\${Depends}" kerbelin | grep -q pulseaudio && dpkg-query -W -f="\${Recommends}" kerbelin | grep -q "pulseaudio | pipewire-pulse"'
check "the sound module is installed beside the program, and the package depends on Qt Multimedia for it" \
  '[ -f "$modules/kerbelin-sound.so" ] && dpkg-query -W -f="\${Depends}" kerbelin | grep -q libqt6multimedia6'
check "so is the exchange module (--import, --export-ics), and the package depends on libcsv and libical for it" \
  '[ -f "$modules/kerbelin-exchange.so" ] && dpkg-query -W -f="\${Depends}" kerbelin | grep -q libcsv3 &&
   dpkg-query -W -f="\${Depends}" kerbelin | grep -q libical3'
check "so is the activation module, and the package depends on the Wayland and X client libraries for it" \
  '[ -f "$modules/kerbelin-activation.so" ] && dpkg-query -W -f="\${Depends}" kerbelin | grep -q libwayland-client0 &&
   dpkg-query -W -f="\${Depends}" kerbelin | grep -q libxcb1'

use_own_home
cd "$HOME"
cp /usr/share/kerbelin/KERBELIN.TXT .
export work
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  /usr/bin/kerbelin & pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name "Kerbelin   V3.2" >/dev/null && echo shown > "$work/window"
  kill $pid; wait $pid 2>/dev/null || true
' || true
check "the installed program shows its window" '[ -f "$work/window" ]'
check "its first start points the speech folder at the installed voice" \
  'grep -qx "Path=/usr/share/kerbelin/Alphabet/" "$HOME/.config/Kerbelin.ini"'
check "the installed program exports the list through its module ($(/usr/bin/kerbelin --export-ics "$work/k.ics" 2>&1))" \
  'grep -q "^BEGIN:VEVENT" "$work/k.ics"'
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q kerbelin >/dev/null # leave the machine as it was
[ "$failures" -eq 0 ]
