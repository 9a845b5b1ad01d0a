#include "Platform/AtspiThread.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "Platform/AccessibilityBusStatus.h"

// libatspi's own handle for an element named by its application's bus name and object path, the
// one its calls give out for that element (a new reference). Exported by the library, not
// declared in its headers.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace Platform {

AtspiThread& AtspiThread::shared()
{
    static AtspiThread* thread = new AtspiThread; // never destroyed: the thread outlives statics
    return *thread;
}

void AtspiThread::post(std::function<void()> work)
{
    start(std::move(work));
}

namespace {

// The signals libatspi's own connection asks the bus for at its start, to keep a cache of the
// desktop that we never read (every call is answered live, as no libatspi main loop runs). Its
// handling of them names the desktop's applications on the first one (another application's
// arrival is enough), which asks each of them for its own bus: from then on every GTK
// application hands each key press to the registry and waits for it, as long as this process is
// on the bus. So they are taken back; the events we want come on the event connection below.
void stopLibraryEventHandling()
{
    DBusConnection* bus = atspi_get_a11y_bus();
    if (bus == nullptr) {
        return;
    }
    for (const char* rule : {
             "type='signal',interface='org.a11y.atspi.Cache',member='AddAccessible'",
             "type='signal',interface='org.a11y.atspi.Cache',member='RemoveAccessible'",
             "type='signal',interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
             "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'",
             "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'",
         }) {
        dbus_bus_remove_match(bus, rule, nullptr);
    }
}

} // namespace

AtspiThread::AtspiThread()
{
    context_ = g_main_context_new();
    std::promise<void> started;
    thread_ = std::thread([this, &started] {
        threadId_ = std::this_thread::get_id();
        g_main_context_push_thread_default(context_);
        available_ = atspi_init() <= 1; // 1: already initialised
        // Only after init: set before it, the library's connection never dispatches.
        atspi_set_main_context(context_);
        if (available_) {
            stopLibraryEventHandling();
        }
        GMainLoop* loop = g_main_loop_new(context_, FALSE);
        started.set_value();
        g_main_loop_run(loop);
    });
    started.get_future().wait();
}

bool AtspiThread::watchFocus()
{
    ++focusWatchers_;
    updateEventConnection();
    return focusRegistered_;
}

void AtspiThread::unwatchFocus()
{
    if (focusWatchers_ > 0) {
        --focusWatchers_;
        updateEventConnection();
    }
}

bool AtspiThread::watchTextChanges()
{
    ++textChangeWatchers_;
    updateEventConnection();
    return textChangesRegistered_;
}

void AtspiThread::unwatchTextChanges()
{
    if (textChangeWatchers_ > 0) {
        --textChangeWatchers_;
        updateEventConnection();
    }
}

namespace {

constexpr auto eventBusTimeout = std::chrono::milliseconds(250);
constexpr const char* eventInterface = "org.a11y.atspi.Event.Object";

// Tells the registry that this connection listens for `event` (or no longer does), and waits for
// its answer: the applications hear of it from the registry right after. Whether it answered.
bool tellRegistry(DBusConnection* connection, const char* method, const char* event)
{
    DBusMessage* message = dbus_message_new_method_call(
        "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", method);
    if (message == nullptr) {
        return false;
    }
    dbus_message_append_args(message, DBUS_TYPE_STRING, &event, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply
        = dbus_connection_send_with_reply_and_block(connection, message, static_cast<int>(eventBusTimeout.count()), &error);
    const bool answered = reply != nullptr;
    if (reply != nullptr) {
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    dbus_message_unref(message);
    return answered;
}

// A connection of its own to the accessibility bus, dispatched on `context`, that hears the focus
// and text-change signals of every application.
DBusConnection* openEventConnection(GMainContext* context, DBusHandleMessageFunction dispatch, void* data)
{
    const auto address = AccessibilityBusStatus::address(eventBusTimeout);
    if (!address) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address->c_str(), &error);
    if (connection == nullptr) {
        dbus_error_free(&error);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    if (dbus_bus_register(connection, &error) == FALSE) {
        dbus_error_free(&error);
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        return nullptr;
    }
    atspi_dbus_connection_setup_with_g_main(connection, context);
    dbus_connection_add_filter(connection, dispatch, data, nullptr);
    // Sent without waiting: the bus applies them before the registry hears of the listener.
    dbus_bus_add_match(connection,
        "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'", nullptr);
    dbus_bus_add_match(
        connection, "type='signal',interface='org.a11y.atspi.Event.Object',member='TextChanged'", nullptr);
    return connection;
}

} // namespace

void AtspiThread::updateEventConnection()
{
    const bool wantFocus = focusWatchers_ > 0;
    const bool wantTextChanges = textChangeWatchers_ > 0;
    if (!wantFocus && !wantTextChanges) {
        if (events_ != nullptr) {
            // Leaving the bus is what lets every application stop reporting to it.
            dbus_connection_remove_filter(events_, &AtspiThread::dispatchEvent, this);
            dbus_connection_close(events_);
            dbus_connection_unref(events_);
            events_ = nullptr;
        }
        focusRegistered_ = false;
        textChangesRegistered_ = false;
        return;
    }
    if (!available_) {
        return;
    }
    if (events_ == nullptr) {
        events_ = openEventConnection(context_, &AtspiThread::dispatchEvent, this);
        if (events_ == nullptr) {
            return;
        }
    }
    // A registration the registry did not answer is asked for again by the next watch.
    if (wantFocus != focusRegistered_) {
        const bool answered
            = tellRegistry(events_, wantFocus ? "RegisterEvent" : "DeregisterEvent", "object:state-changed:focused");
        focusRegistered_ = wantFocus && answered;
    }
    if (wantTextChanges != textChangesRegistered_) {
        const bool answered
            = tellRegistry(events_, wantTextChanges ? "RegisterEvent" : "DeregisterEvent", "object:text-changed");
        textChangesRegistered_ = wantTextChanges && answered;
    }
}

DBusHandlerResult AtspiThread::dispatchEvent(DBusConnection*, DBusMessage* message, void* data)
{
    auto& thread = *static_cast<AtspiThread*>(data);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL
        || dbus_message_has_interface(message, eventInterface) == FALSE) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const char* sender = dbus_message_get_sender(message);
    const char* path = dbus_message_get_path(message);
    DBusMessageIter arguments;
    if (sender == nullptr || path == nullptr || dbus_message_iter_init(message, &arguments) == FALSE
        || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_STRING) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const char* kind = nullptr;
    dbus_message_iter_get_basic(&arguments, &kind);
    dbus_int32_t detail1 = 0;
    if (dbus_message_iter_next(&arguments) != FALSE && dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_INT32) {
        dbus_message_iter_get_basic(&arguments, &detail1);
    }
    if (dbus_message_has_member(message, "StateChanged") != FALSE && kind != nullptr
        && std::string_view(kind) == "focused") {
        if (thread.focusRegistered_ && thread.onFocus) {
            if (AtspiAccessible* source = _atspi_ref_accessible(sender, path); source != nullptr) {
                thread.onFocus(source, detail1 == 1);
                g_object_unref(source);
            }
        }
    } else if (dbus_message_has_member(message, "TextChanged") != FALSE) {
        if (thread.textChangesRegistered_ && thread.onTextChange) {
            thread.onTextChange(sender, path);
        }
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

void AtspiThread::setCallTimeout(double seconds)
{
    const int milliseconds = std::max(1, static_cast<int>(seconds * 1000));
    atspi_set_timeout(milliseconds, std::max(milliseconds, 1000));
}

} // namespace Platform
