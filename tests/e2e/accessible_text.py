#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the text of an application's control as a screen reader reads it: the first showing
control with the accessible name NAME (a memo, say), its whole text.
Usage: accessible_text.py APPLICATION_NAME NAME"""
import sys

sys.dont_write_bytecode = True  # nothing cached beside the sources
from accessible_control import Atspi, showing_controls  # noqa: E402


def main():
    for control in showing_controls(sys.argv[1], sys.argv[2]):
        if control.get_text_iface() is not None:
            print(Atspi.Text.get_text(control, 0, Atspi.Text.get_character_count(control)))
            return 0
    return 1


sys.exit(main())
