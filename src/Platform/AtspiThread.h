#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <dbus/dbus.h>

#include "Platform/AtspiReference.h"

namespace Platform {

// The one thread of the process that talks AT-SPI, with its own connection to the accessibility
// bus: plain method calls on it, answered live, and nothing else. It never asks an application
// for its own bus nor for its cache of objects, and never listens for events: once a client has
// done any of that, every GTK application hands each key press to the accessibility registry and
// waits for its answer until that client leaves the bus. The thread lives as long as the process
// once started.
class AtspiThread {
public:
    static AtspiThread& shared();

    // Whether the accessibility bus could be reached when the thread started.
    bool isAvailable() const { return available_; }

    // Runs `work` on the AT-SPI thread and waits for its result.
    template <class Work> auto call(Work work) -> decltype(work())
    {
        if (std::this_thread::get_id() == threadId_) {
            return work();
        }
        return start(std::move(work)).get();
    }

    // Starts `work` on the AT-SPI thread (at once when called there); its result comes through
    // the future.
    template <class Work> auto start(Work work) -> std::future<decltype(work())>
    {
        using Result = decltype(work());
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        auto future = task->get_future();
        if (std::this_thread::get_id() == threadId_) {
            (*task)();
        } else {
            enqueue([task] { (*task)(); });
        }
        return future;
    }

    // Runs `work` on the AT-SPI thread later, without waiting.
    void post(std::function<void()> work);

    // The thread's connection to the accessibility bus for method calls (null when the bus could
    // not be reached). On the AT-SPI thread.
    DBusConnection* connection() const { return bus_; }

    // Event hooks, installed once on the thread; called on it. A focus event comes with its
    // source and whether the source gained the focus; a text change with its source.
    std::function<void(const AtspiReference& source, bool gained)> onFocus;
    std::function<void(const AtspiReference& source)> onTextChange;

    // Focus and text-change events are listened to only while something watches them, on a
    // connection of their own to the accessibility bus, closed when the last watch ends: once any
    // client listens for any event, every GTK application hands each key press to the
    // accessibility registry and waits for its answer, and sends each change of its text to the
    // bus; unregistering the listener does not stop that, only the client's leaving the bus does.
    // So no listener is kept while the program idles. Counted; on the AT-SPI thread. A watch
    // tells whether the events it asks for are listened to now (false when the bus cannot be
    // reached); it counts either way, and is ended by its unwatch.
    bool watchFocus();
    void unwatchFocus();
    bool watchTextChanges();
    void unwatchTextChanges();
    // Whether the event connection is open now. On the AT-SPI thread.
    bool listensForEvents() const { return events_ != nullptr; }

    // Bounds the calls to applications made from now on (on the AT-SPI thread).
    static void setCallTimeout(double seconds);
    // The bound of a call to the application with this bus name: the one set, stretched to a
    // second in all for an application first met less than a second ago, which may still be
    // building its tree. On the AT-SPI thread.
    int callTimeoutFor(const std::string& busName);
    // Notes that an application was met (listed among the desktop's), for its first second's
    // longer bound. On the AT-SPI thread.
    void noteApplication(const std::string& busName);

private:
    AtspiThread();
    void enqueue(std::function<void()> work);
    void loop();
    // Dispatches what the connections have read so far: events to their hooks, anything else
    // answered or dropped by the connection.
    void dispatchPending();
    // Opens, registers, deregisters or closes the event connection as the watch counts ask.
    void updateEventConnection();
    static DBusHandlerResult dispatchEvent(DBusConnection* connection, DBusMessage* message, void* data);

    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    int wake_ = -1;
    DBusConnection* bus_ = nullptr;
    DBusConnection* events_ = nullptr;
    std::size_t focusWatchers_ = 0;
    std::size_t textChangeWatchers_ = 0;
    bool focusRegistered_ = false;
    bool textChangesRegistered_ = false;
    std::map<std::string, std::chrono::steady_clock::time_point> applicationsMet_;
    std::thread thread_;
    std::thread::id threadId_;
    bool available_ = false;
};

} // namespace Platform
