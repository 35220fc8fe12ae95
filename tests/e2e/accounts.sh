# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end tests that run Kerbelin as accounts made for them (as root): kbl-anna
# and kbl-otto share the group kbl-share, as members of a family or a team; kbl-leser may only
# read what everyone may. Needs $work (a folder others may enter) and $program.
getent group kbl-share >/dev/null || groupadd kbl-share
for user in kbl-anna kbl-otto kbl-leser; do
  groups=(-G kbl-share)
  [ "$user" = kbl-leser ] && groups=()
  id "$user" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "${groups[@]}" "$user"
done
chmod 755 "$work"
# The program where the accounts may run it (a checkout under /root is closed to them).
build=$(dirname "$program")/..
for part in "bin/$(basename "$program")" lib/kerbelin share/kerbelin; do
  install -d -m 755 "$work/install/$(dirname "$part")"
  cp -a "$build/$part" "$work/install/$part" 2>/dev/null || true
done
own_program="$work/install/bin/$(basename "$program")"
chmod -R a+rX "$work/install"
# as USER COMMAND...: COMMAND as USER, in a home of theirs ($work/USER). Started in the background
# (a subshell), COMMAND takes the subshell's place, so that $! is COMMAND's.
as() {
  local user=$1
  shift
  [ -d "$work/$user" ] || install -d -o "$user" -g "$user" -m 700 "$work/$user"
  local run=()
  [ "$BASH_SUBSHELL" -gt 0 ] && run=(exec)
  "${run[@]}" setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i PATH="$PATH" HOME="$work/$user" DISPLAY="${DISPLAY:-}" LANG=C.UTF-8 ${AS_ENV:-} "$@"
}
