#include "Platform/LinuxPermissions.h"

#include <optional>

#include <dbus/dbus.h>

#include "Platform/PulseAudioConnection.h"

namespace Platform {

std::string_view toString(Permissions::Kind kind)
{
    switch (kind) {
    case Permissions::Kind::microphone:
        return "mic";
    case Permissions::Kind::screen:
        return "screen";
    case Permissions::Kind::accessibility:
        return "accessibility";
    }
    return "mic";
}

namespace {

constexpr int busTimeoutMs = 2000;

// Reads the accessibility bus's IsEnabled status, after setting it true when asked to. None when
// the session bus or the accessibility bus does not answer.
std::optional<bool> accessibilityEnabled(bool enable)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        dbus_error_free(&error);
        return std::nullopt;
    }
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    const auto call = [&](bool set) -> std::optional<bool> {
        const char* interface = "org.a11y.Status";
        const char* property = "IsEnabled";
        DBusMessage* message = dbus_message_new_method_call(
            "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", set ? "Set" : "Get");
        if (message == nullptr) {
            return std::nullopt;
        }
        DBusMessageIter arguments;
        dbus_message_iter_init_append(message, &arguments);
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &interface);
        dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &property);
        if (set) {
            DBusMessageIter variant;
            dbus_bool_t value = TRUE;
            dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "b", &variant);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
            dbus_message_iter_close_container(&arguments, &variant);
        }
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, busTimeoutMs, &error);
        dbus_message_unref(message);
        if (reply == nullptr) {
            dbus_error_free(&error);
            return std::nullopt;
        }
        std::optional<bool> result = set ? std::optional<bool>(true) : std::nullopt;
        DBusMessageIter iter;
        if (!set && dbus_message_iter_init(reply, &iter)
            && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
            DBusMessageIter inner;
            dbus_message_iter_recurse(&iter, &inner);
            if (dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_BOOLEAN) {
                dbus_bool_t value = FALSE;
                dbus_message_iter_get_basic(&inner, &value);
                result = value != FALSE;
            }
        }
        dbus_message_unref(reply);
        return result;
    };
    std::optional<bool> result;
    if (!enable || call(true)) {
        result = call(false);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

} // namespace

LinuxPermissions::LinuxPermissions(std::shared_ptr<Support::Executor> executor)
    : executor_(std::move(executor))
{
}

void LinuxPermissions::refresh()
{
    if (measuring_.exchange(true)) {
        return;
    }
    executor_->spawn([weak = weak_from_this()](std::stop_token) {
        if (const auto self = weak.lock()) {
            self->measure();
            self->measuring_ = false;
        }
    });
}

Permissions::State LinuxPermissions::state(Kind kind)
{
    const State current = kind == Kind::accessibility ? accessibility_.load() : sound_.load();
    refresh();
    return current;
}

bool LinuxPermissions::request(Kind kind)
{
    if (kind == Kind::accessibility) {
        const auto enabled = accessibilityEnabled(true);
        accessibility_ = enabled.value_or(false) ? State::granted : State::denied;
        return accessibility_ == State::granted;
    }
    sound_ = soundServerAnswers() ? State::granted : State::denied;
    return sound_ == State::granted;
}

void LinuxPermissions::measure()
{
    sound_ = soundServerAnswers() ? State::granted : State::denied;
    accessibility_ = accessibilityEnabled(false).value_or(false) ? State::granted : State::denied;
}

bool LinuxPermissions::soundServerAnswers()
{
    try {
        PulseAudioConnection connection("Corvelle", "corvelle-permissions");
        return connection.isReady();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace Platform
