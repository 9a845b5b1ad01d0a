#include "DictationCore/HoldKey.h"

#include <chrono>

#include "Support/Log.h"

namespace DictationCore {

using Bits = DictationCore::GlobalKeySource::ModifierBits;
using Codes = DictationCore::GlobalKeySource::KeyCodes;

std::string_view toString(HoldKey key)
{
    switch (key) {
    case HoldKey::fn:
        return "fn";
    case HoldKey::rightCommand:
        return "rightCommand";
    case HoldKey::rightOption:
        return "rightOption";
    }
    return "fn";
}

std::optional<HoldKey> holdKeyFromString(std::string_view text)
{
    for (auto key : allHoldKeys()) {
        if (toString(key) == text) {
            return key;
        }
    }
    return std::nullopt;
}

const std::vector<HoldKey>& allHoldKeys()
{
    static const std::vector<HoldKey> keys { HoldKey::fn, HoldKey::rightCommand, HoldKey::rightOption };
    return keys;
}

std::uint64_t deviceBit(HoldKey key)
{
    switch (key) {
    case HoldKey::fn:
        return Bits::function;
    case HoldKey::rightCommand:
        return Bits::rightCommandDevice;
    case HoldKey::rightOption:
        return Bits::rightOptionDevice;
    }
    return 0;
}

std::uint64_t genericFlag(HoldKey key)
{
    switch (key) {
    case HoldKey::fn:
        return Bits::function;
    case HoldKey::rightCommand:
        return Bits::command;
    case HoldKey::rightOption:
        return Bits::option;
    }
    return 0;
}

std::optional<std::uint16_t> keyCode(HoldKey key)
{
    switch (key) {
    case HoldKey::fn:
        return std::nullopt;
    case HoldKey::rightCommand:
        return Codes::rightCommand;
    case HoldKey::rightOption:
        return Codes::rightOption;
    }
    return std::nullopt;
}

bool isDeviceBitSet(HoldKey key, std::uint64_t flags)
{
    return (flags & deviceBit(key)) != 0;
}

HoldKey effectiveHoldKey(HoldKey chosen, bool functionKeyVisible)
{
    if (chosen == HoldKey::fn && !functionKeyVisible) {
        return HoldKey::rightCommand;
    }
    return chosen;
}

std::string_view toString(HoldKeyEvidence evidence)
{
    return evidence == HoldKeyEvidence::deviceBit ? "deviceBit" : "keyCode";
}

std::shared_ptr<HoldKeyMonitor> HoldKeyMonitor::create(HoldKey key,
    std::shared_ptr<DictationCore::GlobalKeySource> source, std::shared_ptr<Support::Clock> clock,
    std::function<void()> onPress, std::function<void()> onRelease)
{
    return std::make_shared<HoldKeyMonitor>(
        key, std::move(source), std::move(clock), std::move(onPress), std::move(onRelease));
}

HoldKeyMonitor::HoldKeyMonitor(HoldKey key, std::shared_ptr<DictationCore::GlobalKeySource> source,
    std::shared_ptr<Support::Clock> clock, std::function<void()> onPress, std::function<void()> onRelease)
    : key_(key)
    , source_(std::move(source))
    , clock_(std::move(clock))
    , onPress_(std::move(onPress))
    , onRelease_(std::move(onRelease))
{
}

void HoldKeyMonitor::start()
{
    // One stream sees the desktop's events and this application's alike, and only observes them.
    std::weak_ptr<HoldKeyMonitor> weak = weak_from_this();
    monitor_ = source_->observeModifierChanges([weak](const DictationCore::GlobalKeySource::ModifierEvent& event) {
        if (auto self = weak.lock()) {
            self->handle(event.flags, event.keyCode);
        }
    });
}

void HoldKeyMonitor::stop()
{
    monitor_.cancel();
}

void HoldKeyMonitor::handle(std::uint64_t flags, std::uint16_t code)
{
    const bool bitSet = isDeviceBitSet(key_, flags);
    const bool genericSet = (flags & genericFlag(key_)) != 0;

    if (bitSet && !isDown_) {
        press(HoldKeyEvidence::deviceBit);
        return;
    }
    if (!bitSet && isDown_ && pressSource_ == HoldKeyEvidence::deviceBit) {
        release();
        return;
    }
    if (auto own = keyCode(key_); own && code == *own) {
        if (!isDown_) {
            if (genericSet) {
                press(HoldKeyEvidence::keyCode);
            }
        } else if (pressSource_ == HoldKeyEvidence::keyCode) {
            // A second event from the same key while it is down means it came up.
            release();
        }
        return;
    }
    if (isDown_ && pressSource_ == HoldKeyEvidence::keyCode && !genericSet) {
        release();
    }
}

void HoldKeyMonitor::press(HoldKeyEvidence evidence)
{
    isDown_ = true;
    pressSource_ = evidence;
    pressStartedAt_ = clock_->monotonicNow();
    Support::Log::info("Corvelle hold press key={} source={}", toString(key_), toString(evidence));
    if (onPress_) {
        onPress_();
    }
}

void HoldKeyMonitor::release()
{
    long long holdMs = -1;
    if (pressStartedAt_) {
        auto held = std::chrono::duration<double>(clock_->monotonicNow() - *pressStartedAt_).count();
        holdMs = static_cast<long long>(held * 1000.0);
    }
    Support::Log::info("Corvelle hold release key={} source={} holdMs={}", toString(key_),
        pressSource_ ? toString(*pressSource_) : std::string_view("deviceBit"), holdMs);
    isDown_ = false;
    pressSource_.reset();
    pressStartedAt_.reset();
    if (onRelease_) {
        onRelease_();
    }
}

} // namespace DictationCore
