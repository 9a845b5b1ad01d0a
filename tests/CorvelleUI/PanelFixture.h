#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/FakePanelHost.h"

namespace CorvelleUITests {

// One controller's fake host on a 1280 × 1024 screen, with timers that wait for `advance`.
struct PanelScene {
    std::shared_ptr<CorvelleUI::FakePanelHost> host = std::make_shared<CorvelleUI::FakePanelHost>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { CharacterKit::Rect(0, 0, 1280, 1024), CharacterKit::Rect(0, 0, 1280, 994) } };
        return s;
    }();
    CorvelleUI::BalloonAnchor anchor { CharacterKit::Rect(1100, 40, 150, 200), true };

    CorvelleUI::BalloonPanel::Services services() { return { host, timers, screens }; }
};

struct PanelFixture : ::testing::Test, PanelScene { };

} // namespace CorvelleUITests
