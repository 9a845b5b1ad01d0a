#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/CallbackList.h"
#include "Support/MainQueue.h"

namespace Platform {

// The active window's application on an X11 desktop with an EWMH window manager: the root
// window's _NET_ACTIVE_WINDOW, then that window's _GTK_APPLICATION_ID, WM_CLASS and _NET_WM_PID.
// The identifier is the desktop-entry id where one is known (the GTK application id when an
// entry has that id, else the entry under $XDG_DATA_HOME / $XDG_DATA_DIRS that the WM_CLASS finds,
// see DesktopEntries::forWindow: where several entries claim the class, the one whose program the
// window's process runs), else the GTK application id, else the WM_CLASS class.
//
// `frontmost` reads on a connection of its own, under a mutex: one X round trip while the active
// window stays the same (its properties are asked for along with the active window), two when it
// changed. Activations are watched by a thread of its own that listens for changes of
// _NET_ACTIVE_WINDOW and posts each change of application to `mainQueue`, where the listeners
// run. Without a display every read gives nothing and no listener is ever called.
class X11FrontmostApplicationSource final : public DictationCore::FrontmostApplicationSource {
public:
    explicit X11FrontmostApplicationSource(std::shared_ptr<Support::MainQueue> mainQueue);
    ~X11FrontmostApplicationSource() override;
    X11FrontmostApplicationSource(const X11FrontmostApplicationSource&) = delete;
    X11FrontmostApplicationSource& operator=(const X11FrontmostApplicationSource&) = delete;

    std::optional<DictationCore::FrontmostApplication> frontmost() override;
    Support::Subscription observeActivation(
        std::function<void(const DictationCore::FrontmostApplication&)> listener) override;
    // The last active window of another process than this one, with its application, as the
    // watcher saw it (any window change, not only an application change); none before one was
    // seen. Callable from any thread.
    std::optional<DictationCore::FrontmostApplication> lastOtherApplication() const;

private:
    struct Connection;
    void watch(std::stop_token stop);

    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::mutex mutex_;
    std::unique_ptr<Connection> reader_;
    mutable std::mutex lastOtherMutex_;
    std::optional<DictationCore::FrontmostApplication> lastOther_;
    std::shared_ptr<Support::CallbackList<DictationCore::FrontmostApplication>> listeners_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::jthread watcher_;
};

} // namespace Platform
