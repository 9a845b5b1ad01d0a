#pragma once

#include <functional>
#include <memory>

#include "Platform/PortalSettings.h"
#include "Support/CallbackList.h"

namespace Platform {

// The desktop's light or dark preference from the desktop portal's settings
// (org.freedesktop.portal.Settings on the session bus): org.freedesktop.appearance
// "color-scheme", where 1 means dark (0 no preference and 2 light both read as light). Read with
// ReadOne, or Read on a portal of version 1; followed through SettingChanged. Every call is
// asynchronous, so reading never blocks: until the first answer the value is light. No portal,
// an error or a value of another type reads as light. Made, read and observed on the main
// thread (its Qt event loop runs the calls); observers are called there, on a real change only.
class PortalColorSchemeSetting final {
public:
    PortalColorSchemeSetting();
    ~PortalColorSchemeSetting();
    PortalColorSchemeSetting(const PortalColorSchemeSetting&) = delete;
    PortalColorSchemeSetting& operator=(const PortalColorSchemeSetting&) = delete;

    bool isDark() const { return dark_; }
    // True once the portal answered (or could not).
    bool settled() const { return settled_; }
    Support::Subscription observeChanges(std::function<void()> changed);

private:
    void settle(bool dark);

    bool dark_ = false;
    bool settled_ = false;
    Support::CallbackList<> listeners_;
    std::unique_ptr<PortalSettings> portal_;
};

} // namespace Platform
