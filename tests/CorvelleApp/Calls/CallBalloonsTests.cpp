#include "CorvelleApp/Calls/CallBalloons.h"

#include <stop_token>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CallCapture/KnownCallApps.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/Panels/CallQuickAsks.h"
#include "Store/MemoryModeStore.h"
#include "Support/Executor.h"
#include "TestSupport/HeldExecutor.h"

using CorvelleApp::CallBalloons;
using CorvelleUI::BalloonAnchor;
using CorvelleUI::FakePanelHost;
using CorvelleUI::RecordConfirmKind;
using CorvelleUI::TransientBalloon;

namespace {

struct CallBalloonsFixture : ::testing::Test {
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { CharacterKit::Rect(0, 0, 1280, 1024), CharacterKit::Rect(0, 0, 1280, 994) } };
        return s;
    }();
    // In the order the balloons make them: prompt, confirmation, chip, hint, offer, shared, pin.
    std::vector<std::shared_ptr<FakePanelHost>> hosts;
    std::optional<BalloonAnchor> anchor = BalloonAnchor { CharacterKit::Rect(1100, 100, 150, 200), true };
    CorvelleUI::TransientBalloons transient;
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    // Where the balloons write their flags.
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>();
    std::shared_ptr<CallBalloons> balloons = make();
    CallCapture::KnownCallApp zoom { "us.zoom.xos", "Zoom" };

    std::shared_ptr<CallBalloons> make()
    {
        return CallBalloons::create({
            .panelServices =
                [this] {
                    hosts.push_back(std::make_shared<FakePanelHost>());
                    return CorvelleUI::BalloonPanel::Services { hosts.back(), timers, screens };
                },
            .anchor = [this] { return anchor; },
            .transient = &transient,
            .flags = flags,
            .ghostName = [] { return std::string("Zib"); },
            .executor = executor,
        });
    }
    FakePanelHost& prompt() { return *hosts[0]; }
    FakePanelHost& confirm() { return *hosts[1]; }
    FakePanelHost& chip() { return *hosts[2]; }
    FakePanelHost& hint() { return *hosts[3]; }
    FakePanelHost& offer() { return *hosts[4]; }
    FakePanelHost& shared() { return *hosts[5]; }
    FakePanelHost& pin() { return *hosts[6]; }
};

} // namespace

TEST_F(CallBalloonsFixture, ANoticedCallOffersToRecordAndDontAskMutesTheRadarForThatApplication)
{
    int recorded = 0;
    balloons->callNoticed(zoom, [&] { ++recorded; });
    ASSERT_TRUE(prompt().isShown());
    EXPECT_EQ(prompt().property("title").toString(), "You're in a Zoom call");
    ASSERT_TRUE(prompt().trigger("onRecord"));
    EXPECT_EQ(recorded, 1);

    balloons->callNoticed(zoom, [&] { ++recorded; });
    ASSERT_TRUE(prompt().trigger("onDontAsk"));
    EXPECT_TRUE(flags->isFlagSet("radar.mute.us.zoom.xos"));
    EXPECT_EQ(recorded, 1);

    // Left alone, the prompt closes after a minute and nothing follows.
    balloons->callNoticed(zoom, [&] { ++recorded; });
    timers->advance(61);
    EXPECT_FALSE(prompt().isShown());
    EXPECT_EQ(recorded, 1);
}

namespace {

using TestSupport::HeldExecutor;

} // namespace

// Don't ask and the notes hint write their flags through the executor (the store blocks), never
// on the UI thread: the balloon's part is done before the write runs.
TEST_F(CallBalloonsFixture, DontAskAndTheNotesHintWriteTheirFlagsOffTheUIThread)
{
    const auto held = std::make_shared<HeldExecutor>();
    executor = held;
    hosts.clear();
    balloons = make();
    balloons->callNoticed(zoom, [] {});
    ASSERT_TRUE(prompt().trigger("onDontAsk"));
    balloons->recordingStarted();
    EXPECT_TRUE(hint().isShown());
    EXPECT_FALSE(flags->isFlagSet("radar.mute.us.zoom.xos"));
    EXPECT_FALSE(flags->isFlagSet(CallBalloons::notesHintShownKey));
    EXPECT_EQ(held->held.size(), 2u);
    held->runAll();
    EXPECT_TRUE(flags->isFlagSet("radar.mute.us.zoom.xos"));
    EXPECT_TRUE(flags->isFlagSet(CallBalloons::notesHintShownKey));
}

