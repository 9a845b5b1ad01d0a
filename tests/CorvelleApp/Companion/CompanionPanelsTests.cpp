// The panels beside the ghost as the application drives them, on in-memory hosts over the fake
// ghost desktop.
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/BalloonPlacement.h"

#include <gtest/gtest.h>

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/GhostFixture.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/Panels/DictationRecoveryPanel.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

using CorvelleApp::CompanionPanels;
using CorvelleUI::FakePanelHost;
using CorvelleUI::TransientBalloon;

namespace {

struct PanelsRig {
    CharacterKit::Testing::GhostFixture ghost;
    std::shared_ptr<AppCore::RecordingCharacterRenderer> watcher
        = std::make_shared<AppCore::RecordingCharacterRenderer>();
    std::shared_ptr<AppCore::CharacterStateHub> hub = std::make_shared<AppCore::CharacterStateHub>(
        std::vector<std::shared_ptr<AppCore::CharacterRendering>> { watcher }, [] { return Support::Date::now(); });
    std::vector<std::string> copied;
    std::shared_ptr<CompanionPanels> panels = CompanionPanels::create({
        .character = ghost.controller,
        .stateHub = hub,
        .timers = ghost.timers,
        .screens = ghost.screens,
        .recoveryPasteboard =
            [this](const std::string& text) {
                copied.push_back(text);
                return true;
            },
    });

    const FakePanelHost& hostOf(const CorvelleUI::BalloonPanel& balloon) const
    {
        return static_cast<const FakePanelHost&>(*balloon.host());
    }
    // Which of the four notices of this area are on screen, in the rule's order.
    std::vector<std::string> showing() const
    {
        std::vector<std::string> names;
        if (panels->guardian()->isShowing())
            names.push_back("guardian");
        if (panels->deafMic()->isShowing())
            names.push_back("deafMic");
        if (panels->emptyTake()->isShowing())
            names.push_back("emptyTake");
        if (panels->sessionExpired()->isShowing())
            names.push_back("sessionExpired");
        return names;
    }
    int perkUps() const
    {
        int count = 0;
        for (const auto& trigger : watcher->firedTriggers) {
            count += trigger == AppCore::CharacterTrigger::take("perkUp") ? 1 : 0;
        }
        return count;
    }
};

} // namespace

TEST(CompanionPanels, EachTransientBalloonClosesTheOthersAndLeavesTheRecoveryPanel)
{
    PanelsRig rig;
    ASSERT_TRUE(rig.ghost.show());
    double hours = 0;
    const std::vector<std::pair<std::string, std::function<void()>>> shows {
        { "guardian", [&] { rig.panels->showGuardianNotice("Hello", "mic.slash"); } },
        { "deafMic", [&] { rig.panels->showDeafMicBalloon(); } },
        { "emptyTake", [&] { rig.panels->showEmptyTakeBalloon(); } },
        { "sessionExpired", [&] { rig.panels->offerSessionExpired(3600 * ++hours); } },
    };
    rig.panels->showRecovery("kept words");
    for (const auto& [name, show] : shows) {
        for (const auto& [other, showOther] : shows) {
            showOther();
        }
        show();
        EXPECT_EQ(rig.showing(), std::vector<std::string> { name });
        EXPECT_TRUE(rig.panels->recovery()->isShowing());
    }
    // A take's start: all four close, the recovery panel stays.
    rig.panels->showGuardianNotice("Hello", "mic.slash");
    rig.panels->dismissTransientBalloons();
    EXPECT_TRUE(rig.showing().empty());
    EXPECT_TRUE(rig.panels->recovery()->isShowing());
}

