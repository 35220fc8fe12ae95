#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Asks an application's main window for its extents through the screen reader's bus, again and
again for SECONDS, and prints how many answers came and the slowest one in milliseconds: "N MAX".
Each question is a round trip through the application's event loop, which answers only when
nothing holds it up. Usage: accessible_latency.py APPLICATION_NAME SECONDS"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def main_window(wanted):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == wanted and app.get_child_count() > 0:
            return app.get_child_at_index(0)
    return None


def main():
    wanted, seconds = sys.argv[1].lower(), float(sys.argv[2])
    window = main_window(wanted)
    if window is None:
        print("0 0")
        return 1
    answers, slowest = 0, 0.0
    end = time.monotonic() + seconds
    while True:  # at least one question
        asked = time.monotonic()
        window.get_extents(Atspi.CoordType.SCREEN)  # not cached: the application answers
        slowest = max(slowest, time.monotonic() - asked)
        answers += 1
        if time.monotonic() >= end:
            break
        time.sleep(0.02)
    print(answers, round(slowest * 1000))
    return 0


sys.exit(main())
