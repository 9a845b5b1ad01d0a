#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/Calls/LiveCallPanelState.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"

namespace {

using CorvelleUI::LensChoice;
using CorvelleUI::LiveCallPanelState;
using EnhanceState = LiveCallPanelState::EnhanceState;

// A panel's state over a selection, a hand-driven clock for its timers, and an Enhance whose
// reply the test gives when it likes.
struct PanelStateFixture {
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection
        = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::vector<QString> sentForEnhance;
    std::vector<QString> notesChanges;
    std::function<void(std::optional<QString>)> pendingReply;
    int noteNowCalls = 0;
    std::vector<std::optional<std::string>> picked;
    std::vector<LensChoice> lenses;
    std::unique_ptr<LiveCallPanelState> state;

    explicit PanelStateFixture(QString notes = {})
    {
        LiveCallPanelState::Services services;
        services.notesChanged = [this](const QString& text) { notesChanges.push_back(text); };
        services.enhance = [this](const QString& text, std::function<void(std::optional<QString>)> done) {
            sentForEnhance.push_back(text);
            pendingReply = std::move(done);
        };
        services.noteNow = [this] { ++noteNowCalls; };
        services.lenses = [this] { return lenses; };
        services.lensPicked = [this](std::optional<std::string> id) { picked.push_back(std::move(id)); };
        services.timers = timers;
        state = std::make_unique<LiveCallPanelState>(selection, std::move(notes), std::move(services));
    }
    void reply(std::optional<QString> text)
    {
        auto done = std::move(pendingReply);
        pendingReply = nullptr;
        done(std::move(text));
    }
};

TEST(LiveCallPanelState, NoteThisMomentQuietsTheButtonForTenRecordedSeconds)
{
    PanelStateFixture panel;
    EXPECT_FALSE(panel.state->noteNowRecent());
    panel.selection->setRecordingSeconds(125);
    panel.state->noteNow();
    EXPECT_EQ(panel.noteNowCalls, 1);
    EXPECT_TRUE(panel.state->noteNowRecent());
    // Paused, the clock stands still and the button stays quiet however long the pause.
    panel.selection->setPaused(true);
    panel.state->noteNow();
    EXPECT_EQ(panel.noteNowCalls, 1);
    EXPECT_TRUE(panel.state->noteNowRecent());
    panel.selection->setPaused(false);
    struct Tick {
        long long seconds;
        bool recent;
    };
    for (const Tick& tick :
        std::vector<Tick> { { 126, true }, { 134, true }, { 135, false }, { 200, false }, { 120, true } }) {
        panel.selection->setRecordingSeconds(tick.seconds);
        EXPECT_EQ(panel.state->noteNowRecent(), tick.recent) << tick.seconds;
    }
    EXPECT_TRUE(LiveCallPanelState::recentlyFired(125, 124));
    EXPECT_FALSE(LiveCallPanelState::recentlyFired(std::nullopt, 0));
}

TEST(LiveCallPanelState, EnhanceSendsTheNotesUntrimmedAndReplacesThemWithTheReplyAsGiven)
{
    PanelStateFixture panel;
    // Blank notes (a space shows no placeholder but is still blank here) do nothing.
    for (const QString& blank : { QString(), QStringLiteral(" "), QStringLiteral("\n\t ") }) {
        panel.state->setNotesText(blank);
        panel.state->enhance();
        EXPECT_EQ(panel.state->enhanceState(), EnhanceState::idle);
    }
    EXPECT_TRUE(panel.sentForEnhance.empty());

    panel.state->setNotesText(QStringLiteral("  budget is tight\n"));
    panel.notesChanges.clear();
    panel.state->enhance();
    EXPECT_EQ(panel.state->enhanceState(), EnhanceState::running);
    EXPECT_EQ(panel.state->enhanceTitle(), QStringLiteral("Enhancing…"));
    ASSERT_EQ(panel.sentForEnhance, std::vector<QString> { QStringLiteral("  budget is tight\n") });
    // A second press while the first runs sends nothing.
    panel.state->enhance();
    EXPECT_EQ(panel.sentForEnhance.size(), 1U);
    panel.reply(QStringLiteral("  - Budget is tight  "));
    EXPECT_EQ(panel.state->notesText(), QStringLiteral("  - Budget is tight  "));
    EXPECT_EQ(panel.notesChanges, std::vector<QString> { QStringLiteral("  - Budget is tight  ") });
    EXPECT_EQ(panel.state->enhanceState(), EnhanceState::idle);
    EXPECT_EQ(panel.state->enhanceTitle(), QStringLiteral("Enhance"));
}

TEST(LiveCallPanelState, ABlankOrMissingReplyFailsForTwoAndAHalfSecondsAndKeepsTheNotes)
{
    for (const std::optional<QString>& reply :
        { std::optional<QString>(), std::optional(QStringLiteral(" \n ")), std::optional(QString()) }) {
        PanelStateFixture panel(QStringLiteral("my notes"));
        panel.state->enhance();
        panel.reply(reply);
        EXPECT_EQ(panel.state->enhanceState(), EnhanceState::failed);
        EXPECT_EQ(panel.state->enhanceTitle(), QStringLiteral("Couldn't enhance"));
        EXPECT_EQ(panel.state->notesText(), QStringLiteral("my notes"));
        panel.timers->advance(2.4);
        EXPECT_EQ(panel.state->enhanceState(), EnhanceState::failed);
        panel.timers->advance(0.1);
        EXPECT_EQ(panel.state->enhanceState(), EnhanceState::idle);
        EXPECT_TRUE(panel.notesChanges.empty());
    }
}

TEST(LiveCallPanelState, TextTypedWhileEnhanceRunsIsKeptAndTheReplyDropped)
{
    PanelStateFixture panel(QStringLiteral("first thoughts"));
    panel.state->enhance();
    panel.state->setNotesText(QStringLiteral("first thoughts, and more"));
    panel.reply(QStringLiteral("Polished first thoughts"));
    EXPECT_EQ(panel.state->notesText(), QStringLiteral("first thoughts, and more"));
    EXPECT_EQ(panel.state->enhanceState(), EnhanceState::idle);
    EXPECT_EQ(panel.notesChanges, std::vector<QString> { QStringLiteral("first thoughts, and more") });
}

TEST(LiveCallPanelState, AReplyAfterThePanelIsGoneTouchesNothing)
{
    PanelStateFixture panel(QStringLiteral("notes"));
    panel.state->enhance();
    panel.state.reset();
    panel.reply(QStringLiteral("late"));
    EXPECT_TRUE(panel.notesChanges.empty());
}

TEST(LiveCallPanelState, LensTitleIsTheNamesFirstWordCutAtNineCharacters)
{
    const std::vector<LensChoice> lenses { { "l1", "Client discovery" }, { "l2", "Onboarding review" },
        { "l3", "Sales call" }, { "l4", "   " }, { "l5", "Überprüfung" }, { "l6", "<b>Bold</b> &amp;" },
        { "l7", "Ninechars" } };
    struct Case {
        std::optional<std::string> id;
        std::string title;
    };
    const std::vector<Case> cases {
        { std::nullopt, "Lens" },
        { "l1", "Client" },
        { "l2", "Onboardi…" },
        { "l3", "Sales" },
        // A name without a word is shown whole.
        { "l4", "   " },
        // Counted in characters, not bytes.
        { "l5", "Überprüf…" },
        // Markup is text: cut like any other word.
        { "l6", "<b>Bold<…" },
        { "l7", "Ninechars" },
        // A lens deleted during the call.
        { "gone", "Lens" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveCallPanelState::lensTitle(c.id, lenses), c.title) << c.id.value_or("none");
    }
}

TEST(LiveCallPanelState, PickingALensWritesTheSelectionAndChecksItsItem)
{
    PanelStateFixture panel;
    panel.lenses = { { "l3", "Sales call" } };
    EXPECT_EQ(panel.state->property("lensTitle").toString(), QStringLiteral("Lens"));
    EXPECT_FALSE(panel.state->lensSet());
    QVariantList items = panel.state->property("lensItems").toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toMap()["name"].toString(), QStringLiteral("Standard"));
    EXPECT_TRUE(items[0].toMap()["checked"].toBool());

