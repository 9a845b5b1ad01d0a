// The live-call panel's overlay and its chip on fake windows: the saved size and its rounding,
// the chip's place and its tap or drag, the target frame, the growth out of the bar, the notes'
// debounce and the close.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleUI/Calls/ChipPointerTracking.h"

namespace CorvelleAppTests {
namespace {

using CharacterKit::Point;
using CharacterKit::Rect;
using CharacterKit::Size;
using CorvelleApp::LiveTranscriptOverlay;

class FakePanelWindow final : public CorvelleApp::LiveCallPanelWindow {
public:
    explicit FakePanelWindow(Rect frame)
        : frame_(frame)
    {
    }
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override
    {
        frame_ = frame;
        frames.push_back(frame);
        if (events.frameChanged) {
            events.frameChanged();
        }
    }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
    void close() override
    {
        shown = false;
        closed = true;
    }
    void setContent(CorvelleApp::LiveCallPanelContent c) override { content = std::move(c); }
    void setEvents(Events e) override { events = std::move(e); }

    // The user drags the grip to `size` and lets go.
    void resizeByGrip(Size size)
    {
        setFrame(Rect(frame_.origin, size));
        events.resizeEnded();
    }
    void press(const QString& action, const QString& first = {}) { content.actions.at(action)(first, {}); }

    bool shown = false;
    bool closed = false;
    std::vector<Rect> frames;
    CorvelleApp::LiveCallPanelContent content;
    Events events;

private:
    Rect frame_;
};

class FakeChipWindow final : public CorvelleApp::LiveCallChipWindow {
public:
    explicit FakeChipWindow(Rect frame)
        : frame_(frame)
    {
    }
    Rect frame() const override { return frame_; }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
    void close() override { closed = true; }
    void setSelection(std::shared_ptr<CorvelleUI::LiveCallPanelSelection> s) override { selection = std::move(s); }
    void setEvents(Events e) override { events = std::move(e); }

    // The chip's own pointer tracking, fed with global pointer positions.
    void pressAndMove(const std::vector<Point>& path)
    {
        CorvelleUI::ChipPointerTracking tracking;
        tracking.press(path.front(), frame_.origin);
        for (const auto& p : path) {
            if (auto origin = tracking.drag(p)) {
                frame_.origin = *origin;
            }
        }
        if (tracking.release()) {
            events.moved(frame_.origin);
        } else {
            events.tapped();
        }
    }

    bool shown = false;
    bool closed = false;
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection;
    Events events;

private:
    Rect frame_;
};

struct OverlayScene {
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) } };
        return s;
    }();
    std::map<std::string, std::string> settings;
    std::vector<std::shared_ptr<FakePanelWindow>> panels;
    std::vector<std::shared_ptr<FakeChipWindow>> chips;
    std::vector<std::optional<Rect>> expansions;
    std::vector<QString> saves;
    std::optional<Rect> bar;
    std::shared_ptr<LiveTranscriptOverlay> overlay;

    OverlayScene()
    {
        LiveTranscriptOverlay::Desktop desktop;
        desktop.windows.makePanel = [this](const Rect& frame, const Size&) {
            panels.push_back(std::make_shared<FakePanelWindow>(frame));
            return panels.back();
        };
        desktop.windows.makeChip = [this](const Rect& frame) {
            chips.push_back(std::make_shared<FakeChipWindow>(frame));
            return chips.back();
        };
        desktop.screens = screens;
        desktop.timers = timers;
        overlay = LiveTranscriptOverlay::create(std::move(desktop));
        overlay->readSetting = [this](const std::string& key) -> std::optional<std::string> {
            auto it = settings.find(key);
            return it == settings.end() ? std::nullopt : std::optional(it->second);
        };
        overlay->writeSetting = [this](const std::string& key, const std::string& value) { settings[key] = value; };
        overlay->onExpansionChanged = [this](std::optional<Rect> rect) { expansions.push_back(rect); };
        overlay->onNotesSave = [this](const QString& text) { saves.push_back(text); };
        overlay->barFrame = [this] { return bar; };
    }
    FakePanelWindow& panel() { return *panels.back(); }
    FakeChipWindow& chip() { return *chips.back(); }
};

