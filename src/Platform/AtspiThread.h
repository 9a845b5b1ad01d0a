#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <thread>

#include <atspi/atspi.h>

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

    // Event hooks, installed once on the thread; called on it.
    std::function<void(AtspiEvent*)> onFocus;
    std::function<void(AtspiEvent*)> onTextChange;

    // Text changes are listened to only while some value is watched: every application on the
    // desktop sends each change of its text to the bus as long as anyone listens, which slows
    // down every keystroke and insertion. Counted; on the AT-SPI thread.
    void watchTextChanges();
    void unwatchTextChanges();

    // Bounds the libatspi calls made from now on (on the AT-SPI thread).
    static void setCallTimeout(double seconds);

private:
    AtspiThread();
    static AtspiEventListener* listener(std::function<void(AtspiEvent*)> handler);
    static void listen(const char* type, std::function<void(AtspiEvent*)> handler);

    GMainContext* context_ = nullptr;
    AtspiEventListener* textChanges_ = nullptr;
    std::size_t textChangeWatchers_ = 0;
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
