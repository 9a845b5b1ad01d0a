#include "Platform/X11WindowActivation.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include <xcb/xcb.h>

namespace Platform {

struct X11WindowActivation::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t userTime = XCB_NONE;
    xcb_atom_t userTimeWindow = XCB_NONE;

    ~Connection()
    {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    xcb_atom_t atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (reply == nullptr) {
            return XCB_NONE;
        }
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }

    // A 32-bit property of one item, or none.
    std::optional<std::uint32_t> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        if (reply == nullptr) {
            return std::nullopt;
        }
        std::optional<std::uint32_t> value;
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return value;
    }
};

X11WindowActivation::X11WindowActivation()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    auto opened = std::make_unique<Connection>();
    opened->connection = connection;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return;
    }
    opened->root = screens.data->root;
    opened->activeWindow = opened->atom("_NET_ACTIVE_WINDOW");
    opened->userTime = opened->atom("_NET_WM_USER_TIME");
    opened->userTimeWindow = opened->atom("_NET_WM_USER_TIME_WINDOW");
    connection_ = std::move(opened);
}

X11WindowActivation::~X11WindowActivation() = default;

std::uint32_t X11WindowActivation::userTime(std::uint32_t ourWindow)
{
    const std::lock_guard lock(mutex_);
    if (!connection_ || ourWindow == 0) {
        return XCB_CURRENT_TIME;
    }
    const auto timeWindow = connection_->cardinal(ourWindow, connection_->userTimeWindow, XCB_ATOM_WINDOW);
    const auto time = connection_->cardinal(timeWindow.value_or(ourWindow), connection_->userTime, XCB_ATOM_CARDINAL);
    return time.value_or(XCB_CURRENT_TIME);
}

bool X11WindowActivation::activate(
    std::uint32_t window, std::uint32_t time, std::uint32_t requestor, std::chrono::milliseconds timeout)
{
    const std::lock_guard lock(mutex_);
    if (!connection_ || window == 0) {
        return false;
    }
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = connection_->activeWindow;
    message.data.data32[0] = 2; // the request comes from a pager, on the user's behalf
    message.data.data32[1] = time;
    message.data.data32[2] = requestor;
    xcb_send_event(connection_->connection, 0, connection_->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection_->connection);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (connection_->cardinal(connection_->root, connection_->activeWindow, XCB_ATOM_WINDOW) == window) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || xcb_connection_has_error(connection_->connection) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace Platform
