#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every window at the resolutions people use, on the screens they have: under openbox on screens
# of 1366x768, 1920x1080 and 1280x1024 at 96, 108, 120, 144, 168 and 192 dpi, each control's text
# lies inside its control (judged by the pixels of a screenshot, where the screen reader's view
# says the control is), the main window's frame lies within the screen's work area, and Quit is in
# view. A stored size that is no size opens the design size. Screenshots of all three windows at
# 144 and 168 dpi on the small screen go to ARTIFACT_DIR.
# Usage: scales_test.sh KERBELIN ARTIFACT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --on-screen ]; then
  status=0
  for screen in 1366x768 1920x1080 1280x1024; do
    XVFB_SCREEN=$screen bash "$here/with_session_bus.sh" bash "$here/with_xvfb.sh" bash "$0" --on-screen "$screen" "$@" ||
      status=1
  done
  exit "$status"
fi
screen=$2
program=$3
artifacts=$4
source "$here/lib.sh"
mkdir -p "$artifacts"
work=$(mktemp -d)
trap end_test EXIT
use_own_home
cd "$work/list"
printf 'Anna Berg,20.12.1980\n' > kerbelin.txt
start_window_manager
start_accessibility_bus
# The work area, once openbox has announced it.
for _ in $(seq 100); do xprop -root _NET_WORKAREA | grep -q = && break; sleep 0.05; done
read -r area_x area_y area_w area_h < <(xprop -root _NET_WORKAREA | grep -o '[0-9]*, [0-9]*, [0-9]*, [0-9]*' | head -n 1 | tr -d ,)

# pixels SHOT "left top width height": the pixels of that part of the screenshot, one per line:
# x y red green blue, relative to the part.
pixels() {
  local x y w h
  read -r x y w h <<<"$2"
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
    awk 'NR > 1 { split($0, p, /[,:() ]+/); print p[1], p[2], p[3], p[4], p[5] }'
}

# ink_on_edge SHOT ROLE "left top width height" [centred]: how many pixels of a caption lie on
# its control's edge, where a caption too long for its control is cut ($ratio screen pixels to a
# logical pixel).
# - A label draws on its window's background: ink is what differs clearly from the part's most
#   common colour, in its last column (and its first, when centred). Its height is the font's line
#   height, which holds every glyph by the font's own measure.
# - A button's caption is dark on a light face inside a frame one logical pixel wide: ink is a
#   dark pixel in the two columns inside the frame (a caption wider than its button is drawn
#   across them).
# - A radio button's caption ends at the right: ink in its two last columns.
ink_on_edge() {
  pixels "$1" "$3" | awk -v role="$2" -v centred="${4:-}" -v f="$ratio" \
    -v w="$(cut -d' ' -f3 <<<"$3")" -v h="$(cut -d' ' -f4 <<<"$3")" '
    { x[NR] = $1; y[NR] = $2; r[NR] = $3; g[NR] = $4; b[NR] = $5; count[$3 " " $4 " " $5]++ }
    function far(i) { return (r[i] - br)^2 > 6400 || (g[i] - bg)^2 > 6400 || (b[i] - bb)^2 > 6400 }
    function dark(i) { return r[i] < 200 && g[i] < 200 && b[i] < 200 }
    END {
      for (c in count) if (count[c] > most) { most = count[c]; split(c, m, " ") }
      br = m[1]; bg = m[2]; bb = m[3]
      for (i = 1; i <= NR; i++) {
        if (role == "label")
          ink += (x[i] >= w - f || (centred && x[i] < f)) && far(i)
        else if (role == "push button")
          ink += ((x[i] >= f && x[i] < 3 * f) || (x[i] >= w - 3 * f && x[i] < w - f)) && y[i] >= 2 * f && y[i] < h - 2 * f && dark(i)
        else if (role == "radio button")
          ink += x[i] >= w - 2 * f && far(i)
      }
      print ink + 0
    }'
}

# controls_in WINDOW TITLE: the controls of the window TITLE (X window WINDOW) as a screen
# reader sees them (name, role, extents), placed on the screen from the window's own place: the
# view's logical pixels lose a screen pixel where a window lies at an odd one.
controls_in() {
  local origin
  origin=$(client_rect "$1")
  /usr/bin/python3 "$e2e_dir/accessible_extents.py" kerbelin | awk -F '\t' -v OFS='\t' -v title="$2" -v origin="$origin" -v f="$ratio" '
    BEGIN { split(origin, c, " ") }
    $1 == title && $2 == title && !found { split($4, o, " "); found = 1 }
    $1 == title && found { split($4, r, " ");
      print $2, $3, c[1] + (r[1] - o[1]) * f " " c[2] + (r[2] - o[2]) * f " " r[3] * f " " r[4] * f }'
}

