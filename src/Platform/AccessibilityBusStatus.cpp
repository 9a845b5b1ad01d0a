#include "Platform/AccessibilityBusStatus.h"

#include <cstdlib>

#include <dbus/dbus.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Support/UiThread.h"

namespace Platform::AccessibilityBusStatus {

namespace {

enum class Call { get, setTrue };

std::optional<bool> propertyCall(const char* property, Call call, std::chrono::milliseconds timeout)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return std::nullopt;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    const char* interface = "org.a11y.Status";
    DBusMessage* message = dbus_message_new_method_call(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", call == Call::setTrue ? "Set" : "Get");
    std::optional<bool> result;
    if (message != nullptr) {
        DBusMessageIter arguments;
        dbus_message_iter_init_append(message, &arguments);
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &property);
        if (call == Call::setTrue) {
            DBusMessageIter variant;
            dbus_bool_t value = TRUE;
            dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "b", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
            dbus_message_iter_close_container(&arguments, &variant);
        }
        Support::UiThread::expectOff("D-Bus call org.a11y.Bus");
        DBusMessage* reply
            = dbus_connection_send_with_reply_and_block(bus, message, static_cast<int>(timeout.count()), &error);
        dbus_message_unref(message);
        if (reply != nullptr) {
            DBusMessageIter iter;
            DBusMessageIter variant;
            if (call == Call::setTrue) {
                result = true;
            } else if (dbus_message_iter_init(reply, &iter)
                && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
                dbus_message_iter_recurse(&iter, &variant);
                if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
                    dbus_bool_t value = FALSE;
                    dbus_message_iter_get_basic(&variant, &value);
                    result = value != FALSE;
                }
            }
            dbus_message_unref(reply);
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

// The address the bus's launcher leaves on the X display's root window for the applications on it.
std::optional<std::string> addressOnTheDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0' || (wayland != nullptr && *wayland != '\0')) {
        return std::nullopt;
    }
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> result;
    if (const Atom property = XInternAtom(connection, "AT_SPI_BUS", True); property != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(connection, DefaultRootWindow(connection), property, 0, 1024, False, XA_STRING, &type,
                &format, &items, &left, &data)
                == Success
            && type == XA_STRING && format == 8 && data != nullptr && items > 0) {
            result = std::string(reinterpret_cast<const char*>(data), items);
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    XCloseDisplay(connection);
    return result;
}

} // namespace

std::optional<std::string> address(std::chrono::milliseconds timeout)
{
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given != nullptr && *given != '\0') {
        return std::string(given);
    }
    if (auto onTheDisplay = addressOnTheDisplay()) {
        return onTheDisplay;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return std::nullopt;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    std::optional<std::string> result;
    if (DBusMessage* message
        = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        message != nullptr) {
        Support::UiThread::expectOff("D-Bus call org.a11y.Bus");
        DBusMessage* reply
            = dbus_connection_send_with_reply_and_block(bus, message, static_cast<int>(timeout.count()), &error);
        dbus_message_unref(message);
        const char* text = nullptr;
        if (reply != nullptr
            && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) != FALSE
            && text != nullptr && *text != '\0') {
            result = text;
        }
        if (reply != nullptr) {
            dbus_message_unref(reply);
        }
    }
    dbus_error_free(&error);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

std::optional<bool> read(const char* property, std::chrono::milliseconds timeout)
{
    return propertyCall(property, Call::get, timeout);
}

bool enable(const char* property, std::chrono::milliseconds timeout)
{
    return propertyCall(property, Call::setTrue, timeout).has_value();
}

} // namespace Platform::AccessibilityBusStatus
