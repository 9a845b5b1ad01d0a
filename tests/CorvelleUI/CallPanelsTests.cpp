#include <gtest/gtest.h>

#include "CorvelleUI/Panels/AskOfferChipPanel.h"
#include "CorvelleUI/Panels/CallPromptPanel.h"
#include "CorvelleUI/Panels/DictOfferPanel.h"
#include "CorvelleUI/Panels/RecordConfirmPanel.h"
#include "CorvelleUI/Panels/ShareCardPanels.h"
#include "PanelFixture.h"

using namespace CorvelleUI;

namespace {

// One controller's fake host, with the texts it was given.
struct PanelRig : CorvelleUITests::PanelScene {
    QString text(const char* property) const { return host->property(property).toString(); }
};

} // namespace

TEST(CallPromptPanel, ShowsTheNamesOfTheCallAndOfTheCompanionAsReadAtShowTime)
{
    PanelRig rig;
    auto prompt = CallPromptPanel::create(rig.services());
    std::string name = "Zib";
    prompt->ghostName = [&name] { return name; };
    prompt->show("Zoom", rig.anchor);
    name = "Boo";
    EXPECT_EQ(rig.host->view(), "CallPromptView");
    EXPECT_EQ(rig.text("kicker"), "ZIB NOTICED");
    EXPECT_EQ(rig.text("title"), "You're in a Zoom call");
    EXPECT_EQ(rig.text("subtitle"), QStringLiteral("Want a recap? Zib records both sides \u2014 no bot joins."));
    EXPECT_EQ(rig.text("dontAsk"), "Don't ask for Zoom");
    // The next prompt reads the new name.
    prompt->show("Zoom", rig.anchor);
    EXPECT_EQ(rig.text("kicker"), "BOO NOTICED");
}

TEST(CallPromptPanel, EachActionClosesThePromptThenRunsItsOwnCallbackOnce)
{
    for (const char* action : { "onRecord", "onNotNow", "onDontAsk" }) {
        SCOPED_TRACE(action);
        PanelRig rig;
        auto prompt = CallPromptPanel::create(rig.services());
        std::vector<std::string> ran;
        bool shownDuringCallback = true;
        auto record = [&](std::string name) {
            return [&, name] {
                ran.push_back(name);
                shownDuringCallback = rig.host->isShown();
            };
        };
        prompt->onRecord = record("onRecord");
        prompt->onNotNow = record("onNotNow");
        prompt->onDontAsk = record("onDontAsk");
        prompt->show("Zoom", rig.anchor);
        ASSERT_TRUE(rig.host->trigger(action));
        EXPECT_EQ(ran, std::vector<std::string> { action });
        EXPECT_FALSE(shownDuringCallback);
        EXPECT_EQ(rig.timers->pendingCount(), 0U);
        EXPECT_FALSE(rig.host->trigger(action)) << "a second click finds no prompt";
    }
}

TEST(CallPromptPanel, TimesOutAfterAMinuteAsNotNowAndAReplacementRestartsTheMinute)
{
    PanelRig rig;
    auto prompt = CallPromptPanel::create(rig.services());
    int notNow = 0;
    prompt->show("Zoom", rig.anchor);
    rig.timers->advance(50);
    prompt->onNotNow = [&] { ++notNow; }; // set after the show: the current callback runs
    prompt->show("Teams", rig.anchor);
    rig.timers->advance(59.9);
    EXPECT_TRUE(rig.host->isShown());
    EXPECT_EQ(notNow, 0);
    rig.timers->advance(0.2);
    EXPECT_FALSE(rig.host->isShown());
    EXPECT_EQ(notNow, 1);

    // Without a callback the timeout only closes.
    prompt->onNotNow = nullptr;
    prompt->show("Zoom", rig.anchor);
    rig.timers->advance(61);
    EXPECT_FALSE(rig.host->isShown());
}

TEST(CallPromptPanel, ACallbackThatShowsTheNextPromptKeepsIt)
{
    PanelRig rig;
    auto prompt = CallPromptPanel::create(rig.services());
    prompt->onNotNow = [&] { prompt->show("Teams", rig.anchor); };
    prompt->show("Zoom", rig.anchor);
    ASSERT_TRUE(rig.host->trigger("onNotNow"));
    EXPECT_TRUE(rig.host->isShown());
    EXPECT_EQ(rig.text("title"), "You're in a Teams call");
    EXPECT_EQ(rig.timers->pendingCount(), 1U);
}