TEST_F(CallBalloonsFixture, ShowsNothingWithoutTheGhostsFrame)
{
    anchor.reset();
    balloons->callNoticed(zoom, [] {});
    balloons->recordAction(
        false, "Zoom", [] {}, [] {});
    balloons->recordingStarted();
    balloons->openQuestionPublished(true, 4, {});
    balloons->offerShare("Share?", [] {});
    for (const auto& host : hosts) {
        EXPECT_EQ(host->showCount, 0);
    }
    EXPECT_FALSE(flags->isFlagSet(CallBalloons::notesHintShownKey)) << "the hint is still owed";
    EXPECT_EQ(balloons->askOfferPolicy().consumedToken, 4) << "the question is spent all the same";
}

TEST_F(CallBalloonsFixture, TheRecordActionAsksThenASecondPressConfirms)
{
    struct Step {
        std::string name;
        bool recording;
        std::optional<std::string> radarApp;
        std::optional<RecordConfirmKind> kindAfter;
        std::vector<std::string> ranAfter;
        QString titleAfter;
    };
    const std::vector<Step> steps = {
        { "asks to start for the application the radar sees", false, "Zoom", RecordConfirmKind::start, {},
            "Record Zoom call?" },
        { "a second press starts", false, "Zoom", std::nullopt, { "start" }, "" },
        { "asks to stop while recording", true, "Zoom", RecordConfirmKind::stop, { "start" }, "Stop recording?" },
        { "a second press stops", true, "Zoom", std::nullopt, { "start", "stop" }, "" },
        { "without a call application it asks about the system audio", false, std::nullopt, RecordConfirmKind::start,
            { "start", "stop" }, "Record system audio?" },
    };
    std::vector<std::string> ran;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        balloons->recordAction(
            step.recording, step.radarApp, [&] { ran.push_back("start"); }, [&] { ran.push_back("stop"); });
        EXPECT_EQ(balloons->recordConfirm()->showingKind(), step.kindAfter);
        EXPECT_EQ(ran, step.ranAfter);
        EXPECT_EQ(confirm().isShown(), step.kindAfter.has_value());
        if (step.kindAfter) {
            EXPECT_EQ(confirm().property("title").toString(), step.titleAfter);
        }
    }
    // Its primary button does what the balloon asks; its timeout declines (nothing runs).
    ASSERT_TRUE(confirm().trigger("onPrimary"));
    EXPECT_EQ(ran.back(), "start");
    balloons->recordAction(
        false, std::nullopt, [&] { ran.push_back("start"); }, nullptr);
    timers->advance(15.1);
    EXPECT_EQ(balloons->recordConfirm()->showingKind(), std::nullopt);
    EXPECT_EQ(ran.size(), 3U);
}

TEST_F(CallBalloonsFixture, ShowingOneOfTheCallBalloonsClosesTheOtherTransientOnes)
{
    balloons->callNoticed(zoom, [] {});
    balloons->recordAction(
        false, "Zoom", [] {}, [] {});
    EXPECT_FALSE(prompt().isShown());
    EXPECT_TRUE(confirm().isShown());
    balloons->openQuestionPublished(true, 1, {});
    EXPECT_FALSE(confirm().isShown());
    EXPECT_EQ(balloons->recordConfirm()->showingKind(), std::nullopt);
    EXPECT_TRUE(chip().isShown());
    // The application's rule closes the chip as one of the eight.
    transient.dismiss();
    EXPECT_FALSE(chip().isShown());
}

TEST_F(CallBalloonsFixture, TheNotesHintShowsAtTheFirstCallRecordingOfTheInstallationOnly)
{
    balloons->callNoticed(zoom, [] {});
    balloons->recordingStarted();
    EXPECT_FALSE(prompt().isShown());
    EXPECT_TRUE(hint().isShown());
    EXPECT_TRUE(flags->isFlagSet(CallBalloons::notesHintShownKey));
    balloons->recordingStopped();
    EXPECT_FALSE(hint().isShown());

    balloons->recordingStarted();
    EXPECT_EQ(hint().showCount, 1);
    // A restart reads the same store.
    hosts.clear();
    auto again = make();
    again->recordingStarted();
    EXPECT_EQ(hosts[3]->showCount, 0);
}

TEST_F(CallBalloonsFixture, RecordingStopClosesTheConfirmationAndTheChip)
{
    balloons->openQuestionPublished(true, 1, {});
    ASSERT_TRUE(chip().isShown());
    balloons->recordingStopped();
    EXPECT_FALSE(chip().isShown());
    balloons->recordAction(
        true, std::nullopt, [] {}, [] {});
    balloons->recordingStopped();
    EXPECT_FALSE(confirm().isShown());
}

