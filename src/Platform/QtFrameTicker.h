#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "CharacterKit/GhostDesktop.h"

class QScreen;
class QTimer;

namespace Platform {

// The ghost's display link on a desktop without one: a precise single-shot timer on the main
// thread, re-armed for each frame against a fixed schedule, so the rate holds on a display without
// vertical sync (Xvfb) and nothing spins. The rate is the refresh rate of the screen the ghost is on
// (at most 120, 60 when the screen names none), or the preferred rate of the range when that is
// lower (12 while the ghost naps or sleeps). Time stamps are seconds of the monotonic clock.
class QtFrameTicker final : public CharacterKit::FrameTicker {
public:
    // `screen` names the screen the ghost is on now (null: the primary screen).
    explicit QtFrameTicker(std::function<QScreen*()> screen = {});
    ~QtFrameTicker() override;

    void start(std::function<void(double timestamp)> onTick) override;
    void stop() override;
    void setPreferredFrameRateRange(const CharacterKit::FrameRateRange& range) override;

    // The rate ticks come at now, in frames a second.
    double framesPerSecond() const;

private:
    void tick();
    void arm();

    std::function<QScreen*()> screen_;
    CharacterKit::FrameRateRange range_;
    std::shared_ptr<std::function<void(double)>> onTick_;
    std::unique_ptr<QTimer> timer_;
    std::chrono::steady_clock::time_point due_;
};

} // namespace Platform
