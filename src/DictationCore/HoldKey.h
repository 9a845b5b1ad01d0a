#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "DictationCore/GlobalKeySource.h"
#include "Support/Clock.h"
#include "Support/Subscription.h"

namespace DictationCore {

// The push-to-talk key: one modifier key held while speaking. On X11 right Command is the right
// Super key and right Option the right Alt key (see DictationCore::GlobalKeySource); fn cannot be
// seen there.
enum class HoldKey { fn, rightCommand, rightOption };

std::string_view toString(HoldKey key);
std::optional<HoldKey> holdKeyFromString(std::string_view text);
const std::vector<HoldKey>& allHoldKeys();

// The bit of the modifier-flags word that proves this physical key is down.
std::uint64_t deviceBit(HoldKey key);
// The generic modifier flag of the key's kind.
std::uint64_t genericFlag(HoldKey key);
// The key's own key code; none for fn.
std::optional<std::uint16_t> keyCode(HoldKey key);
// Whether the key's device bit is set in `flags`.
bool isDeviceBitSet(HoldKey key, std::uint64_t flags);

// The key to watch for the chosen one: fn, which the desktop may not report, falls back to the
// next key in the list (right Command).
HoldKey effectiveHoldKey(HoldKey chosen, bool functionKeyVisible);

// The signal that proved a press; its case name is what the log lines print.
enum class HoldKeyEvidence { deviceBit, keyCode };
std::string_view toString(HoldKeyEvidence evidence);

// Watches every change of the modifier keys, anywhere on the desktop, and decides when the
// chosen key went down and came up; calls `onPress` once per accepted press and `onRelease` once
// per accepted release, strictly alternating. Knows nothing of dictation. Lives on the UI thread:
// events, state and callbacks are all touched there, so no lock is taken.
class HoldKeyMonitor : public std::enable_shared_from_this<HoldKeyMonitor> {
public:
    // `key` is the key watched (already the effective one: see effectiveHoldKey).
    static std::shared_ptr<HoldKeyMonitor> create(HoldKey key, std::shared_ptr<DictationCore::GlobalKeySource> source,
        std::shared_ptr<Support::Clock> clock, std::function<void()> onPress, std::function<void()> onRelease);

    HoldKeyMonitor(HoldKey key, std::shared_ptr<DictationCore::GlobalKeySource> source,
        std::shared_ptr<Support::Clock> clock, std::function<void()> onPress, std::function<void()> onRelease);
    HoldKeyMonitor(const HoldKeyMonitor&) = delete;
    HoldKeyMonitor& operator=(const HoldKeyMonitor&) = delete;

    // Starts watching. Called once; a second start without a stop is not expected.
    void start();
    // Stops watching; the key state is left as it is.
    void stop();

    bool isDown() const { return isDown_; }
    HoldKey key() const { return key_; }
    std::optional<HoldKeyEvidence> pressSource() const { return pressSource_; }
    bool isStarted() const { return monitor_.isActive(); }

    // The decision on one change of the modifier keys.
    void handle(std::uint64_t flags, std::uint16_t code);

private:
    void press(HoldKeyEvidence evidence);
    void release();

    Support::Subscription monitor_;
    bool isDown_ = false;
    std::optional<HoldKeyEvidence> pressSource_;
    std::optional<Support::Clock::Instant> pressStartedAt_;
    HoldKey key_;
    std::shared_ptr<DictationCore::GlobalKeySource> source_;
    std::shared_ptr<Support::Clock> clock_;
    std::function<void()> onPress_;
    std::function<void()> onRelease_;

    friend struct HoldKeyMonitorTestAccess;
};

} // namespace DictationCore
