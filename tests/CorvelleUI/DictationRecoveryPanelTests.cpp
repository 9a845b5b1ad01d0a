#include "CorvelleUI/Panels/DictationRecoveryPanel.h"

#include <string>
#include <vector>

#include "PanelFixture.h"

using namespace CorvelleUI;
using CorvelleUITests::PanelFixture;

namespace {

struct DictationRecovery : PanelFixture {
    std::vector<std::string> written;
    bool pasteboardAccepts = true;
    std::shared_ptr<DictationRecoveryPanel> panel
        = DictationRecoveryPanel::create(services(), [this](const std::string& text) {
              written.push_back(text);
              return pasteboardAccepts;
          });

    std::shared_ptr<DictationRecoveryViewModel> model() const { return panel->model(); }
};

} // namespace

TEST_F(DictationRecovery, ShowsTheTextBesideTheGhostAndClosesAfterThirtySecondsUntouched)
{
    panel->show("hello there", anchor);
    ASSERT_TRUE(model());
    EXPECT_EQ(host->view(), "DictationRecoveryView");
    EXPECT_EQ(model()->plainText(), "hello there");
    EXPECT_FALSE(model()->copied());
    EXPECT_FALSE(model()->copyFailed());
    timers->advance(29.9);
    EXPECT_TRUE(panel->isShowing());
    timers->advance(0.2);
    EXPECT_FALSE(panel->isShowing());
    EXPECT_TRUE(written.empty()) << "nothing reaches the clipboard unless Copy is pressed";
}

TEST_F(DictationRecovery, ACopyWritesTheClipboardOnceAndClosesEightTenthsLater)
{
    panel->show("take one", anchor);
    const auto shown = model();
    shown->copy();
    shown->copy();
    EXPECT_EQ(written, std::vector<std::string> { "take one" });
    EXPECT_TRUE(shown->copied());
    timers->advance(0.79);
    EXPECT_TRUE(panel->isShowing());
    timers->advance(0.02);
    EXPECT_FALSE(panel->isShowing());
}

TEST_F(DictationRecovery, AFailedCopyStopsTheAutoCloseUntilALaterCopySucceeds)
{
    panel->show("take one", anchor);
    pasteboardAccepts = false;
    model()->copy();
    EXPECT_TRUE(model()->copyFailed());
    EXPECT_FALSE(model()->copied());
    timers->advance(60);
    EXPECT_TRUE(panel->isShowing());
    pasteboardAccepts = true;
    model()->copy();
    EXPECT_FALSE(model()->copyFailed());
    EXPECT_TRUE(model()->copied());
    timers->advance(0.81);
    EXPECT_FALSE(panel->isShowing());

    // The cross still closes a panel whose copy failed.
    panel->show("take two", anchor);
    pasteboardAccepts = false;
    model()->copy();
    model()->close();
    EXPECT_FALSE(panel->isShowing());
}

TEST_F(DictationRecovery, ADelayedCloseOfAnEarlierPanelNeverClosesANewerOne)
{
    panel->show("take one", anchor);
    const auto first = model();
    first->copy();
    timers->advance(0.4);
    panel->show("take two", anchor);
    // The first panel's model is still alive (as a view being let go can keep it): its close
    // belongs to its own show.
    first->close();
    timers->advance(0.5);
    EXPECT_TRUE(panel->isShowing());
    EXPECT_EQ(model()->plainText(), "take two");
    EXPECT_FALSE(model()->copied());
    // The newer panel's own 30 s, counted from its show at 0.4 s.
    timers->advance(29.4);
    EXPECT_TRUE(panel->isShowing());
    timers->advance(0.2);
    EXPECT_FALSE(panel->isShowing());
}

TEST_F(DictationRecovery, ClosingDuringTheDelayAfterACopyClosesAtOnceAndTheLateCloseDoesNothing)
{
    panel->show("take one", anchor);
    model()->copy();
    model()->close();
    EXPECT_FALSE(panel->isShowing());
    EXPECT_EQ(host->closeCount, 1);
    timers->advance(1);
    EXPECT_EQ(host->closeCount, 1);
    EXPECT_EQ(timers->pendingCount(), 0U);
}

TEST_F(DictationRecovery, WithoutAGhostItOpensCentredOnTheMainScreen)
{
    host->fittingSize = { 300, 120 };
    panel->show("words that must not be lost", std::nullopt);
    ASSERT_TRUE(panel->isShowing());
    EXPECT_EQ(*host->frame(), CharacterKit::Rect(490, 437, 300, 120));
}

TEST_F(DictationRecovery, TheTextAreaIsEighteenToOneHundredEightHigh)
{
    struct Case {
        double measured;
        double height;
    };
    for (const auto& c : std::vector<Case> { { 0, 18 }, { 14, 18 }, { 14.3, 19 }, { 15, 19 }, { 60.2, 65 },
             { 104, 108 }, { 104.5, 108 }, { 5000, 108 } }) {
        EXPECT_EQ(DictationRecoveryViewModel::textAreaHeight(c.measured), c.height) << c.measured;
    }
}
