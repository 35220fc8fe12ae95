#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that build_package.sh built, as Debian's tools and a user see it: lintian
# (pedantic) finds no error and no warning, the program and its modules are hardened, stripped,
# and their symbols are in the -dbgsym package; unpacked into a root of its own, the program
# tells its version, which is the package's, and exports the packaged example list through the
# packaged module; a downstream packager's name goes on the package.
# Usage: unpacked_test.sh PACKAGE_DIR PROGRAM_VERSION
set -euo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
packages=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap end_test EXIT
arch=$(dpkg --print-architecture)
deb="$packages/kerbelin_${version}_$arch.deb"
dbgsym="$packages/kerbelin-dbgsym_${version}_$arch.deb"
changes="$packages/kerbelin_${version}_$arch.changes"

check "the package, its -dbgsym package and the .changes are named with the program's version $version" \
  '[ -f "$deb" ] && [ -f "$dbgsym" ] && [ -f "$changes" ]'
lintian --pedantic --display-info --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 && status=0 || status=$?
cat "$work/lintian.log"
check "lintian --pedantic finds no error and no warning (status $status)" \
  '[ "$status" = 0 ] && ! grep -q "^[EW]: " "$work/lintian.log"'

root="$work/root"
dpkg -x "$deb" "$root"
dpkg -x "$dbgsym" "$work/dbgsym" || true # its absence fails below
program="$root/usr/bin/kerbelin"
mapfile -t modules < <(find "$root/usr/lib" -name 'kerbelin-*.so' | sort)
check "the program and its four modules are in the package" '[ -x "$program" ] && [ "${#modules[@]}" = 4 ]'
# hardened FILE: linked with relro and bind-now.
hardened() {
  local dynamic segments
  dynamic=$(readelf -d "$1") segments=$(readelf -lW "$1")
  grep -q BIND_NOW <<<"$dynamic" && grep -q GNU_RELRO <<<"$segments"
}
# debug_symbols_apart FILE: stripped, its symbols in the -dbgsym package under its build ID.
debug_symbols_apart() {
  local id sections
  id=$(readelf -n "$1" | sed -n 's/.*Build ID: *//p') sections=$(readelf -SW "$1")
  [ -n "$id" ] && ! grep -qE '\.(debug_info|symtab)\b' <<<"$sections" &&
    [ -s "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ]
}
for file in "$program" "${modules[@]}"; do
  name=${file#"$root"}
  check "$name is linked with relro and bind-now" 'hardened "$file"'
  check "$name is stripped, its symbols in the -dbgsym package" 'debug_symbols_apart "$file"'
done
dynamic=$(readelf -d "$program") symbols=$(readelf --dyn-syms -W "$program")
check "the program is position independent and calls the fortified C library" '
  grep -q "Flags:.*PIE" <<<"$dynamic" && grep -q "__[a-z]*_chk" <<<"$(grep -v __stack_chk <<<"$symbols")"'

use_own_home
cd "$work/list"
cp "$root/usr/share/kerbelin/KERBELIN.TXT" .
check "the unpacked program tells the package's version" '[ "$("$program" --version)" = "Kerbelin $version" ]'
# The loader names each library it loads: the exchange module must be the package's, not one
# installed on this machine.
said=$(LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loaded" "$program" --export-ics "$work/list/geburtstage.ics" 2>&1) || true
events=$(grep -c "^BEGIN:VEVENT" geburtstage.ics 2>/dev/null || true)
check "it exports the example list, one event a birthday ($said)" '
  [ "$said" = "$events Geburtstage in $work/list/geburtstage.ics geschrieben." ] && [ "$events" -ge 5 ] &&
  grep -q "^SUMMARY:Geburtstag: Hans Otto Meier" geburtstage.ics'
loaded=$(sed -n 's/.*calling init: \(.*kerbelin-exchange\.so\)$/\1/p' "$work"/loaded.* | head -n 1)
check "through the packaged exchange module (${loaded:-none loaded})" \
  '[ -n "$loaded" ] && [[ "$(readlink -f "$loaded")" == "$root/"* ]]'

# A downstream packager's build: only the control data differ, so the built tree's are written
# again and packed.
cp -a "$packages/kerbelin" "$work/tree"
(cd "$work/tree" && KERBELIN_MAINTAINER="Erika Mustermann <erika@example.org>" debian/rules override_dh_gencontrol &&
  mkdir "$work/downstream" && dh_builddeb --destdir="$work/downstream") >"$work/downstream.log" 2>&1 || cat "$work/downstream.log"
check "KERBELIN_MAINTAINER puts a downstream packager's name on the package" \
  '[ "$(dpkg-deb -f "$work/downstream/kerbelin_${version}_$arch.deb" Maintainer)" = "Erika Mustermann <erika@example.org>" ]'
[ "$failures" -eq 0 ]
