#!/usr/bin/python3
"""Prints the text of an application's control as a screen reader reads it: the first showing
control with the accessible name NAME (a memo, say), its whole text.
Usage: accessible_text.py APPLICATION_NAME NAME"""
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
            if control is not None and control.get_text_iface() is not None:
                print(Atspi.Text.get_text(control, 0, Atspi.Text.get_character_count(control)))
                return 0
    return 1


sys.exit(main())