TEST(RecordConfirmPanel, MovesBetweenItsThreeStates)
{
    PanelRig rig;
    auto confirm = RecordConfirmPanel::create(rig.services());
    std::vector<std::string> ran;
    std::vector<std::optional<RecordConfirmKind>> kindDuringCallback;
    confirm->onPrimary = [&] {
        ran.push_back("primary");
        kindDuringCallback.push_back(confirm->showingKind());
    };
    confirm->onSecondary = [&] {
        ran.push_back("secondary");
        kindDuringCallback.push_back(confirm->showingKind());
    };

    EXPECT_EQ(confirm->showingKind(), std::nullopt);
    confirm->show(RecordConfirmKind::stop, std::nullopt, rig.anchor);
    EXPECT_EQ(confirm->showingKind(), RecordConfirmKind::stop);
    EXPECT_EQ(rig.text("title"), "Stop recording?");
    // A start question replaces the stop question.
    confirm->show(RecordConfirmKind::start, std::string("Zoom"), rig.anchor);
    EXPECT_EQ(confirm->showingKind(), RecordConfirmKind::start);
    EXPECT_EQ(rig.text("title"), "Record Zoom call?");
    EXPECT_EQ(rig.host->showCount, 2);

    ASSERT_TRUE(rig.host->trigger("onPrimary"));
    EXPECT_EQ(confirm->showingKind(), std::nullopt);

    confirm->show(RecordConfirmKind::start, std::nullopt, rig.anchor);
    EXPECT_EQ(rig.text("title"), "Record system audio?");
    ASSERT_TRUE(rig.host->trigger("onSecondary"));

    confirm->show(RecordConfirmKind::stop, std::nullopt, rig.anchor);
    confirm->dismiss();
    EXPECT_EQ(confirm->showingKind(), std::nullopt);
    EXPECT_FALSE(rig.host->isShown());

    EXPECT_EQ(ran, (std::vector<std::string> { "primary", "secondary" }));
    EXPECT_EQ(kindDuringCallback, (std::vector<std::optional<RecordConfirmKind>> { std::nullopt, std::nullopt }));
}

TEST(RecordConfirmPanel, TimesOutAfterFifteenSecondsAsTheSecondaryChoiceWithTheKindCleared)
{
    PanelRig rig;
    auto confirm = RecordConfirmPanel::create(rig.services());
    std::optional<RecordConfirmKind> kindDuringCallback = RecordConfirmKind::stop;
    int secondary = 0;
    confirm->onSecondary = [&] {
        ++secondary;
        kindDuringCallback = confirm->showingKind();
    };
    confirm->show(RecordConfirmKind::start, std::nullopt, rig.anchor);
    rig.timers->advance(10);
    confirm->show(RecordConfirmKind::start, std::nullopt, rig.anchor);
    rig.timers->advance(14.9);
    EXPECT_EQ(secondary, 0);
    rig.timers->advance(0.2);
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(kindDuringCallback, std::nullopt);
    EXPECT_FALSE(rig.host->isShown());
}

TEST(RecordConfirmPanel, PassesAnAbsentApplicationAsAbsentAndTheGhostNameAsReadAtShowTime)
{
    PanelRig rig;
    auto confirm = RecordConfirmPanel::create(rig.services());
    confirm->ghostName = [] { return std::string("Zib"); };
    confirm->show(RecordConfirmKind::start, std::string(""), rig.anchor);
    EXPECT_EQ(rig.text("title"), "Record  call?");
    EXPECT_EQ(rig.text("body"), "Zib will capture both sides of the audio.");
    EXPECT_EQ(rig.text("primaryName"), "Start recording");
    confirm->show(RecordConfirmKind::start, std::nullopt, rig.anchor);
    EXPECT_EQ(rig.text("title"), "Record system audio?");
}

TEST(DictOfferPanel, OffersThePairAndTimesOutWithoutLearningOrRefusing)
{
    PanelRig rig;
    auto offer = DictOfferPanel::create(rig.services());
    int learned = 0;
    int refused = 0;
    offer->onLearn = [&] { ++learned; };
    offer->onNotNow = [&] { ++refused; };
    offer->show("<b>teh</b>", "the & co", rig.anchor);
    EXPECT_EQ(rig.host->view(), "DictOfferBalloonView");
    EXPECT_EQ(rig.text("header"), "ZIB NOTICED");
    EXPECT_EQ(rig.text("prompt"), QStringLiteral("You corrected <b>teh</b> \u2192 the & co. Learn it?"));
    EXPECT_EQ(rig.text("styledPrompt"),
        QStringLiteral("You corrected <i><font color=\"#b8292b40\">&lt;b&gt;teh&lt;/b&gt;</font></i> \u2192 "
                       "<b>the &amp; co</b>. Learn it?"));
    rig.timers->advance(11.9);
    EXPECT_TRUE(rig.host->isShown());
    rig.timers->advance(0.2);
    EXPECT_FALSE(rig.host->isShown());
    EXPECT_EQ(learned + refused, 0);

    offer->show("teh", "the", rig.anchor);
    ASSERT_TRUE(rig.host->trigger("onLearn"));
    offer->show("teh", "the", rig.anchor);
    ASSERT_TRUE(rig.host->trigger("onNotNow"));
    EXPECT_EQ(learned, 1);
    EXPECT_EQ(refused, 1);
}

