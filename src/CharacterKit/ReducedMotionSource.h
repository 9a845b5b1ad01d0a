#pragma once

#include <memory>
#include <optional>

#include "CharacterKit/GhostDesktop.h"
#include "Support/MainQueue.h"
#include "Support/Subscription.h"

namespace CharacterKit {

// Whether the ghost reduces its motion: the desktop's setting, followed while started, or a
// fixed override that replaces the setting entirely. `isReduced` is written and read on the main
// thread only: changes of the setting are applied on the main queue.
class ReducedMotionSource : public std::enable_shared_from_this<ReducedMotionSource> {
public:
    // With an override the setting is never consulted (it may then be null); otherwise
    // `isReduced` starts as the setting's current value. Nothing is observed yet.
    static std::shared_ptr<ReducedMotionSource> create(std::shared_ptr<ReducedMotionSetting> setting,
        std::shared_ptr<Support::MainQueue> mainQueue, std::optional<bool> override = std::nullopt);

    ReducedMotionSource(const ReducedMotionSource&) = delete;
    ReducedMotionSource& operator=(const ReducedMotionSource&) = delete;

    bool isReduced() const { return isReduced_; }
    // True while the setting is observed.
    bool isWatching() const { return observer_.has_value(); }

    // Without an override and not yet watching: observes the setting and reads it again, each
    // read applied on a later turn of the main queue (so a change made while the ghost was
    // hidden counts from the next show). Otherwise nothing.
    void start();
    // Ends the observation; `isReduced` keeps its value.
    void stop();

private:
    ReducedMotionSource(std::shared_ptr<ReducedMotionSetting> setting, std::shared_ptr<Support::MainQueue> mainQueue,
        std::optional<bool> override);
    void scheduleRead();

    std::shared_ptr<ReducedMotionSetting> setting_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::optional<bool> override_;
    std::optional<Support::Subscription> observer_;
    bool isReduced_ = false;
};

} // namespace CharacterKit
