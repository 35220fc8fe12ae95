#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Presses an application's button as a screen reader or voice control does, through its first
action: the first showing control with the accessible name NAME. Works where no input can be
faked, as on Wayland. Usage: accessible_press.py APPLICATION_NAME NAME"""
import sys

sys.dont_write_bytecode = True  # nothing cached beside the sources
from accessible_control import Atspi, showing_controls  # noqa: E402


def main():
    for control in showing_controls(sys.argv[1], sys.argv[2]):
        if Atspi.Action.get_n_actions(control) > 0:
            return 0 if Atspi.Action.do_action(control, 0) else 1
    return 1


sys.exit(main())
