#pragma once

#include <array>
#include <memory>
#include <optional>

#include "CharacterKit/GhostDesktop.h"
#include "Platform/PortalSettings.h"
#include "Support/CallbackList.h"

namespace Platform {

// The desktop's reduce-motion setting from the desktop portal's settings
// (org.freedesktop.portal.Settings on the session bus): org.freedesktop.appearance
// "reduced-motion" (1 means reduce), or where the portal does not know that key, GNOME's
// "enable-animations" (false means reduce), then KDE's "AnimationDurationFactor" (0 means
// reduce). ReadOne, or Read (whose answer is wrapped in one more variant) on a portal without it;
// changes come from SettingChanged. Every call is asynchronous: until the first answer the value
// is `lastKnown`. No portal, an error or a value of another type means no reduction. Made, read
// and observed on the main thread (its Qt event loop runs the calls); observers are called there.
class PortalReducedMotionSetting final : public CharacterKit::ReducedMotionSetting {
public:
    explicit PortalReducedMotionSetting(bool lastKnown = false);
    ~PortalReducedMotionSetting() override;
    PortalReducedMotionSetting(const PortalReducedMotionSetting&) = delete;
    PortalReducedMotionSetting& operator=(const PortalReducedMotionSetting&) = delete;

    bool reduceMotion() const override;
    Support::Subscription observeChanges(std::function<void()> changed) override;

    // True once the portal answered (or could not): the value no longer is the last known one.
    bool settled() const { return settled_; }

    // The keys asked, in the order of preference.
    enum class Key { appearance = 0, gnome = 1, kde = 2 };

private:
    void read(Key key);
    void settle(std::optional<Key> key, bool reduce);

    bool lastKnown_;
    bool settled_ = false;
    std::array<std::optional<bool>, 3> values_;
    Support::CallbackList<> listeners_;
    std::unique_ptr<PortalSettings> portal_;
};

} // namespace Platform
