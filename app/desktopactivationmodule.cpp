// SPDX-License-Identifier: GPL-3.0-or-later
// The activation module: asks the Wayland compositor for an activation token over a connection of
// its own (xdg_activation_v1), for the program's window to request the front with; ends an X11
// launcher's startup feedback for a second start. It is loaded by name only then
// (desktopactivation.cpp), so that no other start loads the Wayland or X client libraries. Its
// entry points are declared in desktopactivationmodule.h, which the loader includes too.
#include "desktopactivationmodule.h"

#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
struct TokenRequest {
    xdg_activation_v1 *activation = nullptr;
    std::string token;
    bool done = false;
};

void takeGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *request = static_cast<TokenRequest *>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && !request->activation)
        request->activation = static_cast<xdg_activation_v1 *>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

void ignoreGlobalRemoved(void *, wl_registry *, uint32_t) {}

const wl_registry_listener RegistryListener{takeGlobal, ignoreGlobalRemoved};

void takeToken(void *data, xdg_activation_token_v1 *, const char *token)
{
    auto *request = static_cast<TokenRequest *>(data);
    request->token = token;
    request->done = true;
}

const xdg_activation_token_v1_listener TokenListener{takeToken};

// The compositor answers a commit at once; a few round trips bound the wait for one that does not.
constexpr int RoundTrips = 3;

std::string requestToken(wl_display *display)
{
    TokenRequest request;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &request);
    wl_display_roundtrip(display);
    if (request.activation) {
        xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(request.activation);
        xdg_activation_token_v1_add_listener(token, &TokenListener, &request);
        xdg_activation_token_v1_commit(token);
        for (int trip = 0; trip < RoundTrips && !request.done && wl_display_roundtrip(display) >= 0; ++trip) {
        }
        xdg_activation_token_v1_destroy(token);
        xdg_activation_v1_destroy(request.activation);
    }
    wl_registry_destroy(registry);
    return request.token;
}

// A startup notification message's value, quoted, with its quotes and backslashes escaped.
std::string quoted(const char *value)
{
    std::string text = "\"";
    for (const char *c = value; *c; ++c) {
        if (*c == '"' || *c == '\\')
            text += '\\';
        text += *c;
    }
    return text + '"';
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Sends `message` with its NUL to the root window in 20-byte client messages, the first of type
// _NET_STARTUP_INFO_BEGIN, the others _NET_STARTUP_INFO (the startup notification protocol).
void sendStartupMessage(xcb_connection_t *connection, const std::string &message)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    const xcb_atom_t begin = atomNamed(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atomNamed(connection, "_NET_STARTUP_INFO");
    const xcb_window_t sender = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, sender, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string bytes = message + '\0';
    for (size_t offset = 0; offset < bytes.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        bytes.copy(reinterpret_cast<char *>(event.data.data8), 20, offset);
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_destroy_window(connection, sender);
    // A round trip: the messages have reached the server before the start ends.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
} // namespace

extern "C" {

size_t kerbelin_request_activation_token(char *token, size_t size)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return 0;
    const std::string received = requestToken(display);
    wl_display_disconnect(display);
    if (received.empty() || received.size() >= size)
        return 0;
    std::memcpy(token, received.c_str(), received.size() + 1);
    return received.size();
}

void kerbelin_end_launch_feedback(void *xcbConnection, const char *id)
{
    const std::string message = "remove: ID=" + quoted(id);
    if (xcbConnection) {
        sendStartupMessage(static_cast<xcb_connection_t *>(xcbConnection), message);
        return;
    }
    xcb_connection_t *own = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(own))
        sendStartupMessage(own, message);
    xcb_disconnect(own);
}

} // extern "C"