# texts_inside WINDOW TITLE [centred]: each label's, button's and radio button's text of the
# window TITLE lies inside its control, in a screenshot taken now (kept in ARTIFACT_DIR when one
# does not).
texts_inside() {
  local title=$2 centred=${3:-} shot="$work/shot.png" cut=0
  import -window root "$shot"
  while IFS=$'\t' read -r name role extents; do
    case $role in label | "push button" | "radio button") ;; *) continue ;; esac
    [ -n "$name" ] || continue
    local ink
    ink=$(ink_on_edge "$shot" "$role" "$extents" "$centred")
    check "$screen at $dpi dpi: \"$name\" ($role at $extents) inside its control (ink on its edge: $ink)" '[ "$ink" = 0 ]'
    [ "$ink" = 0 ] || cut=1
  done < <(controls_in "$1" "$title")
  [ "$cut" = 0 ] || cp "$shot" "$artifacts/cut-$screen-$dpi-${title// /}.png"
}

# inside OUTER INNER: the rectangle INNER ("left top width height") lies within OUTER.
inside() {
  awk -v o="$1" -v i="$2" 'BEGIN { split(o, a, " "); split(i, b, " ");
    exit !(b[1] >= a[1] && b[2] >= a[2] && b[1] + b[3] <= a[1] + a[3] && b[2] + b[4] <= a[2] + a[4]) }'
}

# open_dialog BUTTON TITLE: clicks BUTTON of the main window and waits for the dialog TITLE.
open_dialog() {
  click_control "$1"
  dialog=$(wait_for_window "$2" || true)
  check "$screen at $dpi dpi: $1 opens \"$2\"" '[ -n "$dialog" ]'
  if [ -n "$dialog" ]; then wait_until_settled "$dialog"; fi
}

# keep_screenshot NAME: at 144 and 168 dpi on the small screen, the screen as it is now.
keep_screenshot() {
  if [ "$screen" = 1366x768 ] && { [ "$dpi" = 144 ] || [ "$dpi" = 168 ]; }; then
    import -window root "$artifacts/scale-$dpi-$1.png"
  fi
}

for dpi in 96 108 120 144 168 192; do
  set_dpi "$dpi"
  rm -f "$ini"
  start
  check "$screen at $dpi dpi: the window opens" '[ -n "$wid" ]'
  [ -n "$wid" ] || continue
  ratio=$(view_ratio)
  frame=$(outer_rect "$wid")
  check "$screen at $dpi dpi: the frame ($frame) lies within the work area ($area_x $area_y $area_w $area_h)" \
    'inside "$area_x $area_y $area_w $area_h" "$frame"'
  quit_rect=$(controls_in "$wid" "Kerbelin   V3.2" | awk -F '\t' '$1 == "Quit" { print $3; exit }')
  check "$screen at $dpi dpi: Quit ($quit_rect) is in view" \
    '[ -n "$quit_rect" ] && inside "$(client_rect "$wid")" "$quit_rect" && inside "$area_x $area_y $area_w $area_h" "$quit_rect"'
  texts_inside "$wid" "Kerbelin   V3.2"
  keep_screenshot main

  open_dialog Einstellungen Einstellungen
  if [ -n "$dialog" ]; then
    texts_inside "$dialog" Einstellungen
    keep_screenshot settings
    click_control Abbrechen
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^Einstellungen$' >/dev/null 2>&1 || break; sleep 0.1; done
  fi
  open_dialog Info "Programm - Info"
  if [ -n "$dialog" ]; then
    texts_inside "$dialog" "Programm - Info" centred
    keep_screenshot info
    xdotool windowfocus --sync "$dialog"
    xdotool key Return
  fi
  close_by_frame
done

# A stored size that is no size opens the design size at this resolution, as a first start does.
set_dpi 120
rm -f "$ini"
start
design=$(outer_rect "$wid")
close_by_frame
set_value Width -5000
set_value Height -5000
start
check "$screen: a stored size of -5000 x -5000 opens the design size (${design#* * }, got $(outer_rect "$wid"))" \
  '[ "$(outer_rect "$wid" | cut -d" " -f3-)" = "$(cut -d" " -f3- <<<"$design")" ]'
close_by_frame

check "nothing is printed" '[ ! -s "$work/stderr.log" ] || ! cat "$work/stderr.log"'
[ "$screen" != 1366x768 ] || echo "screenshots: $artifacts/scale-{144,168}-{main,settings,info}.png"
[ "$failures" = 0 ]
