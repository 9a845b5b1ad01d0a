#include "CorvelleUI/Panels/CallNotepadPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "PanelFixture.h"

using CharacterKit::Rect;
using CorvelleUI::CallNotepadPanel;

namespace {

struct CallNotepadFixture : CorvelleUITests::PanelFixture {
    std::shared_ptr<CallNotepadPanel> notes = CallNotepadPanel::create({ host, timers, screens });
    std::vector<std::string> saves;
    int closesDuringRecording = 0;

    void SetUp() override
    {
        notes->onSave = [this](const std::string& text) { saves.push_back(text); };
        notes->onCloseDuringRecording = [this] { ++closesDuringRecording; };
    }
    void type(const std::string& text)
    {
        auto* model = dynamic_cast<CorvelleUI::NotepadNoteModel*>(host->current->content.model.get());
        ASSERT_NE(model, nullptr);
        model->setText(QString::fromStdString(text));
    }
};

} // namespace

TEST(CallNotepadPanelFrame, OpensOnTheSideOfTheAnchorWithRoomClampedToItsScreen)
{
    CharacterKit::FakeScreens screens;
    // 1440 wide, the visible frame below a 25 px bar at the top.
    screens.list = { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } };
    struct Case {
        const char* what;
        std::optional<Rect> anchor;
        double x;
        double y;
    };
    const std::vector<Case> cases {
        { "in the right half: to its left", Rect(1200, 400, 100, 100), 1200 - 300 - 12, 350 },
        { "100 from the left edge: to its right", Rect(100, 400, 100, 100), 212, 350 },
        { "near the top: 8 below the visible top", Rect(100, 850, 100, 40), 212, 875 - 208 },
        { "near the bottom: 8 above the bottom", Rect(100, 0, 100, 20), 212, 8 },
        { "at the right edge: clamped inside", Rect(1300, 400, 200, 100), 1300 - 312, 350 },
        { "without an anchor: centred on the full frame", std::nullopt, 720 - 150, 450 - 100 },
    };
    for (const Case& c : cases) {
        const Rect frame = CallNotepadPanel::frame(c.anchor, &screens);
        EXPECT_EQ(frame.origin.x, c.x) << c.what;
        EXPECT_EQ(frame.origin.y, c.y) << c.what;
        EXPECT_EQ(frame.size.width, 300);
        EXPECT_EQ(frame.size.height, 200);
    }
    // A screen narrower than the panel: the upper bound wins.
    screens.list = { { Rect(0, 0, 250, 900), Rect(0, 0, 250, 900) } };
    EXPECT_EQ(CallNotepadPanel::frame(Rect(10, 400, 20, 20), &screens).origin.x, 250 - 300 - 8);
    // An anchor off every screen uses the main one; with no screen at all, its right side unclamped.
    screens.list = { { Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875) } };
    EXPECT_EQ(CallNotepadPanel::frame(Rect(3000, 400, 100, 100), &screens).origin.x, 1440 - 308);
    screens.list.clear();
    const Rect loose = CallNotepadPanel::frame(Rect(3000, 4000, 100, 100), &screens);
    EXPECT_EQ(loose.origin.x, 3112);
    EXPECT_EQ(loose.origin.y, 3950);
    EXPECT_EQ(CallNotepadPanel::frame(std::nullopt, &screens).origin.x, -150);
}

TEST_F(CallNotepadFixture, ThreeKeystrokesWithinASecondSaveOnceWithAllThreeASecondAfterTheLast)
{
    notes->show(anchor.frame);
    EXPECT_EQ(host->view(), "CallNotepadView");
    type("a");
    timers->advance(0.4);
    type("ab");
    timers->advance(0.4);
    type("abc");
    timers->advance(0.99);
    EXPECT_TRUE(saves.empty());
    timers->advance(0.02);
    EXPECT_EQ(saves, std::vector<std::string> { "abc" });
    EXPECT_FALSE(notes->savePending());
    timers->advance(5);
    EXPECT_EQ(saves.size(), 1U);
}

TEST_F(CallNotepadFixture, SetTextDropsAPendingSaveAndAFlushSavesEvenWithNothingPending)
{
    notes->show(anchor.frame);
    type("old call");
    notes->setText("");
    timers->advance(2);
    EXPECT_TRUE(saves.empty());
    notes->flushSave();
    EXPECT_EQ(saves, std::vector<std::string> { "" });
    type("pending");
    notes->flushSave();
    timers->advance(2);
    EXPECT_EQ(saves, (std::vector<std::string> { "", "pending" }));
}

TEST_F(CallNotepadFixture, TheCloseButtonTellsTheRecordingOnceThenSavesWhileTheApplicationsCloseOnlySaves)
{
    std::vector<std::string> order;
    notes->onSave = [&order](const std::string& text) { order.push_back("save " + text); };
    notes->onCloseDuringRecording = [&order] { order.push_back("closed by the user"); };
    notes->show(anchor.frame);
    type("jotted");
    ASSERT_TRUE(host->trigger("onClose"));
    EXPECT_EQ(order, (std::vector<std::string> { "closed by the user", "save jotted" }));
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(notes->text(), "jotted") << "the text survives the close";
    timers->advance(2);
    EXPECT_EQ(order.size(), 2U);

    order.clear();
    notes->show(anchor.frame);
    notes->close();
    EXPECT_EQ(order, std::vector<std::string> { "save jotted" });
}

TEST_F(CallNotepadFixture, ShowingItWhileOpenKeepsItWhereTheUserLeftItAndANewShowPlacesItAgain)
{
    host->fittingSize = { 300, 200 };
    notes->show(anchor.frame);
    const auto opened = *host->frame();
    EXPECT_EQ(opened.origin.x, anchor.frame.minX() - 312);
    host->current->frame.origin = { 50, 60 };
    notes->show(anchor.frame);
    EXPECT_EQ(host->frame()->origin.x, 50);
    EXPECT_EQ(host->frame()->origin.y, 60);
    notes->close();
    notes->show(anchor.frame);
    EXPECT_EQ(host->frame()->origin.x, opened.origin.x);
}

TEST_F(CallNotepadFixture, UnsetCallbacksAreSkippedAndATimerOfAGonePanelDoesNothing)
{
    notes->onSave = nullptr;
    notes->onCloseDuringRecording = nullptr;
    notes->show(std::nullopt);
    type("x");
    ASSERT_TRUE(host->trigger("onClose"));
    notes->flushSave();

    auto other = CallNotepadPanel::create({ host, timers, screens });
    int calls = 0;
    other->onSave = [&calls](const std::string&) { ++calls; };
    other->edit("typed");
    other.reset();
    timers->advance(2);
    EXPECT_EQ(calls, 0);
}