TEST(CompanionPanels, AGuardianNoticePerksTheGhostUpAndLogsWhereItWent)
{
    PanelsRig rig;
    Support::Log::Capture log;
    ASSERT_TRUE(rig.ghost.show());
    rig.panels->ghostShown();
    rig.panels->showDeafMicBalloon();
    EXPECT_EQ(rig.perkUps(), 1);
    rig.panels->showGuardianNotice("Zib can't hear — check the microphone in Sound Settings.", "mic.slash");
    EXPECT_TRUE(log.contains("Corvelle mic-notice path=shown"));
    EXPECT_TRUE(log.contains("Corvelle notice: Zib can't hear — check the microphone in Sound Settings."));
    EXPECT_EQ(rig.perkUps(), 2);
    EXPECT_EQ(rig.showing(), std::vector<std::string> { "guardian" });
    const auto& host = rig.hostOf(rig.panels->guardian()->balloon());
    EXPECT_EQ(host.property("symbol").toString(), "mic.slash");
    // Placed beside the ghost's panel.
    const auto frame = *rig.ghost.controller->panelFrame();
    EXPECT_EQ(host.frame()->minY(), std::min(frame.maxY() + 6, 994.0 - host.fittingSize.height - 4));

    // Two in a row: the second replaces the first and its 8 s start again.
    rig.ghost.timers->advance(6);
    rig.panels->showGuardianNotice("Second", "keyboard");
    rig.ghost.timers->advance(6);
    EXPECT_TRUE(rig.panels->guardian()->isShowing());
    rig.ghost.timers->advance(2.1);
    EXPECT_FALSE(rig.panels->guardian()->isShowing());
}

TEST(CompanionPanels, NoticesRaisedBeforeTheGhostIsOnScreenShowOnceItIsOneAfterAnother)
{
    PanelsRig rig;
    Support::Log::Capture log;
    int taps = 0;
    rig.panels->showGuardianNotice("Zib can't open its library, so takes aren't being kept.", "externaldrive");
    rig.panels->showGuardianNotice("Zib has a saved take that still needs its words — click to try again.",
        "exclamationmark.icloud", [&] { ++taps; });
    EXPECT_FALSE(rig.panels->guardian()->isShowing());
    EXPECT_EQ(log.count("Corvelle mic-notice path=held"), 2U);
    EXPECT_EQ(log.count("Corvelle notice: "), 2U);
    EXPECT_EQ(rig.perkUps(), 0);

    ASSERT_TRUE(rig.ghost.show());
    rig.panels->ghostShown();
    ASSERT_TRUE(rig.panels->guardian()->isShowing());
    EXPECT_EQ(rig.hostOf(rig.panels->guardian()->balloon()).property("text").toString(),
        "Zib can't open its library, so takes aren't being kept.");
    EXPECT_EQ(rig.perkUps(), 1);
    // The second once the first had its 8 s, with its own action.
    rig.ghost.timers->advance(7.9);
    EXPECT_EQ(rig.perkUps(), 1);
    rig.ghost.timers->advance(0.2);
    ASSERT_TRUE(rig.panels->guardian()->isShowing());
    const auto& host = rig.hostOf(rig.panels->guardian()->balloon());
    EXPECT_EQ(host.property("text").toString(),
        "Zib has a saved take that still needs its words — click to try again.");
    const_cast<FakePanelHost&>(host).trigger("onTap");
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(log.count("Corvelle mic-notice path=shown"), 2U);
    // Each is said once: the ghost showing again repeats nothing.
    rig.panels->ghostShown();
    rig.ghost.timers->advance(20);
    EXPECT_EQ(log.count("Corvelle mic-notice path=shown"), 2U);

    // Once the ghost was there, a notice while it is hidden is dropped.
    rig.ghost.controller->hide();
    rig.panels->showGuardianNotice("Later", "mic.slash");
    EXPECT_EQ(log.count("Corvelle mic-notice path=no-anchor"), 1U);
    ASSERT_TRUE(rig.ghost.show());
    rig.panels->ghostShown();
    EXPECT_FALSE(rig.panels->guardian()->isShowing());
}

TEST(CompanionPanels, TheRecoveryPanelSaysWhyItHoldsTheText)
{
    PanelsRig rig;
    ASSERT_TRUE(rig.ghost.show());
    const struct {
        std::optional<std::string> header;
        std::string shown;
    } cases[] = {
        { std::nullopt, "Couldn't paste it here." },
        { "Here's your saved take.", "Here's your saved take." },
    };
    for (const auto& c : cases) {
        if (c.header) {
            rig.panels->showRecovery("the words", *c.header);
        } else {
            rig.panels->showRecovery("the words");
        }
        const auto model = rig.panels->recovery()->model();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->header().toStdString(), c.shown);
        EXPECT_EQ(model->plainText(), "the words");
    }
}