std::function<std::optional<std::string>(const std::string&)> reading(std::map<std::string, std::string> values)
{
    return [values](const std::string& key) -> std::optional<std::string> {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
}

TEST(LiveTranscriptOverlay, ReadsTheSavedSizeAtLeastTheMinimumAndFallsBackOnAnythingElse)
{
    struct Case {
        std::map<std::string, std::string> stored;
        Size size;
    };
    const std::vector<Case> cases {
        { { { "jottle.size.w", "300" }, { "jottle.size.h", "900" } }, { 400, 900 } },
        { { { "jottle.size.w", "612" }, { "jottle.size.h", "702" } }, { 612, 702 } },
        { { { "jottle.size.w", "700" } }, { 400, 560 } },
        { { { "jottle.size.w", "wide" }, { "jottle.size.h", "900" } }, { 400, 560 } },
        { { { "jottle.size.w", "700" }, { "jottle.size.h", "900px" } }, { 400, 560 } },
        { { { "jottle.size.w", "inf" }, { "jottle.size.h", "900" } }, { 400, 560 } },
        { {}, { 400, 560 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiveTranscriptOverlay::savedSize(reading(c.stored)), c.size);
    }
    EXPECT_EQ(LiveTranscriptOverlay::savedSize(nullptr), (Size { 400, 560 }));
}

TEST(LiveTranscriptOverlay, StoresAGripResizeAsWholeNumbersRoundedHalfAway)
{
    OverlayScene scene;
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.timers->advance(1);
    scene.panel().resizeByGrip({ 612.4, 701.5 });
    EXPECT_EQ(scene.settings["jottle.size.w"], "612");
    EXPECT_EQ(scene.settings["jottle.size.h"], "702");
    scene.panel().resizeByGrip({ 390, 500 });
    EXPECT_EQ(scene.settings["jottle.size.w"], "400") << "never below the minimum";
    EXPECT_EQ(scene.settings["jottle.size.h"], "560");
}

TEST(LiveTranscriptOverlay, PullsASavedChipPositionInsideTheScreenAndDefaultsToTheTopRight)
{
    const Rect visible(0, 0, 1280, 994);
    struct Case {
        std::map<std::string, std::string> stored;
        Point origin;
    };
    const std::vector<Case> cases {
        { { { "jottle.chip.x", "2400" }, { "jottle.chip.y", "1300" } }, { 1280 - 122, 994 - 34 } },
        { { { "jottle.chip.x", "-50" }, { "jottle.chip.y", "-8" } }, { 0, 0 } },
        { { { "jottle.chip.x", "300" }, { "jottle.chip.y", "200" } }, { 300, 200 } },
        { { { "jottle.chip.x", "300" } }, { 1280 - 122 - 24, 994 - 34 - 24 } },
        { { { "jottle.chip.x", "x" }, { "jottle.chip.y", "200" } }, { 1280 - 122 - 24, 994 - 34 - 24 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiveTranscriptOverlay::chipOrigin(reading(c.stored), visible), c.origin);
    }
    // A screen narrower than the chip: the upper bound wins.
    EXPECT_EQ(LiveTranscriptOverlay::chipOrigin(
                  reading({ { "jottle.chip.x", "10" }, { "jottle.chip.y", "10" } }), Rect(0, 0, 100, 20)),
        (Point { 100 - 122, 20 - 34 }));
}

TEST(LiveTranscriptOverlay, HangsThePanelBesideTheGhostOnTheFreeSideNeverOverItOrAtTheRightEdgeWithoutOne)
{
    CharacterKit::FakeScreens screens;
    screens.list = { { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) } };
    CharacterKit::FakeScreens small;
    small.list = { { Rect(0, 0, 900, 600), Rect(0, 0, 900, 600) } };
    const Size size { 400, 560 };
    struct Case {
        const char* what;
        const Support::ScreenList* screens;
        std::optional<Rect> bar;
        Rect frame;
    };
    const std::vector<Case> cases {
        { "left of the middle: to its right, 12 away", &screens, Rect(500, 700, 200, 40),
            Rect(712, 740 - 560, 400, 560) },
        { "right of the middle: to its left", &screens, Rect(1200, 700, 80, 40), Rect(1200 - 12 - 400, 740 - 560, 400, 560) },
        { "at the left edge", &screens, Rect(0, 700, 80, 40), Rect(92, 740 - 560, 400, 560) },
        { "a floating ghost at the right edge, low: the panel keeps the screen", &screens, Rect(1150, 420, 110, 130),
            Rect(1150 - 12 - 400, 0, 400, 560) },
        { "near the top: 40 below it", &screens, Rect(500, 980, 200, 40), Rect(712, 994 - 40 - 560, 400, 560) },
        { "near the bottom", &screens, Rect(500, 100, 200, 40), Rect(712, 0, 400, 560) },
        { "right of the middle with room on the left", &screens, Rect(900, 700, 200, 40),
            Rect(900 - 12 - 400, 740 - 560, 400, 560) },
        { "no room on either side: below it, centred on it", &screens, Rect(100, 700, 1100, 40),
            Rect(650 - 200, 700 - 12 - 560, 400, 560) },
        { "a floating ghost in the middle of a small screen: narrower, beside it", &small, Rect(395, 235, 110, 130),
            Rect(505 + 12, 0, 900 - 16 - 517, 560) },
        { "a ghost as wide as the screen: kept in the screen on the free side", &small, Rect(0, 100, 900, 400),
            Rect(900 - 16 - 400, 0, 400, 560) },
        { "no ghost: 24 in from the right edge", &screens, std::nullopt, Rect(1280 - 400 - 24, 497 - 280, 400, 560) },
    };
    for (const auto& c : cases) {
        const Rect frame = LiveTranscriptOverlay::targetFrame(c.bar, size, c.screens);
        EXPECT_EQ(frame, c.frame) << c.what;
        if (c.bar && c.screens == &screens) {
            const bool apart = frame.maxX() <= c.bar->minX() || frame.minX() >= c.bar->maxX()
                || frame.maxY() <= c.bar->minY() || frame.minY() >= c.bar->maxY();
            EXPECT_TRUE(apart) << c.what << ": never over the ghost";
        }
    }
}

TEST(LiveTranscriptOverlay, GrowsOutOfTheBarReportingEachStepAndStoresNothingOfTheGrowth)
{
    OverlayScene scene;
    scene.bar = Rect(500, 700, 200, 40);
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    const Rect target(712, 180, 400, 560);
    ASSERT_FALSE(scene.panel().frames.empty());
    EXPECT_EQ(scene.panel().frames.front(), *scene.bar);
    scene.timers->advance(1);
    EXPECT_EQ(scene.panel().frame(), target);
    EXPECT_GT(scene.panel().frames.size(), 5U) << "a geometry animation, not a jump";
    EXPECT_EQ(scene.expansions.back(), target);
    EXPECT_GT(scene.expansions.size(), 5U) << "every step reported";
    EXPECT_TRUE(scene.settings.empty()) << "the growth's frames are not the user's size";
    EXPECT_TRUE(scene.panel().shown);
    EXPECT_FALSE(scene.chip().shown);
}

TEST(LiveTranscriptOverlay, ACollapseDuringTheGrowthStoresNoIntermediateSize)
{
    OverlayScene scene;
    scene.bar = Rect(500, 700, 200, 40);
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.timers->advance(0.05);
    scene.panel().press("collapse");
    scene.timers->advance(1);
    EXPECT_TRUE(scene.settings.empty());
    EXPECT_FALSE(scene.overlay->isExpanded());
    EXPECT_FALSE(scene.panel().shown);
    EXPECT_TRUE(scene.chip().shown);
    EXPECT_EQ(scene.expansions.back(), std::nullopt);

    // Collapsed and expanded again by a tap: the growth ends, then a collapse stores the size.
    scene.chip().pressAndMove({ { 10, 10 }, { 12, 11 }, { 11, 8 } });
    EXPECT_TRUE(scene.overlay->isExpanded());
    EXPECT_FALSE(scene.chip().shown);
    scene.timers->advance(1);
    scene.panel().press("collapse");
    EXPECT_EQ(scene.settings["jottle.size.w"], "400");
}

TEST(LiveTranscriptOverlay, ShowingTheSameTranscriptKeepsTheNotesAnotherStartsAfresh)
{
    OverlayScene scene;
    auto first = std::make_shared<QObject>();
    scene.overlay->show(first, "", nullptr, nullptr);
    auto selection = scene.overlay->selection();
    scene.panel().press("notesChanged", "typed");
    scene.panel().press("collapse");
    scene.overlay->show(first, "", nullptr, nullptr);
    EXPECT_EQ(scene.overlay->notesText(), "typed");
    EXPECT_EQ(scene.overlay->selection(), selection);
    EXPECT_TRUE(scene.overlay->isExpanded());

    auto second = std::make_shared<QObject>();
    scene.panel().press("notesChanged", "old call");
    scene.overlay->show(second, "fresh", nullptr, nullptr);
    EXPECT_EQ(scene.overlay->notesText(), "fresh");
    EXPECT_NE(scene.overlay->selection(), selection);
    EXPECT_EQ(scene.chip().selection, scene.overlay->selection()) << "the chip observes the new selection";
    scene.timers->advance(5);
    EXPECT_TRUE(scene.saves.empty()) << "the old call's pending save is dropped";
    EXPECT_EQ(scene.panels.size(), 1U);
}

TEST(LiveTranscriptOverlay, SavesTheNotesOnceASecondAfterTheLastEditAndAtOnceOnFlush)
{
    OverlayScene scene;
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.panel().press("notesChanged", "a");
    scene.timers->advance(0.4);
    scene.panel().press("notesChanged", "ab");
    scene.timers->advance(0.4);
    scene.panel().press("notesChanged", "abc");
    scene.timers->advance(0.99);
    EXPECT_TRUE(scene.saves.empty());
    scene.timers->advance(0.02);
    EXPECT_EQ(scene.saves, (std::vector<QString> { "abc" }));

    scene.panel().press("notesChanged", "abcd");
    scene.overlay->flushNotes();
    scene.timers->advance(5);
    EXPECT_EQ(scene.saves, (std::vector<QString> { "abc", "abcd" }));
}

TEST(LiveTranscriptOverlay, ClosingSavesTheNotesAndTheSizeAtOnceAndClosesTheChip)
{
    OverlayScene scene;
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.timers->advance(1);
    scene.panel().press("notesChanged", "decisions");
    scene.panel().setFrame(Rect(10, 10, 640.6, 700));
    auto panel = scene.panels.back();
    scene.overlay->closePanel();
    EXPECT_EQ(scene.saves, (std::vector<QString> { "decisions" }));
    EXPECT_EQ(scene.settings["jottle.size.w"], "641");
    EXPECT_TRUE(scene.chip().closed);
    EXPECT_TRUE(panel->closed);
    EXPECT_EQ(scene.overlay->panel(), nullptr);
    EXPECT_FALSE(scene.overlay->isExpanded());
    EXPECT_EQ(scene.expansions.back(), std::nullopt);
    scene.timers->advance(5);
    EXPECT_EQ(scene.saves.size(), 1U) << "no late save after the close";

    // A close by the window system runs the same path.
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.panel().press("notesChanged", "again");
    scene.panel().events.closed();
    EXPECT_EQ(scene.saves.back(), "again");
    EXPECT_EQ(scene.overlay->panel(), nullptr);
}

TEST(LiveTranscriptOverlay, StoresADraggedChipsOriginAndATapExpands)
{
    OverlayScene scene;
    scene.overlay->show(nullptr, "", nullptr, nullptr);
    scene.panel().press("collapse");
    const Point before = scene.chip().frame().origin;
    scene.chip().pressAndMove({ { 100, 100 }, { 101, 102 }, { 102, 98 } });
    EXPECT_EQ(scene.chip().frame().origin, before) << "a 2-point wobble is a tap";
    EXPECT_TRUE(scene.overlay->isExpanded());

    scene.panel().press("collapse");
    scene.chip().pressAndMove({ { 100, 100 }, { 102, 100 }, { 104, 100 } });
    EXPECT_EQ(scene.chip().frame().origin, (Point { before.x + 4, before.y }));
    EXPECT_FALSE(scene.overlay->isExpanded()) << "a drag does not expand";
    EXPECT_EQ(scene.settings["jottle.chip.x"], LiveTranscriptOverlay::settingText(before.x + 4));
    EXPECT_EQ(scene.settings["jottle.chip.y"], LiveTranscriptOverlay::settingText(before.y));
}

TEST(ChipPointerTracking, FollowsThePointerFromTheGrabOnceItLeavesTheTapSlop)
{
    CorvelleUI::ChipPointerTracking tracking;
    tracking.press({ 50, 50 }, { 1000, 900 });
    EXPECT_EQ(tracking.drag({ 53, 47 }), std::nullopt) << "3 points on each axis is still a tap";
    EXPECT_EQ(tracking.drag({ 50, 54 }), (Point { 1000, 904 }));
    EXPECT_EQ(tracking.drag({ 51, 51 }), (Point { 1001, 901 })) << "once a drag, every move follows";
    EXPECT_TRUE(tracking.release());
    tracking.press({ 0, 0 }, { 0, 0 });
    EXPECT_FALSE(tracking.release()) << "each press starts as a tap";
}

TEST(CollapsedChipPanel, KeepsItsWindowAndPositionWhenShownAgainAndOrdersNothingAfterHide)
{
    std::vector<std::shared_ptr<FakeChipWindow>> made;
    auto chip = std::make_shared<CorvelleApp::CollapsedChipPanel>([&](const Rect& frame) {
        made.push_back(std::make_shared<FakeChipWindow>(frame));
        return made.back();
    });
    auto first = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
    auto second = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
    chip->show(first, { 10, 20 });
    chip->show(second, { 500, 500 });
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0]->frame(), Rect(10, 20, 122, 34));
    EXPECT_EQ(made[0]->selection, second);
    EXPECT_FALSE(made[0]->shown) << "made hidden";
    chip->hide();
    EXPECT_TRUE(made[0]->closed);
    chip->orderFront();
    EXPECT_FALSE(made[0]->shown);
}

