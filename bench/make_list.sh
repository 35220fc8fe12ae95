#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a birthday list of N lines (UTF-8, names with umlauts, birth dates 1930-2020) to FILE.
# Usage: make_list.sh N FILE
set -euo pipefail
lines=${1:?number of lines}
out=${2:?output file}
awk -v n="$lines" 'BEGIN {
  srand(20261215)
  split("Jürgen Käthe Björn Anna Hans Grete Müller Otto Sören Lena Paul Zoë Ömer Fritz", first, " ")
  split("Meier Müller Schröder Weiß Köhler Groß Jäger Bäcker Özdemir Schmidt Hoffmann Löw", last, " ")
  days[1]=31; days[2]=28; days[3]=31; days[4]=30; days[5]=31; days[6]=30
  days[7]=31; days[8]=31; days[9]=30; days[10]=31; days[11]=30; days[12]=31
  for (i = 1; i <= n; i++) {
    m = int(rand() * 12) + 1
    d = int(rand() * days[m]) + 1
    y = 1930 + int(rand() * 91)
    printf "%s %s %s,%d.%d.%d\n", first[int(rand() * 14) + 1], first[int(rand() * 14) + 1], last[int(rand() * 12) + 1], d, m, y
  }
}' > "$out"