TEST_F(CallBalloonsFixture, OffersEachOpenQuestionOnceAndNeverOverAnExpandedOverlay)
{
    std::vector<std::string> sequence;
    CallBalloons::AskTarget target {
        .openAskTab = [&] { sequence.push_back(chip().isShown() ? "tab with chip" : "tab"); },
        .send = [&](const std::string& prompt) { sequence.push_back(prompt); },
    };
    balloons->openQuestionPublished(true, 0, target);
    EXPECT_EQ(chip().showCount, 0) << "token 0";
    balloons->openQuestionPublished(true, 3, target);
    EXPECT_EQ(chip().showCount, 1);
    balloons->openQuestionPublished(true, 3, target);
    EXPECT_EQ(chip().showCount, 1) << "a repeated token";

    ASSERT_TRUE(chip().trigger("onTap"));
    EXPECT_EQ(sequence, (std::vector<std::string> { "tab", CorvelleUI::CallQuickAsks::answer().prompt }));

    target.overlayExpanded = true;
    balloons->openQuestionPublished(true, 4, target);
    EXPECT_EQ(chip().showCount, 1) << "an expanded overlay";
    target.overlayExpanded = false;
    balloons->openQuestionPublished(true, 4, target);
    EXPECT_EQ(chip().showCount, 1) << "spent while the overlay was expanded";

    // Without a live-call panel the tap only sends the question; left alone the chip closes.
    balloons->openQuestionPublished(true, 5, { .send = target.send });
    timers->advance(8.1);
    EXPECT_FALSE(chip().isShown());
    balloons->openQuestionPublished(true, 6, { .send = target.send });
    sequence.clear();
    ASSERT_TRUE(chip().trigger("onTap"));
    EXPECT_EQ(sequence, std::vector<std::string> { CorvelleUI::CallQuickAsks::answer().prompt });
}

TEST_F(CallBalloonsFixture, TheShareOfferTheSharedCardAndTheUndoFailedPinFollowEachOther)
{
    int sharedCount = 0;
    balloons->offerShare("Share this call with #sales?", [&] { ++sharedCount; });
    ASSERT_TRUE(offer().isShown());
    // Shared while the offer is up: only the shared card remains.
    bool undone = false;
    balloons->shared("Shared to #sales \u00B7 Undo", [&] {
        undone = true;
        EXPECT_FALSE(shared().isShown()) << "the card closes before its undo runs";
        balloons->undoFailed();
    });
    EXPECT_FALSE(offer().isShown());
    EXPECT_TRUE(shared().isShown());
    ASSERT_TRUE(shared().trigger("onUndo"));
    EXPECT_TRUE(undone);
    ASSERT_TRUE(pin().isShown());
    EXPECT_EQ(pin().property("text").toString(), "Couldn't undo the share.");
    timers->advance(5.9);
    EXPECT_TRUE(pin().isShown());
    timers->advance(0.2);
    EXPECT_FALSE(pin().isShown());

    // A new offer closes a shared card; a call recording's start closes it too.
    balloons->shared("Shared \u00B7 Undo", [] {});
    balloons->offerShare("Share?", [&] { ++sharedCount; });
    EXPECT_FALSE(shared().isShown());
    ASSERT_TRUE(offer().trigger("onShare"));
    EXPECT_EQ(sharedCount, 1);
    balloons->shared("Shared \u00B7 Undo", [] {});
    balloons->recordingStarted();
    EXPECT_FALSE(shared().isShown());
    EXPECT_EQ(sharedCount, 1);
    // The last call's offer goes with the next call's start, unanswered.
    balloons->offerShare("Share?", [&] { ++sharedCount; });
    ASSERT_TRUE(offer().isShown());
    balloons->recordingStarted();
    EXPECT_FALSE(offer().isShown());
    EXPECT_EQ(sharedCount, 1);
}

TEST_F(CallBalloonsFixture, ANewCallsFirstQuestionIsOfferedThoughTheLastCallHadOneWithTheSameToken)
{
    balloons->recordingStarted();
    balloons->openQuestionPublished(true, 1, {});
    ASSERT_EQ(chip().showCount, 1);
    balloons->recordingStopped();
    // The next call's insights number their questions from 1 again.
    balloons->recordingStarted();
    EXPECT_EQ(balloons->askOfferPolicy().consumedToken, 0);
    balloons->openQuestionPublished(true, 1, {});
    EXPECT_EQ(chip().showCount, 2);
}
