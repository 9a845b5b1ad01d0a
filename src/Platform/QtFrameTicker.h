#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "CharacterKit/GhostDesktop.h"
#include "Support/Subscription.h"

class QScreen;
class QTimer;

namespace Platform {

// The ghost's display link on a desktop without one: a precise single-shot timer on the main
// thread, re-armed for each frame against a fixed schedule, so the rate holds on a display without
// vertical sync (Xvfb) and nothing spins. The rate is the refresh rate of the screen the ghost is on
// (at most 120, 60 when the screen names none), or the preferred rate of the range when that is
// lower (12 while the ghost naps or sleeps). Time stamps are seconds of the monotonic clock. A
// rest skips frames on the same schedule: the timer is armed for the frame the rest ends at, and
// the pointer's first motion meanwhile, or a wake, brings the tick forward to the next frame.
class QtFrameTicker final : public CharacterKit::FrameTicker {
public:
    // Calls `moved` once, on the main thread, at the pointer's first motion after the call, until
    // the subscription ends.
    using PointerMotionWatch = std::function<Support::Subscription(std::function<void()> moved)>;

    // `screen` names the screen the ghost is on now (null: the primary screen). Without
    // `pointerMotion` a rest ends only when it is over or woken.
    explicit QtFrameTicker(std::function<QScreen*()> screen = {}, PointerMotionWatch pointerMotion = {});
    ~QtFrameTicker() override;

    void start(std::function<void(double timestamp)> onTick) override;
    void stop() override;
    void setPreferredFrameRateRange(const CharacterKit::FrameRateRange& range) override;
    bool rest(int frames) override;
    double wake() override;

    // The rate ticks come at now, in frames a second.
    double framesPerSecond() const;
    bool resting() const { return resting_; }

private:
    void tick();
    void arm();
    void startTimer(std::chrono::steady_clock::time_point now);

    std::function<QScreen*()> screen_;
    PointerMotionWatch pointerMotion_;
    CharacterKit::FrameRateRange range_;
    std::shared_ptr<std::function<void(double)>> onTick_;
    std::unique_ptr<QTimer> timer_;
    std::chrono::steady_clock::time_point due_;
    // The frame the last tick was due at, and the rest asked in it.
    std::chrono::steady_clock::time_point frameDue_;
    std::chrono::steady_clock::duration period_ {};
    int restAsked_ = 0;
    bool resting_ = false;
    bool ticking_ = false;
    Support::Subscription pointerWatch_;
};

} // namespace Platform
