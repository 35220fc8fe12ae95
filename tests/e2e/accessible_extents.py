#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints every showing control of an application as a screen reader sees it, one per line:
window title, accessible name, role, and the extents x y width height in screen pixels.
Usage: accessible_extents.py APPLICATION_NAME"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, window, out):
    role = node.get_role_name()
    states = node.get_state_set()
    if states.contains(Atspi.StateType.SHOWING):
        e = node.get_extents(Atspi.CoordType.SCREEN)
        out.append(f"{window}\t{node.get_name()}\t{role}\t{e.x} {e.y} {e.width} {e.height}")
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, window, out)


def main():
    wanted = sys.argv[1].lower()
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == wanted:
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                walk(window, window.get_name(), out)
    print("\n".join(out))
    return 0 if out else 1


sys.exit(main())
