/*
 * Talks to the X server through xcb to read which actions a window's manager allows and to send it
 * a maximise or restore request. Both entry points first require the xcb platform and an existing
 * native window id, then open a connection that lasts for the one call. Any failure on the way to
 * the property yields an empty list, and a failed connection yields false.
 */
#include "windowactions.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ScreenTest {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free() rather than
// delete; a null reply is not passed to it.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atomOf(xcb_connection_t *connection, const char *name)
{
    // The 1 asks only for an atom that already exists, so a name nobody has interned gives
    // XCB_ATOM_NONE, the same result as a failed request.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

QStringList allowedWindowActions(const QWidget *window)
{
    // internalWinId() only reads the id, where winId() would create a native window as a side
    // effect.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->internalWinId())
        return {};
    // A connection of its own: the platform's is not public, and this one only reads.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                   &xcb_disconnect);
    // xcb_connect() returns an object even when it fails, so a null check would not notice the
    // failure.
    if (xcb_connection_has_error(connection.get()))
        return {};
    const xcb_atom_t allowed = atomOf(connection.get(), "_NET_WM_ALLOWED_ACTIONS");
    if (allowed == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, xcb_window_t(window->internalWinId()), allowed,
                                                XCB_ATOM_ATOM, 0, 1024),
                               nullptr),
        &std::free);
    // A window without the property still gets a reply, with format 0.
    if (!property || property->format != 32)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    // The length is in bytes: 12 bytes make 3 atoms.
    const int count = xcb_get_property_value_length(property.get()) / int(sizeof(xcb_atom_t));
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(connection.get(), xcb_get_atom_name(connection.get(), atoms[i]), nullptr),
            &std::free);
        // The name is not null-terminated, hence the explicit length.
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

bool askWindowManagerToMaximise(const QWidget *window, bool maximise)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->internalWinId())
        return false;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                   &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->internalWinId());
    message.type = atomOf(connection.get(), "_NET_WM_STATE");
    message.data.data32[0] = maximise ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    message.data.data32[1] = atomOf(connection.get(), "_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atomOf(connection.get(), "_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = 2; // from a pager: a user's request
    // The event goes to the root window, where the manager listens; message.window tells it which
    // window is meant.
    xcb_send_event(connection.get(), 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // A round trip before the connection closes: a request only flushed may still be unread by the server
    // when the connection goes, and the manager then never hears of it (seen as every other request lost).
    const Reply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr), &std::free);
    // True means the server answered after the event was sent, not that a manager acted on it.
    return done != nullptr;
}

} // namespace ScreenTest
