#!/usr/bin/python3
"""Presses an application's button as a screen reader or voice control does, through its first
action: the first showing control with the accessible name NAME. Works where no input can be
faked, as on Wayland. Usage: accessible_press.py APPLICATION_NAME NAME"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(node, name):
    if node.get_name() == name and node.get_state_set().contains(Atspi.StateType.SHOWING):
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def main():
    wanted, name = sys.argv[1].lower(), sys.argv[2]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == wanted:
            control = find(app, name)
            if control is not None and Atspi.Action.get_n_actions(control) > 0:
                return 0 if Atspi.Action.do_action(control, 0) else 1
    return 1


sys.exit(main())
