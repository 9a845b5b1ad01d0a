#include "Platform/AtspiThread.h"

#include <algorithm>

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

AtspiThread::AtspiThread()
{
    context_ = g_main_context_new();
    std::promise<void> started;
    thread_ = std::thread([this, &started] {
        threadId_ = std::this_thread::get_id();
        g_main_context_push_thread_default(context_);
        available_ = atspi_init() <= 1; // 1: already initialised
        // Only after init: set before it, the event connection never dispatches.
        atspi_set_main_context(context_);
        if (available_) {
            listen("object:state-changed:focused", [this](AtspiEvent* event) {
                if (onFocus) {
                    onFocus(event);
                }
            });
            textChanges_ = listener([this](AtspiEvent* event) {
                if (onTextChange) {
                    onTextChange(event);
                }
            });
        }
        GMainLoop* loop = g_main_loop_new(context_, FALSE);
        started.set_value();
        g_main_loop_run(loop);
    });
    started.get_future().wait();
}

void AtspiThread::watchTextChanges()
{
    if (textChangeWatchers_++ == 0 && textChanges_ != nullptr) {
        atspi_event_listener_register(textChanges_, "object:text-changed", nullptr);
    }
}

void AtspiThread::unwatchTextChanges()
{
    if (textChangeWatchers_ > 0 && --textChangeWatchers_ == 0 && textChanges_ != nullptr) {
        atspi_event_listener_deregister(textChanges_, "object:text-changed", nullptr);
    }
}

AtspiEventListener* AtspiThread::listener(std::function<void(AtspiEvent*)> handler)
{
    auto* stored = new std::function<void(AtspiEvent*)>(std::move(handler));
    return atspi_event_listener_new(
        [](AtspiEvent* event, void* data) {
            (*static_cast<std::function<void(AtspiEvent*)>*>(data))(event);
            g_boxed_free(ATSPI_TYPE_EVENT, event);
        },
        stored, nullptr);
}

void AtspiThread::listen(const char* type, std::function<void(AtspiEvent*)> handler)
{
    atspi_event_listener_register(listener(std::move(handler)), type, nullptr);
}

void AtspiThread::setCallTimeout(double seconds)
{
    const int milliseconds = std::max(1, static_cast<int>(seconds * 1000));
    atspi_set_timeout(milliseconds, std::max(milliseconds, 1000));
}

} // namespace Platform
