// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the activation module (kerbelin-activation.so, desktopactivationmodule.cpp) exports,
// declared once for the module and for its loader (desktopactivation.cpp). C types only: the
// module links no Qt. Tokens and launch ids are ASCII, as the Wayland and X11 protocols carry
// them.

#include <stddef.h>

extern "C" {

// Writes a new activation token from the Wayland compositor, NUL-terminated, into the caller's
// `token` (`size` bytes) and returns its length; 0 when there is none (no compositor, no
// activation protocol, a token longer than `size` allows). Waits for the compositor's answer on
// the calling thread, over a connection of its own; calls nothing back.
__attribute__((visibility("default"))) size_t kerbelin_request_activation_token(char *token, size_t size);

// Ends the startup feedback of the X11 launch `id` (NUL-terminated, the caller's, read only
// during the call) on `xcbConnection` (an xcb_connection_t, the caller's), or, when it is null, on
// a connection of its own to $DISPLAY. On the calling thread; calls nothing back.
__attribute__((visibility("default"))) void kerbelin_end_launch_feedback(void *xcbConnection, const char *id);

} // extern "C"