    panel.state->pickLens(QStringLiteral("l3"));
    EXPECT_EQ(panel.selection->lensID(), std::optional<std::string>("l3"));
    EXPECT_EQ(panel.picked, (std::vector<std::optional<std::string>> { "l3" }));
    EXPECT_EQ(panel.state->property("lensTitle").toString(), QStringLiteral("Sales"));
    items = panel.state->property("lensItems").toList();
    EXPECT_FALSE(items[0].toMap()["checked"].toBool());
    EXPECT_TRUE(items[1].toMap()["checked"].toBool());

    panel.state->pickLens(QString());
    EXPECT_EQ(panel.selection->lensID(), std::nullopt);
    EXPECT_EQ(panel.picked.back(), std::nullopt);
}

TEST(LiveAgendaCoverage, IsComputedOncePerFinalStateOfTheTranscriptAndAgenda)
{
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    CorvelleUI::LiveTranscriptListModel model(transcript);
    transcript->appendFinal(
        { { " Let us look at the budget review first", true, 0, 500 } }, CallPipeline::CallSpeaker::you);
    const std::vector<std::string> agenda { "Budget review", "Hiring plan" };
    const auto before = CorvelleUI::LiveAgendaCoverage::computations();
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::coverage(model, agenda), (std::vector<bool> { true, false }));
    // Interim text and redraws read the cache.
    transcript->setInterim(" hiring plan", CallPipeline::CallSpeaker::them);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::coverage(model, agenda), (std::vector<bool> { true, false }));
    }
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::computations(), before + 1);
    // A new final line computes again.
    transcript->appendFinal({ { " The hiring plan is next.", true, 9000, 9500 } }, CallPipeline::CallSpeaker::them);
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::coverage(model, agenda), (std::vector<bool> { true, true }));
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::computations(), before + 2);
    // Another agenda is another key; an empty agenda is cached too.
    EXPECT_TRUE(CorvelleUI::LiveAgendaCoverage::coverage(model, {}).empty());
    EXPECT_TRUE(CorvelleUI::LiveAgendaCoverage::coverage(model, {}).empty());
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::computations(), before + 3);

    // A new call's transcript in a new model never reads the old call's answer, whatever
    // address it was given.
    auto next = std::make_shared<CallPipeline::LiveTranscript>();
    CorvelleUI::LiveTranscriptListModel nextModel(next);
    next->appendFinal({ { " Let us look at the weather", true, 0, 500 } }, CallPipeline::CallSpeaker::you);
    EXPECT_EQ(CorvelleUI::LiveAgendaCoverage::coverage(nextModel, agenda), (std::vector<bool> { false, false }));
}

} // namespace
