#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CharacterKit/GhostDesktop.h"
#include "Support/CallbackList.h"

namespace CharacterKit {

// In-memory stand-ins for the desktop of GhostDesktop.h, driven by tests and the smoke harness.
// Main thread only, like what they stand for.

class FakeScreens final : public ScreenList {
public:
    const std::vector<Screen>& screens() const override { return list; }
    // The screen at `mainIndex`, when there is one.
    std::optional<Screen> mainScreen() const override;
    Point pointerLocation() const override { return pointer; }

    std::vector<Screen> list;
    std::size_t mainIndex = 0;
    Point pointer;
};

class FakeGhostPanel final : public GhostPanel {
public:
    FakeGhostPanel(std::shared_ptr<const FakeScreens> screens, Rect frame);

    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool display) override;
    int level() const override { return level_; }
    void setLevel(int level) override;
    // The screen whose frame shares the largest area with the panel's.
    std::optional<Screen> screen() const override;
    void orderFrontWithoutActivating() override { ++orderFrontCount; }
    void close() override { ++closeCount; }
    bool claimsWholeBounds() const override { return claimsWholeBounds_; }
    void setClaimsWholeBounds(bool claims) override { claimsWholeBounds_ = claims; }
    void setMouseCallbacks(GhostMouseCallbacks callbacks) override { mouse = std::move(callbacks); }
    void setSkin(const ResolvedSkinStyle&) override { ++skinCount; }
    void popUpContextMenu(const QuickMenu& menu, const RightClickEvent& event) override;

    // What the controller did with the panel.
    int orderFrontCount = 0;
    int closeCount = 0;
    int setFrameCount = 0;
    int setLevelCount = 0;
    int skinCount = 0; // skins set after creation
    bool lastDisplay = false;
    std::vector<const QuickMenu*> menusShown;
    std::vector<Point> menuLocations;
    GhostMouseCallbacks mouse;

private:
    std::shared_ptr<const FakeScreens> screens_;
    Rect frame_;
    int level_ = statusBarLevel;
    bool claimsWholeBounds_ = false;
};

class FakeGhostPanelFactory final : public GhostPanelFactory {
public:
    explicit FakeGhostPanelFactory(std::shared_ptr<const FakeScreens> screens);
    std::shared_ptr<GhostPanel> makePanel(const Rect& contentRect, const ResolvedSkinStyle& skin) override;

    // Every panel made, oldest first.
    std::vector<std::shared_ptr<FakeGhostPanel>> made;

private:
    std::shared_ptr<const FakeScreens> screens_;
};

class FakeFrameTicker final : public FrameTicker {
public:
    void start(std::function<void(double timestamp)> onTick) override;
    void stop() override;
    void setPreferredFrameRateRange(const FrameRateRange& range) override
    {
        this->range = range;
        ++rangeSetCount;
    }

    // Rests only with `restsAllowed`; each rest asked is recorded either way.
    bool rest(int frames) override;
    // Ends the rest, if any, and returns `now`.
    double wake() override;

    // Calls the callback with `timestamp` when started; returns whether it was. A tick ends a
    // rest.
    bool tick(double timestamp);
    bool running() const { return onTick_ != nullptr; }

    std::optional<FrameRateRange> range;
    int rangeSetCount = 0;
    int startCount = 0;
    int stopCount = 0;
    bool restsAllowed = false;
    std::vector<int> restsAsked; // the frames of each rest asked, in order
    std::optional<int> resting; // the frames of the rest granted at the last tick, until it ends
    int wakeCount = 0; // wakes that ended a rest
    double now = 0; // what `wake` answers

private:
    // Shared, so a tick that stops the ticker keeps its callback alive to its end without a copy.
    std::shared_ptr<std::function<void(double)>> onTick_;
};

// Timers on a clock that stands still until `advance`.
class FakeMainThreadTimers final : public MainThreadTimers {
public:
    std::unique_ptr<OneShotTimer> schedule(double seconds, std::function<void()> action) override;
    double doubleClickInterval() const override { return interval; }

    // Moves the clock forward, firing every due timer in due order.
    void advance(double seconds);
    // Timers scheduled and neither fired nor invalidated.
    std::size_t pendingCount() const;

    double interval = 0.5;
    double now = 0;

private:
    struct Entry {
        double due = 0;
        std::function<void()> action;
    };
    class Handle;
    std::vector<std::shared_ptr<Entry>> entries_;
};

class FakeReducedMotionSetting final : public ReducedMotionSetting {
public:
    explicit FakeReducedMotionSetting(bool value = false)
        : value_(value)
    {
    }
    bool reduceMotion() const override { return value_; }
    Support::Subscription observeChanges(std::function<void()> changed) override;

    // Changes the setting and tells the observers, on this thread.
    void set(bool value);
    std::size_t observerCount() const { return listeners_.snapshot().size(); }

private:
    bool value_;
    Support::CallbackList<> listeners_;
};

} // namespace CharacterKit
