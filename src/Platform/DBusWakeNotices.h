#pragma once

#include <memory>

#include "AppCore/DesktopWatching.h"

namespace Platform {

// The wake notices of a Linux desktop over D-Bus, heard on the UI thread with asynchronous calls
// only: the machine resuming (logind's PrepareForSleep(false), system bus) or a screen saver
// ending (ActiveChanged(false) of org.freedesktop.ScreenSaver or org.gnome.ScreenSaver, session
// bus) is the screens waking; the user's logind session turning Active is the session becoming
// active; its Unlock signal or its LockedHint turning false is the screen unlocking. The session
// is $XDG_SESSION_ID's, else the user's display session. Signals are matched on the service
// name, so only the name's owner is heard; a bus or service that does not exist is not heard.
class DBusWakeNotices final : public AppCore::WakeNotices {
public:
    DBusWakeNotices();
    ~DBusWakeNotices() override;
    DBusWakeNotices(const DBusWakeNotices&) = delete;
    DBusWakeNotices& operator=(const DBusWakeNotices&) = delete;

    // Built and called on the UI thread (the thread of the Qt event loop).
    void observe(std::function<void(AppCore::WakeNotice)> notice) override;

    class Receiver;

private:
    std::unique_ptr<Receiver> receiver_;
};

} // namespace Platform