// The notice that says why a panel is up goes when the user is done with the panel: after its
// copy, or at its cross. A later notice that took the chip meanwhile stays.
TEST(CompanionPanels, TheNoticeShownWithARecoveryPanelClosesWithIt)
{
    const std::string pill = "Zib typed it on one line — the line breaks are in the panel.";
    const struct {
        const char* name;
        std::function<void(PanelsRig&)> finish;
        bool laterNotice;
        bool guardianLeft;
    } cases[] = {
        { "copied",
            [](PanelsRig& rig) {
                rig.panels->recovery()->model()->copy();
                rig.ghost.timers->advance(CorvelleUI::DictationRecoveryViewModel::closeDelaySeconds);
            },
            false, false },
        { "closed at its cross", [](PanelsRig& rig) { rig.panels->recovery()->model()->close(); }, false, false },
        { "a later notice took the chip", [](PanelsRig& rig) { rig.panels->recovery()->model()->close(); }, true,
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelsRig rig;
        ASSERT_TRUE(rig.ghost.show());
        rig.panels->showRecovery(
            "one\ntwo", CorvelleUI::DictationRecoveryViewModel::oneLineHeader, CompanionPanels::Pill { pill, "doc" });
        ASSERT_TRUE(rig.panels->recovery()->isShowing());
        ASSERT_TRUE(rig.panels->guardian()->isShowing());
        EXPECT_EQ(rig.hostOf(rig.panels->guardian()->balloon()).property("text").toString().toStdString(), pill);
        if (c.laterNotice) {
            rig.panels->showGuardianNotice("Zib can't reach the speech service", "exclamationmark.icloud");
        }
        c.finish(rig);
        EXPECT_FALSE(rig.panels->recovery()->isShowing());
        EXPECT_EQ(rig.panels->guardian()->isShowing(), c.guardianLeft);
    }
}

TEST(CompanionPanels, TheEmptyTakeAndDeafBalloonsNeedTheGhostButTheRecoveryPanelDoesNot)
{
    PanelsRig rig;
    rig.panels->showDeafMicBalloon();
    rig.panels->showEmptyTakeBalloon();
    EXPECT_TRUE(rig.showing().empty());
    rig.panels->showRecovery("words that must not be lost");
    ASSERT_TRUE(rig.panels->recovery()->isShowing());
    EXPECT_TRUE(rig.copied.empty());
    rig.panels->recovery()->model()->copy();
    EXPECT_EQ(rig.copied, std::vector<std::string> { "words that must not be lost" });
}

// A notice beside the ghost while the recovery panel is open there goes above the panel and
// covers none of it; with the panel closed it sits in its usual place.
TEST(CompanionPanels, ANoticeIsPlacedClearOfTheOpenRecoveryPanel)
{
    const auto overlap = [](const CharacterKit::Rect& a, const CharacterKit::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };
    PanelsRig rig;
    ASSERT_TRUE(rig.ghost.show());
    rig.panels->showGuardianNotice("Alone", "mic.slash");
    ASSERT_TRUE(rig.panels->guardian()->isShowing());
    const auto alone = rig.hostOf(rig.panels->guardian()->balloon()).frame();
    ASSERT_TRUE(alone);
    rig.panels->guardian()->dismiss();

    rig.panels->showRecovery("words that must not be lost");
    const auto recovery = rig.hostOf(rig.panels->recovery()->balloon()).frame();
    ASSERT_TRUE(recovery);
    ASSERT_TRUE(overlap(*recovery, *alone)) << "the usual place would cover the panel";
    rig.panels->showGuardianNotice("Beside the panel", "mic.slash");
    ASSERT_TRUE(rig.panels->recovery()->isShowing());
    const auto notice = rig.hostOf(rig.panels->guardian()->balloon()).frame();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(overlap(*notice, *recovery));
    EXPECT_DOUBLE_EQ(notice->minY(), recovery->maxY() + 6);
    EXPECT_DOUBLE_EQ(notice->minX(), alone->minX());
}

// When the ghost moves (dragged, re-docked), the open panels are placed beside its new frame;
// closed ones are left alone.
TEST(CompanionPanels, OpenPanelsFollowTheGhostWhenItMoves)
{
    PanelsRig rig;
    ASSERT_TRUE(rig.ghost.show());
    rig.panels->showGuardianNotice("Follow me", "mic.slash");
    const auto& host = rig.hostOf(rig.panels->guardian()->balloon());
    const auto before = host.frame();
    ASSERT_TRUE(before);
    const auto ghost = *rig.ghost.controller->panelFrame();

    const CharacterKit::Rect moved(ghost.minX() - 400, ghost.minY() - 150, ghost.width(), ghost.height());
    rig.ghost.controller->movePanel(moved, false);
    const auto after = host.frame();
    ASSERT_TRUE(after);
    const auto expected = CorvelleUI::BalloonPlacement::beside({ before->width(), before->height() },
        { moved, rig.ghost.controller->isDockedRight() }, rig.ghost.screens->screens(), rig.ghost.screens->mainScreen());
    EXPECT_DOUBLE_EQ(after->minX(), expected.x);
    EXPECT_DOUBLE_EQ(after->minY(), expected.y);
    EXPECT_DOUBLE_EQ(after->minY(), moved.maxY() + 6);
    EXPECT_NE(after->minY(), before->minY());

    rig.panels->guardian()->dismiss();
    rig.ghost.controller->movePanel(ghost, false);
    EXPECT_FALSE(host.frame()) << "a closed panel stays closed";
}

TEST(CompanionPanels, TheSessionExpiredBalloonShowsAtMostOnceAnHour)
{
    PanelsRig rig;
    ASSERT_TRUE(rig.ghost.show());
    int opened = 0;
    rig.panels->offerSessionExpired(1000, [&] { ++opened; });
    EXPECT_TRUE(rig.panels->sessionExpired()->isShowing());
    rig.panels->sessionExpired()->dismiss();
    rig.panels->offerSessionExpired(1000 + 3599, [&] { ++opened; });
    EXPECT_FALSE(rig.panels->sessionExpired()->isShowing());
    rig.panels->offerSessionExpired(1000 + 3600, [&] { ++opened; });
    ASSERT_TRUE(rig.panels->sessionExpired()->isShowing());
    const_cast<FakePanelHost&>(rig.hostOf(rig.panels->sessionExpired()->balloon())).trigger("onOpenSettings");
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(rig.panels->sessionExpired()->isShowing());
}

TEST(CompanionPanels, TheNameIsZibUntilTheIdentityStoreGivesAnother)
{
    PanelsRig rig;
    EXPECT_EQ(rig.panels->ghostName(), "Zib");
    const auto store = std::make_shared<Store::MemoryStore>();
    store->saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Biscuit"; });
    rig.panels->adoptGhostName(store, CorvelleUI::GhostName::readStoredName(*store));
    EXPECT_EQ(rig.panels->ghostName(), "Biscuit");
    EXPECT_TRUE(rig.panels->ghostNameHolder()->isBaptized());
}

// The first Qt Quick window is paid for once the user has dictated and then paused: never in
// the idle time after launch, not while takes follow each other, and only once.
TEST(CompanionPanels, TheFirstQuickWindowIsWarmedOnlyAfterATakeAndAQuietPause)
{
    CharacterKit::Testing::GhostFixture ghost;
    int warmed = 0;
    const auto panels = CompanionPanels::create({
        .character = ghost.controller,
        .timers = ghost.timers,
        .screens = ghost.screens,
        .warmUp = [&] { ++warmed; },
    });
    const double quiet = CompanionPanels::warmUpQuietSeconds;

    // A long idle launch loads nothing.
    ghost.timers->advance(10 * quiet);
    EXPECT_EQ(warmed, 0);

    // A first take, then another before the pause is over: the pause counts from the last one.
    panels->takeStarted();
    ghost.timers->advance(2);
    panels->takeEnded();
    ghost.timers->advance(quiet / 2);
    panels->takeStarted();
    ghost.timers->advance(quiet);
    EXPECT_EQ(warmed, 0) << "warmed while the user was speaking";
    panels->takeEnded();
    ghost.timers->advance(quiet - 0.5);
    EXPECT_EQ(warmed, 0) << "warmed before the pause was over";
    ghost.timers->advance(1);
    EXPECT_EQ(warmed, 1);

    // Later takes and pauses warm nothing again.
    panels->takeStarted();
    panels->takeEnded();
    ghost.timers->advance(2 * quiet);
    panels->warmUpOnce();
    EXPECT_EQ(warmed, 1);
}
