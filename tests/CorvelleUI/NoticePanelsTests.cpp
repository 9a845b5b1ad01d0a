#include "CorvelleUI/Panels/NoticePanels.h"

#include <functional>
#include <string>

#include "PanelFixture.h"

using namespace CorvelleUI;
using CorvelleUITests::PanelFixture;

namespace {

struct NoticePanels : PanelFixture { };

} // namespace

TEST_F(NoticePanels, EachNoticeShowsItsViewAndClosesAfterItsOwnDelay)
{
    struct Case {
        const char* view;
        double delay;
        std::function<void(const BalloonAnchor&)> show;
    };
    const auto guardian = AudioGuardianPanel::create(services());
    const auto deafMic = DeafMicPanel::create(services());
    const auto emptyTake = EmptyTakePanel::create(services());
    const auto sessionExpired = SessionExpiredPanel::create(services());
    const std::vector<Case> cases {
        { "GuardianBalloonView", 8, [&](const BalloonAnchor& a) { guardian->show("Hi", "mic.slash", a); } },
        { "DeafMicBalloonView", 12, [&](const BalloonAnchor& a) { deafMic->show(a); } },
        { "EmptyTakeBalloonView", 8, [&](const BalloonAnchor& a) { emptyTake->show(a); } },
        { "SessionExpiredBalloonView", 30, [&](const BalloonAnchor& a) { sessionExpired->show(a); } },
    };
    for (const auto& c : cases) {
        c.show(anchor);
        EXPECT_EQ(host->view(), c.view);
        timers->advance(c.delay - 0.01);
        EXPECT_TRUE(host->isShown()) << c.view;
        timers->advance(0.02);
        EXPECT_FALSE(host->isShown()) << c.view;
    }
}

TEST_F(NoticePanels, TheGuardianCarriesItsTextAndSymbolAndATapOnlyClosesIt)
{
    const auto guardian = AudioGuardianPanel::create(services());
    guardian->show(GuardianCopy::microphoneSilent, "mic.slash", anchor);
    EXPECT_EQ(host->property("text").toString().toStdString(), GuardianCopy::microphoneSilent);
    EXPECT_EQ(host->property("symbol").toString(), "mic.slash");
    EXPECT_TRUE(host->trigger("onTap"));
    EXPECT_FALSE(guardian->isShowing());
    EXPECT_EQ(timers->pendingCount(), 0U);
}

TEST_F(NoticePanels, OpenSettingsClosesTheBalloonFirstThenRunsTheCallbackSetLast)
{
    const auto deafMic = DeafMicPanel::create(services());
    const auto sessionExpired = SessionExpiredPanel::create(services());
    for (const auto& [show, setCallback] :
        std::vector<std::pair<std::function<void()>, std::function<void(std::function<void()>)>>> {
            { [&] { deafMic->show(anchor); },
                [&](std::function<void()> f) { deafMic->onOpenSettings = std::move(f); } },
            { [&] { sessionExpired->show(anchor); },
                [&](std::function<void()> f) { sessionExpired->onOpenSettings = std::move(f); } },
        }) {
        std::string ran;
        setCallback([&] { ran = "first"; });
        show();
        setCallback([&] { ran = host->isShown() ? "second while shown" : "second"; });
        EXPECT_TRUE(host->trigger("onOpenSettings"));
        EXPECT_EQ(ran, "second");

        // Without a callback it only closes; Dismiss only closes.
        setCallback(nullptr);
        show();
        EXPECT_TRUE(host->trigger("onOpenSettings"));
        EXPECT_FALSE(host->isShown());
        show();
        ran.clear();
        setCallback([&] { ran = "ran"; });
        EXPECT_TRUE(host->trigger("onDismiss"));
        EXPECT_FALSE(host->isShown());
        EXPECT_TRUE(ran.empty());
    }
}

TEST_F(NoticePanels, TheEmptyTakeBalloonNamesTheTalkKeyReadAtShowTime)
{
    const auto emptyTake = EmptyTakePanel::create(services());
    emptyTake->show(anchor);
    EXPECT_EQ(host->property("talkKey").toString(), "right Super");
    emptyTake->talkKey = [] { return std::string("right Alt"); };
    emptyTake->show(anchor);
    EXPECT_EQ(host->property("talkKey").toString(), "right Alt");
}

TEST_F(NoticePanels, AControllerThatIsGoneIgnoresItsViewsLateActions)
{
    auto deafMic = DeafMicPanel::create(services());
    bool ran = false;
    deafMic->onOpenSettings = [&] { ran = true; };
    deafMic->show(anchor);
    const auto action = host->current->content.actions.at("onOpenSettings");
    deafMic.reset();
    action();
    EXPECT_FALSE(ran);
}
