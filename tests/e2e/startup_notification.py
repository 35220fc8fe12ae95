# SPDX-License-Identifier: GPL-3.0-or-later
"""The X11 startup notification, as a launcher and a task bar see it.

  startup_notification.py new PREFIX   announces a launch, as a launcher does: a "new:" message
                                       whose ID ends in the X server's time now; prints the ID.
  startup_notification.py watch SECONDS  prints each startup message sent to the root window in
                                       that time, one per line.
"""
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event


def server_time(d, window):
    """The X server's time now: a property change's event carries it."""
    window.change_property(d.intern_atom("KERBELIN_TEST_TIME"), Xatom.STRING, 8, b"now")
    d.flush()
    while True:
        e = d.next_event()
        if e.type == X.PropertyNotify:
            return e.time


def announce(prefix):
    d = display.Display()
    root = d.screen().root
    sender = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    now = server_time(d, sender)
    ident = "%s_TIME%d" % (prefix, now)
    message = ('new: ID="%s" NAME="Kerbelin" SCREEN=0 TIMESTAMP=%d' % (ident, now)).encode() + b"\0"
    begin = d.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = d.intern_atom("_NET_STARTUP_INFO")
    for offset in range(0, len(message), 20):
        chunk = message[offset:offset + 20].ljust(20, b"\0")
        root.send_event(event.ClientMessage(window=sender, client_type=begin if offset == 0 else more, data=(8, chunk)),
                        event_mask=X.PropertyChangeMask)
    d.sync()
    print(ident)


def watch(seconds):
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.PropertyChangeMask)
    begin = d.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = d.intern_atom("_NET_STARTUP_INFO")
    print("watching", flush=True)
    pending = {}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while d.pending_events():
            e = d.next_event()
            if e.type != X.ClientMessage or e.client_type not in (begin, more):
                continue
            chunk = bytes(e.data[1])
            text = (b"" if e.client_type == begin else pending.get(e.window, b"")) + chunk
            if b"\0" in text:
                print(text.split(b"\0")[0].decode(), flush=True)
                pending.pop(e.window, None)
            else:
                pending[e.window] = text
        time.sleep(0.02)


if __name__ == "__main__":
    if sys.argv[1] == "new":
        announce(sys.argv[2])
    else:
        watch(float(sys.argv[2]))