TEST(BalloonTimeouts, EachMemberClosesAfterItsOwnDelay)
{
    struct Case {
        std::string name;
        double delay;
        // Shows the member and hands back its controller, kept for the case.
        std::function<std::shared_ptr<void>(PanelRig&)> show;
    };
    const std::vector<Case> cases = {
        { "ask-offer chip", 8,
            [](PanelRig& rig) {
                auto chip = AskOfferChipPanel::create(rig.services());
                chip->show(rig.anchor);
                return std::shared_ptr<void>(chip);
            } },
        { "notes hint", 8,
            [](PanelRig& rig) {
                auto hint = std::make_shared<NotesHintPanel>(rig.services());
                hint->show(rig.anchor);
                return std::shared_ptr<void>(hint);
            } },
        { "shared card", 10,
            [](PanelRig& rig) {
                auto card = std::make_shared<SharedUndoCardPanel>(rig.services());
                card->show("Shared \u00B7 Undo", nullptr, rig.anchor);
                return std::shared_ptr<void>(card);
            } },
        { "undo-failed pin", 6,
            [](PanelRig& rig) {
                auto pin = std::make_shared<UndoFailedPinPanel>(rig.services());
                pin->show("Couldn't undo the share.", rig.anchor);
                return std::shared_ptr<void>(pin);
            } },
        { "dictionary offer", 12,
            [](PanelRig& rig) {
                auto offer = DictOfferPanel::create(rig.services());
                offer->show("a", "b", rig.anchor);
                return std::shared_ptr<void>(offer);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig rig;
        const std::shared_ptr<void> controller = c.show(rig);
        rig.timers->advance(c.delay - 0.05);
        EXPECT_TRUE(rig.host->isShown());
        rig.timers->advance(0.1);
        EXPECT_FALSE(rig.host->isShown());
    }
}

TEST(ShareOfferCardPanel, StaysUntilAnActionAndShareRunsOnlyTheActionOfItsShow)
{
    PanelRig rig;
    ShareOfferCardPanel card(rig.services());
    std::vector<std::string> shared;
    card.show(
        "Share this call with #sales?", [&] { shared.push_back("first"); }, rig.anchor);
    EXPECT_EQ(rig.text("accessibleName"), "Share this call with #sales? Share or Not now");
    rig.timers->advance(3600);
    EXPECT_TRUE(rig.host->isShown()) << "a share offer has no timeout";
    EXPECT_EQ(rig.timers->pendingCount(), 0U);
    card.show(
        "Share this call with #ops?", [&] { shared.push_back("second"); }, rig.anchor);
    ASSERT_TRUE(rig.host->trigger("onShare"));
    EXPECT_EQ(shared, std::vector<std::string> { "second" });
    EXPECT_FALSE(rig.host->isShown());

    card.show(
        "Share?", [&] { shared.push_back("third"); }, rig.anchor);
    ASSERT_TRUE(rig.host->trigger("onNotNow"));
    EXPECT_FALSE(rig.host->isShown());
    EXPECT_EQ(shared.size(), 1U);
}

TEST(SharedUndoCardPanel, ClosesBeforeItsUndoRunsAndShowsTheLabelWithoutTheSuffix)
{
    PanelRig rig;
    SharedUndoCardPanel card(rig.services());
    bool shownDuringUndo = true;
    card.show(
        "Shared to #sales \u00B7 Undo", [&] { shownDuringUndo = rig.host->isShown(); }, rig.anchor);
    EXPECT_EQ(rig.text("shownLabel"), "Shared to #sales");
    EXPECT_EQ(rig.text("label"), QStringLiteral("Shared to #sales \u00B7 Undo"));
    ASSERT_TRUE(rig.host->trigger("onUndo"));
    EXPECT_FALSE(shownDuringUndo);
    EXPECT_EQ(rig.timers->pendingCount(), 0U);
}