TEST(LiveCallPanelSelection, StartsEmptyAndAnnouncesEveryWriteEvenOfTheSameValue)
{
    CorvelleUI::LiveCallPanelSelection selection;
    EXPECT_EQ(selection.tab(), CorvelleUI::LiveCallTab::notes);
    EXPECT_EQ(selection.recordingSeconds(), 0);
    EXPECT_FALSE(selection.paused());
    EXPECT_EQ(selection.lensID(), std::nullopt);
    EXPECT_EQ(selection.shareRenderTick(), 0);
    int announced = 0;
    QObject::connect(&selection, &CorvelleUI::LiveCallPanelSelection::changed, [&] { ++announced; });
    selection.setPaused(false);
    selection.setPaused(false);
    selection.setRecordingSeconds(-5);
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(selection.recordingSeconds(), 0);
    EXPECT_EQ(CorvelleUI::liveCallTabFromString("mynotes"), CorvelleUI::LiveCallTab::mynotes);
    EXPECT_EQ(CorvelleUI::liveCallTabFromString("Ask"), std::nullopt);
}

TEST(CollapsedChipText, ShowsTheClockOrPausedAndSaysTheTimeWhenPaused)
{
    using CorvelleUI::CollapsedChipText;
    EXPECT_EQ(CollapsedChipText::label(false, 65), "REC 1:05");
    EXPECT_EQ(CollapsedChipText::label(false, 3725), "REC 1:02:05");
    EXPECT_EQ(CollapsedChipText::label(false, -3), "REC 0:00");
    EXPECT_EQ(CollapsedChipText::label(true, 720), "PAUSED");
    EXPECT_EQ(CollapsedChipText::accessibilityLabel(true, 720), "Recording paused at 12:00 — click to expand");
    EXPECT_EQ(CollapsedChipText::accessibilityLabel(false, 720), "Recording — click to expand");
}

} // namespace
} // namespace CorvelleAppTests
