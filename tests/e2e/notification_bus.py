#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a mocked notification server (python3-dbusmock's notification_daemon template) was sent,
and the signals a desktop sends: an action clicked, a resume announced by a mocked logind.

  notification_bus.py notifications   one line per Notify call, as JSON: id, app name, icon,
                                      summary, body, actions, the desktop-entry hint
  notification_bus.py clear           forgets the calls recorded so far
  notification_bus.py invoke ID KEY   the server's ActivationToken and ActionInvoked for ID
  notification_bus.py resume          logind's PrepareForSleep(false), on the system bus
"""
import json
import sys

import dbus

MOCK = 'org.freedesktop.DBus.Mock'


def notifications_mock():
    bus = dbus.SessionBus()
    return bus.get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications')


def notifications():
    # The template hands out ids from 1 in the order of the calls.
    for number, (_, method, args) in enumerate(
            (call for call in notifications_mock().GetCalls(dbus_interface=MOCK) if call[1] == 'Notify'), start=1):
        app, replaces, icon, summary, body, actions, hints, _ = args
        print(json.dumps({'id': int(replaces) or number, 'app': str(app), 'icon': str(icon), 'summary': str(summary),
                          'body': str(body), 'actions': [str(a) for a in actions],
                          'desktop-entry': str(hints.get('desktop-entry', ''))}, ensure_ascii=False))


def main():
    command = sys.argv[1]
    if command == 'notifications':
        notifications()
    elif command == 'clear':
        notifications_mock().ClearCalls(dbus_interface=MOCK)
    elif command == 'invoke':
        mock = notifications_mock()
        notification = dbus.UInt32(int(sys.argv[2]))
        mock.EmitSignal('org.freedesktop.Notifications', 'ActivationToken', 'us', [notification, 'kerbelin-test-token'],
                        dbus_interface=MOCK)
        mock.EmitSignal('org.freedesktop.Notifications', 'ActionInvoked', 'us', [notification, sys.argv[3]],
                        dbus_interface=MOCK)
    elif command == 'resume':
        login = dbus.SystemBus().get_object('org.freedesktop.login1', '/org/freedesktop/login1')
        login.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', [False], dbus_interface=MOCK)
    else:
        sys.exit(__doc__)


main()
