#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include <atspi/atspi.h>
#include <dbus/dbus.h>

namespace Platform {

// The one thread of the process that talks AT-SPI, with its own main context. AT-SPI can be
// initialised once per process, so the thread lives as long as the process once started.
class AtspiThread {
public:
    static AtspiThread& shared();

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
        auto task = new std::packaged_task<Result()>(std::move(work));
        auto future = task->get_future();
        g_main_context_invoke_full(
            context_, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::packaged_task<Result()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            task, [](gpointer data) { delete static_cast<std::packaged_task<Result()>*>(data); });
        return future;
    }

    // Runs `work` on the AT-SPI thread later, without waiting.
    void post(std::function<void()> work);

    // Event hooks, installed once on the thread; called on it. A focus event comes with its
    // source (a reference held for the call only) and whether the source gained the focus; a text
    // change with its source's application bus name and object path.
    std::function<void(AtspiAccessible* source, bool gained)> onFocus;
    std::function<void(const std::string& busName, const std::string& path)> onTextChange;

    // Focus and text-change events are listened to only while something watches them, on a
    // connection of their own to the accessibility bus, closed when the last watch ends. Once any
    // client listens for any event (or has asked an application for its own bus, as libatspi does
    // of every application at its first look at the desktop), every GTK application hands each
    // key press to the accessibility registry and waits for its answer, and sends each change of
    // its text to the bus; unregistering the listener does not stop that, only the client's
    // leaving the bus does. So no listener is kept while the program idles. Counted; on the
    // AT-SPI thread. A watch tells whether the events it asks for are listened to now (false when
    // the bus cannot be reached); it counts either way, and is ended by its unwatch.
    bool watchFocus();
    void unwatchFocus();
    bool watchTextChanges();
    void unwatchTextChanges();
    // Whether the event connection is open now. On the AT-SPI thread.
    bool listensForEvents() const { return events_ != nullptr; }

    // Bounds the libatspi calls made from now on (on the AT-SPI thread).
    static void setCallTimeout(double seconds);

private:
    AtspiThread();
    // Opens, registers, deregisters or closes the event connection as the watch counts ask.
    void updateEventConnection();
    static DBusHandlerResult dispatchEvent(DBusConnection* connection, DBusMessage* message, void* data);

    GMainContext* context_ = nullptr;
    DBusConnection* events_ = nullptr;
    std::size_t focusWatchers_ = 0;
    std::size_t textChangeWatchers_ = 0;
    bool focusRegistered_ = false;
    bool textChangesRegistered_ = false;
    std::thread thread_;
    std::thread::id threadId_;
    bool available_ = false;
};

// The value of a libatspi call, its error (if any) dropped: a failed call gives null.
template <class T> T* withoutError(T* value, GError* error)
{
    if (error != nullptr) {
        g_error_free(error);
    }
    return value;
}

} // namespace Platform
