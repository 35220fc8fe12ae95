# SPDX-License-Identifier: GPL-3.0-or-later
"""Finds an application's control as a screen reader does: by the application's name and the
control's accessible name, the first one that shows. Shared by the scripts that read or press
a control."""
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402,F401


def find(node, name):
    if node.get_name() == name and node.get_state_set().contains(Atspi.StateType.SHOWING):
        return node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        found = find(child, name) if child is not None else None
        if found is not None:
            return found
    return None


def showing_controls(application, name):
    """Each application called `application` (any letter case): its first showing control `name`."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == application.lower():
            control = find(app, name)
            if control is not None:
                yield control
