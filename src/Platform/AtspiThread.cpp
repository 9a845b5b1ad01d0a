#include "Platform/AtspiThread.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "Platform/AccessibilityBusStatus.h"

namespace Platform {

namespace {

// The bound of each call to an application, and the time after an application is first met
// during which its calls may take up to that long in all. Only touched on the AT-SPI thread.
int callTimeoutMilliseconds = 250;
int startupMilliseconds = 1000;

constexpr auto eventBusTimeout = std::chrono::milliseconds(250);
constexpr const char* eventInterface = "org.a11y.atspi.Event.Object";

// A private connection to the accessibility bus, registered on it; null when it cannot be reached.
DBusConnection* openAccessibilityBus(std::chrono::milliseconds addressTimeout)
{
    const auto address = AccessibilityBusStatus::address(addressTimeout);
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
    return connection;
}

void closeConnection(DBusConnection* connection)
{
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

void dispatchAll(DBusConnection* connection)
{
    if (connection == nullptr) {
        return;
    }
    while (dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS) {
        dbus_connection_dispatch(connection);
    }
}

// Reads what has arrived on the connection's socket without waiting.
void readArrived(DBusConnection* connection)
{
    if (connection != nullptr) {
        dbus_connection_read_write(connection, 0);
    }
}

} // namespace

AtspiThread& AtspiThread::shared()
{
    static AtspiThread* thread = new AtspiThread; // never destroyed: the thread outlives statics
    return *thread;
}

AtspiThread::AtspiThread()
{
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::promise<void> started;
    thread_ = std::thread([this, &started] {
        threadId_ = std::this_thread::get_id();
        // The session bus's own bound for the address, as a first connection to the bus waits
        // for the bus to be started when it is activatable.
        bus_ = openAccessibilityBus(std::chrono::milliseconds(DBUS_TIMEOUT_USE_DEFAULT));
        available_ = bus_ != nullptr && wake_ >= 0;
        started.set_value();
        loop();
    });
    started.get_future().wait();
}

void AtspiThread::enqueue(std::function<void()> work)
{
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(work));
    }
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) { }
}

void AtspiThread::post(std::function<void()> work)
{
    enqueue(std::move(work));
}

void AtspiThread::loop()
{
    while (true) {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(queueMutex_);
            work.swap(queue_);
        }
        for (auto& task : work) {
            task();
        }
        dispatchPending();
        pollfd watched[3] = { { wake_, POLLIN, 0 }, { -1, POLLIN, 0 }, { -1, POLLIN, 0 } };
        int busDescriptor = -1;
        if (bus_ != nullptr && dbus_connection_get_is_connected(bus_) != FALSE
            && dbus_connection_get_unix_fd(bus_, &busDescriptor) != FALSE) {
            watched[1].fd = busDescriptor;
        }
        int eventsDescriptor = -1;
        if (events_ != nullptr && dbus_connection_get_is_connected(events_) != FALSE
            && dbus_connection_get_unix_fd(events_, &eventsDescriptor) != FALSE) {
            watched[2].fd = eventsDescriptor;
        }
        if (::poll(watched, 3, -1) < 0) {
            continue;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) { }
        }
        if (watched[1].revents != 0) {
            readArrived(bus_);
        }
        if (watched[2].revents != 0) {
            readArrived(events_);
        }
    }
}

void AtspiThread::dispatchPending()
{
    // Nothing listens on the call connection: what arrives on it unasked (the bus's own notices)
    // is dropped, a method call answered with an error by the connection itself.
    dispatchAll(bus_);
    dispatchAll(events_);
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

// Tells the registry that this connection listens for `event` (or no longer does), and waits for
// its answer: the applications hear of it from the registry right after. Whether it answered.
bool tellRegistry(DBusConnection* connection, const char* method, const char* event)
{
    DBusMessage* message = dbus_message_new_method_call(
        AtspiReference::registryBusName, "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", method);
    if (message == nullptr) {
        return false;
    }
    dbus_message_append_args(message, DBUS_TYPE_STRING, &event, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(
        connection, message, static_cast<int>(eventBusTimeout.count()), &error);
    const bool answered = reply != nullptr;
    if (reply != nullptr) {
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    dbus_message_unref(message);
    return answered;
}

// A connection of its own to the accessibility bus, read by the thread's loop, that hears the
// focus and text-change signals of every application.
DBusConnection* openEventConnection(DBusHandleMessageFunction dispatch, void* data)
{
    DBusConnection* connection = openAccessibilityBus(eventBusTimeout);
    if (connection == nullptr) {
        return nullptr;
    }
    dbus_connection_add_filter(connection, dispatch, data, nullptr);
    // Sent without waiting: the bus applies them before the registry hears of the listener.
    dbus_bus_add_match(connection,
        "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged',arg0='focused'", nullptr);
    dbus_bus_add_match(
        connection, "type='signal',interface='org.a11y.atspi.Event.Object',member='TextChanged'", nullptr);
    dbus_connection_flush(connection);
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
            closeConnection(events_);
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
        events_ = openEventConnection(&AtspiThread::dispatchEvent, this);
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
    const auto source = AtspiReference::checked(dbus_message_get_sender(message), dbus_message_get_path(message));
    DBusMessageIter arguments;
    if (!source || dbus_message_iter_init(message, &arguments) == FALSE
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
            thread.onFocus(*source, detail1 == 1);
        }
    } else if (dbus_message_has_member(message, "TextChanged") != FALSE) {
        if (thread.textChangesRegistered_ && thread.onTextChange) {
            thread.onTextChange(*source);
        }
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

void AtspiThread::setCallTimeout(double seconds)
{
    callTimeoutMilliseconds = std::max(1, static_cast<int>(seconds * 1000));
    startupMilliseconds = std::max(callTimeoutMilliseconds, 1000);
}

void AtspiThread::noteApplication(const std::string& busName)
{
    applicationsMet_.try_emplace(busName, std::chrono::steady_clock::now());
}

int AtspiThread::callTimeoutFor(const std::string& busName)
{
    const auto met = applicationsMet_.try_emplace(busName, std::chrono::steady_clock::now()).first->second;
    const auto since
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - met).count();
    return std::max<int>(callTimeoutMilliseconds, static_cast<int>(startupMilliseconds - since));
}

} // namespace Platform
