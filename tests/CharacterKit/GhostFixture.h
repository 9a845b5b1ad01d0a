#pragma once

#include <memory>
#include <optional>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "Support/MainQueue.h"

namespace CharacterKit::Testing {

// A 1440 x 900 main screen whose visible frame leaves 25 points at the bottom and the top.
inline const Screen mainScreen { Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 850) };
// A second screen to the right of it.
inline const Screen sideScreen { Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050) };

inline constexpr Size ghostSize { 150, 200 };

// A character controller on the fake desktop, with its media clock and the ticker's time
// stamps in the test's hands. Not copyable: the controller's clock refers to it.
struct GhostFixture {
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeGhostPanelFactory> panels = std::make_shared<FakeGhostPanelFactory>(screens);
    std::shared_ptr<FakeFrameTicker> ticker = std::make_shared<FakeFrameTicker>();
    std::shared_ptr<FakeMainThreadTimers> timers = std::make_shared<FakeMainThreadTimers>();
    std::shared_ptr<FakeReducedMotionSetting> setting = std::make_shared<FakeReducedMotionSetting>(false);
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
    double clock = 0; // the media clock of pokes and drags
    double timestamp = 100; // of the last tick
    std::shared_ptr<CharacterController> controller;

    // `reducedMotion` set: a source with that override; unset: the desktop's setting.
    explicit GhostFixture(std::optional<bool> reducedMotion = std::nullopt)
    {
        screens->list = { mainScreen };
        screens->pointer = { 200, 800 }; // far from a ghost at the right edge
        GhostDesktop desktop { panels, screens, ticker, timers, setting, queue };
        std::shared_ptr<ReducedMotionSource> source;
        if (reducedMotion)
            source = ReducedMotionSource::create(nullptr, nullptr, *reducedMotion);
        controller = CharacterController::create(
            desktop, [this] { return clock; }, source);
    }
    GhostFixture(const GhostFixture&) = delete;
    GhostFixture& operator=(const GhostFixture&) = delete;

    bool show() { return controller->show(ghostSize); }
    FakeGhostPanel& panel() { return *panels->made.back(); }
    // One display frame `seconds` after the last.
    void tick(double seconds = 1.0 / 120)
    {
        timestamp += seconds;
        ticker->tick(timestamp);
    }
    void ticks(int count, double seconds = 1.0 / 120)
    {
        for (int i = 0; i < count; ++i)
            tick(seconds);
    }
    // Ticks until `done` holds, at most `limit` ticks; returns whether it came to hold.
    template <class Done> bool tickUntil(Done done, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            tick();
        }
        return done();
    }
};

} // namespace CharacterKit::Testing
