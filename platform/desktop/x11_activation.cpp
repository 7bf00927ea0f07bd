// SPDX-License-Identifier: MIT
#include "platform/desktop/x11_activation.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/single_instance.h"

namespace quorin {
namespace {

// Gives a window the focus on X11 using the time in a startup id, then reports that launch as
// finished. ActivateWithStartupId looks for a window manager and either sends it an activation
// request through the root window or sets the focus itself; SendStartupRemove then announces the
// end of the launch. Atom resolves each name by a round trip to the server, which creates it if
// absent, and yields XCB_ATOM_NONE when no reply comes.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A window manager that follows the desktop's rules names itself on the root window.
bool HasWindowManager(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A root window without the property still gives a reply, but its value has length zero.
    const bool found = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return found;
}

// The startup-notification message that ends the launch feedback of the start with this id,
// sent in pieces of 20 bytes, the first of its own type.
void SendStartupRemove(xcb_connection_t* connection, xcb_window_t root, xcb_window_t from,
                       const QByteArray& startupId) {
    std::string message = "remove: ID=\"";
    for (const char c : startupId) {
        // Unescaped, a quote in the id would end the quoted value early.
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    // The receiver knows the joined pieces are complete by this zero byte, so it is part of the
    // message and is sent.
    message += '\0';
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    // An id of 30 plain bytes makes 12 + 30 + 2 = 44 bytes, sent as 20, 20 and 4; the event is
    // zeroed anew each time, so the last piece is padded with zeros.
    for (std::size_t offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = offset == 0 ? begin : more;
        message.copy(reinterpret_cast<char*>(event.data.data8), 20, offset);
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

}  // namespace

void ActivateWithStartupId(QWidget* window, const QByteArray& startupId) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const std::optional<std::uint32_t> time = StartupIdTime(startupId);
    if (!x11 || !window || !time) return;
    xcb_connection_t* connection = x11->connection();
    const auto target = static_cast<xcb_window_t>(window->winId());
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;

    if (HasWindowManager(connection, root)) {
        // Asked of the window manager, as a program does for the user (source 1).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = target;
        event.type = Atom(connection, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 1;
        event.data.data32[1] = *time;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, target, *time);
    }
    SendStartupRemove(connection, root, target, startupId);
    // xcb only queues requests; without the flush these could sit in its buffer until something
    // else sends them.
    xcb_flush(connection);
}

}  // namespace quorin
