// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kerbelin {

// What a second start and the running program need of the desktop to bring the window forward,
// from the activation module (kerbelin-activation.so), loaded on first use: only a second start,
// or a request to come forward on Wayland, loads it and the display libraries it links.

// A new activation token from the Wayland compositor, for a request to come to the front that
// came without one (a start from a terminal, say): the compositor decides what such a request
// earns, the focus or only a mark that the window wants attention. Empty where there is no
// Wayland compositor, no activation protocol, or no module (a broken installation, which is said
// on the terminal).
QString RequestActivationToken();

// Ends the launcher's startup feedback (the busy cursor, the entry in the task bar) for the
// X11 startup `id`: a start that shows no window of its own (a second start, a start on a day
// already recorded) would otherwise leave it until the launcher gives up. `xcbConnection` is the
// start's connection to the X server (xcb_connection_t), or null for one of its own to $DISPLAY.
// Nothing happens, and nothing is loaded, without an id.
void EndLaunchFeedback(void *xcbConnection, const QString &id);

} // namespace kerbelin
