#include "CorvelleUI/BalloonPanel.h"

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/FakePanelHost.h"

using CorvelleUI::BalloonPanel;
using CorvelleUI::FakePanelHost;

namespace {

struct BalloonPanelFixture : ::testing::Test {
    std::shared_ptr<FakePanelHost> host = std::make_shared<FakePanelHost>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { CharacterKit::Rect(0, 0, 1280, 1024), CharacterKit::Rect(0, 0, 1280, 994) } };
        return s;
    }();
    std::shared_ptr<BalloonPanel> panel = BalloonPanel::create({ host, timers, screens });

    BalloonPanel::Show balloon(std::function<void()> onTap = nullptr, double timeout = 8)
    {
        BalloonPanel::Show show;
        show.view = "GuardianBalloonView";
        show.properties = { { "text", "Hello" } };
        show.actions = { { "onTap", std::move(onTap) } };
        show.anchor = CorvelleUI::BalloonAnchor { CharacterKit::Rect(100, 200, 150, 200), false };
        show.timeout = timeout;
        return show;
    }
};

} // namespace

TEST_F(BalloonPanelFixture, ShowsBesideTheAnchorAndClosesWhenItsTimerFires)
{
    host->fittingSize = { 200, 40 };
    panel->show(balloon());
    ASSERT_TRUE(host->isShown());
    EXPECT_EQ(*host->frame(), CharacterKit::Rect(108, 406, 200, 40));
    timers->advance(7.9);
    EXPECT_TRUE(host->isShown());
    timers->advance(0.2);
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(panel->isShowing());
    EXPECT_EQ(timers->pendingCount(), 0U);
}

TEST_F(BalloonPanelFixture, WithoutAnAnchorCentresOnTheMainScreen)
{
    host->fittingSize = { 300, 100 };
    auto show = balloon();
    show.anchor.reset();
    panel->show(show);
    EXPECT_EQ(*host->frame(), CharacterKit::Rect(490, 447, 300, 100));
}

TEST_F(BalloonPanelFixture, AReplacementRestartsTheTimerFromTheFullDelay)
{
    panel->show(balloon());
    timers->advance(6);
    panel->show(balloon());
    timers->advance(6);
    EXPECT_TRUE(host->isShown());
    EXPECT_EQ(timers->pendingCount(), 1U);
    timers->advance(2.1);
    EXPECT_FALSE(host->isShown());
}

TEST_F(BalloonPanelFixture, AnActionClosesThePanelBeforeItsCallbackRuns)
{
    bool shownDuringCallback = true;
    panel->show(balloon([&] { shownDuringCallback = host->isShown(); }));
    ASSERT_TRUE(host->trigger("onTap"));
    EXPECT_FALSE(shownDuringCallback);
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(timers->pendingCount(), 0U);
}

TEST_F(BalloonPanelFixture, ACallbackThatShowsTheSameMemberKeepsTheNewBalloon)
{
    panel->show(balloon([&] { panel->show(balloon(nullptr, 12)); }));
    host->trigger("onTap");
    EXPECT_TRUE(host->isShown());
    EXPECT_EQ(host->showCount, 2);
    timers->advance(11.9);
    EXPECT_TRUE(host->isShown());
}

TEST_F(BalloonPanelFixture, ActionsAndTimeoutsOfAnEarlierShowNeverActOnALaterOne)
{
    int firstTaps = 0;
    panel->show(balloon([&] { ++firstTaps; }));
    const auto staleTap = host->current->content.actions.at("onTap");
    panel->show(balloon());
    staleTap();
    EXPECT_EQ(firstTaps, 0);
    EXPECT_TRUE(host->isShown());
    panel->dismiss();
    staleTap();
    EXPECT_EQ(firstTaps, 0);
    EXPECT_EQ(host->closeCount, 2);
}

TEST_F(BalloonPanelFixture, ATimeoutRunsItsFollowUpAfterTheDismissal)
{
    bool shownDuringFollowUp = true;
    auto show = balloon(nullptr, 60);
    show.onTimeout = [&] { shownDuringFollowUp = host->isShown(); };
    panel->show(show);
    timers->advance(60);
    EXPECT_FALSE(shownDuringFollowUp);
}

TEST_F(BalloonPanelFixture, AnInPlaceActionLeavesThePanelUpAndStopTimerKeepsItThere)
{
    int copies = 0;
    auto show = balloon();
    show.inPlaceActions = { { "copy", [&] { ++copies; } } };
    panel->show(show);
    host->trigger("copy");
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(host->isShown());
    panel->stopTimer();
    timers->advance(100);
    EXPECT_TRUE(host->isShown());
    panel->dismiss();
    panel->dismiss();
    EXPECT_EQ(host->closeCount, 1);
}

TEST_F(BalloonPanelFixture, AnActionWithoutACallbackOnlyDismisses)
{
    panel->show(balloon(nullptr));
    EXPECT_TRUE(host->trigger("onTap"));
    EXPECT_FALSE(host->isShown());
    EXPECT_FALSE(host->trigger("onTap"));
}
