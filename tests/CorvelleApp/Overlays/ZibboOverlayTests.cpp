// The assistant overlay's controller on fakes: which conversation it opens on, the countdown's
// edges, Escape, the perch and the ghost's cues.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"

namespace CorvelleAppTests {
// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace ZibboOverlayTests {
namespace {

using CharacterKit::Rect;
using CorvelleApp::ZibboOverlayController;
using CorvelleUI::ZibboPhase;

class FakeGhost final : public CorvelleApp::OverlayGhost {
public:
    std::optional<Rect> panelFrame() const override { return frame; }
    void beginPerch(const Rect& panel) override { events.push_back("perch " + std::to_string(int(panel.minX()))); }
    void perchTargetMoved(const Rect& panel) override
    {
        events.push_back("moved " + std::to_string(int(panel.minX())));
    }
    void endPerch() override { events.push_back("endPerch"); }
    void setChatTyping(bool typing) override { this->typing = typing; }
    void render(const AppCore::CharacterState& state) override
    {
        events.push_back(state.activity == AppCore::Activity::processing ? "processing" : "peeking");
    }
    void fire(const AppCore::CharacterTrigger&) override { events.push_back("pulse"); }

    std::optional<Rect> frame = Rect(1100, 400, 120, 120);
    std::vector<std::string> events;
    bool typing = false;
};

class FakeChat final : public CorvelleUI::ZibboChatModel {
public:
    std::optional<std::string> selectedID() const override { return selected; }
    ZibboPhase phase() const override { return phase_; }
    std::optional<std::string> revealingMessageID() const override { return revealing_; }
    Support::Subscription observePhase(std::function<void(const ZibboPhase&)> changed) override
    {
        phaseObserver_ = std::move(changed);
        phaseObserver_(phase_);
        return Support::Subscription([this] { phaseObserver_ = nullptr; });
    }
    Support::Subscription observeRevealingMessageID(
        std::function<void(const std::optional<std::string>&)> changed) override
    {
        revealObserver_ = std::move(changed);
        revealObserver_(revealing_);
        return Support::Subscription([this] { revealObserver_ = nullptr; });
    }
    void selectConversation(const std::string& id) override
    {
        selected = id;
        opened.push_back(id);
    }
    void startNewChat() override
    {
        selected.reset();
        opened.push_back("new");
    }
    QObject* viewObject() override { return nullptr; }

    void setPhase(ZibboPhase phase)
    {
        phase_ = std::move(phase);
        if (phaseObserver_) {
            phaseObserver_(phase_);
        }
    }
    void setRevealing(std::optional<std::string> id)
    {
        revealing_ = std::move(id);
        if (revealObserver_) {
            revealObserver_(revealing_);
        }
    }
    bool observed() const { return phaseObserver_ || revealObserver_; }

    std::optional<std::string> selected;
    std::vector<std::string> opened;

private:
    ZibboPhase phase_;
    std::optional<std::string> revealing_;
    std::function<void(const ZibboPhase&)> phaseObserver_;
    std::function<void(const std::optional<std::string>&)> revealObserver_;
};

class FakeOverlayWindow final : public CorvelleApp::ZibboOverlayWindow {
public:
    explicit FakeOverlayWindow(Rect frame)
        : frame_(frame)
    {
    }
    Rect frame() const override { return frame_; }
    void setContent(CorvelleApp::ZibboOverlayContent c) override { content = std::move(c); }
    void setEvents(Events e) override { events = std::move(e); }
    void orderFrontAndMakeKey() override { ++madeKey; }
    void close() override
    {
        closed = true;
        if (events.closed) {
            events.closed();
        }
    }
    void moveTo(double x)
    {
        frame_.origin.x = x;
        events.moved();
    }

    Rect frame_;
    CorvelleApp::ZibboOverlayContent content;
    Events events;
    int madeKey = 0;
    bool closed = false;
};

struct OverlayScene {
    std::shared_ptr<FakeGhost> ghost = std::make_shared<FakeGhost>();
    std::shared_ptr<FakeChat> chat = std::make_shared<FakeChat>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = [] {
        auto s = std::make_shared<CharacterKit::FakeScreens>();
        s->list = { { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) } };
        return s;
    }();
    std::vector<std::shared_ptr<FakeOverlayWindow>> windows;
    std::vector<std::optional<std::string>> hubOpenings;
    double clock = 1'000'000;
    bool recording = false;
    std::shared_ptr<ZibboOverlayController> controller;

    OverlayScene()
    {
        ZibboOverlayController::Services services;
        services.character = ghost;
        services.viewModel = chat;
        services.openInHub = [this](std::optional<std::string> id) { hubOpenings.push_back(id); };
        services.recordingActive = [this] { return recording; };
        services.now = [this] { return Support::Date::fromSecondsSince1970(clock); };
        services.makeWindow = [this](const Rect& frame) {
            windows.push_back(std::make_shared<FakeOverlayWindow>(frame));
            return windows.back();
        };
        services.screens = screens;
        services.timers = timers;
        controller = ZibboOverlayController::create(std::move(services));
    }
    FakeOverlayWindow& window() { return *windows.back(); }
};

TEST(ZibboOverlayController, ContinuesTheConversationWithin30SecondsAndStartsAfreshLater)
{
    struct Case {
        double after;
        std::string opened;
    };
    for (const auto& c : std::vector<Case> { { 20, "C1" }, { 31, "new" } }) {
        OverlayScene scene;
        scene.controller->show();
        scene.chat->selected = "C1";
        scene.window().events.escape();
        scene.clock += c.after;
        scene.controller->show();
        EXPECT_EQ(scene.chat->opened, (std::vector<std::string> { "new", c.opened })) << c.after;
    }
}

TEST(ZibboOverlayController, EscapeClosesTheOverlayAndEndsThePerch)
{
    OverlayScene scene;
    scene.controller->show();
    EXPECT_EQ(scene.window().madeKey, 1) << "the composer takes the typing";
    scene.window().events.escape();
    EXPECT_TRUE(scene.window().closed);
    EXPECT_EQ(scene.controller->panel(), nullptr);
    EXPECT_EQ(scene.ghost->events.back(), "endPerch");
    EXPECT_FALSE(scene.chat->observed()) << "both subscriptions end";
}

TEST(ZibboOverlayController, PerchesTheGhostOnlyWithoutACallAndFollowsAMovedPanel)
{
    OverlayScene scene;
    scene.controller->show();
    const int x = int(scene.window().frame().minX());
    EXPECT_EQ(x, 1100 - 420 - 12) << "opens on the side of the screen's middle";
    EXPECT_EQ(scene.ghost->events, (std::vector<std::string> { "perch " + std::to_string(x) }));
    scene.window().moveTo(300);
    EXPECT_EQ(scene.ghost->events.back(), "moved 300");
    scene.controller->closePanel();

    OverlayScene calling;
    calling.recording = true;
    calling.controller->show();
    calling.chat->setPhase(ZibboPhase::thinkingWith("Looking…"));
    calling.chat->setRevealing("M1");
    EXPECT_TRUE(calling.ghost->events.empty()) << "no perch and no cues during a recording";
    EXPECT_NE(calling.controller->panel(), nullptr);
}

TEST(ZibboOverlayController, GivesOnePulseWhenARevealStartsAfterThinking)
{
    OverlayScene scene;
    scene.controller->show();
    scene.ghost->events.clear();
    scene.chat->setPhase(ZibboPhase::thinkingWith("Reading your calls…"));
    scene.chat->setPhase(ZibboPhase::idle());
    scene.chat->setRevealing("M1");
    scene.chat->setRevealing("M2");
    scene.chat->setRevealing(std::nullopt);
    EXPECT_EQ(scene.ghost->events, (std::vector<std::string> { "processing", "peeking", "pulse" }));
}

TEST(ZibboOverlayController, CountsDownOnlyOnTheEdgeIntoQuietAndClosesAfter90Seconds)
{
    OverlayScene scene;
    scene.controller->show();
    EXPECT_FALSE(scene.controller->countdownRunning()) << "an overlay opened quiet starts no countdown";

    scene.chat->setPhase(ZibboPhase::thinkingWith("…"));
    scene.chat->setPhase(ZibboPhase::idle());
    scene.chat->setRevealing("M1");
    scene.chat->setRevealing(std::nullopt);
    EXPECT_TRUE(scene.controller->countdownRunning());

    scene.timers->advance(60);
    scene.window().content.typingChanged(true);
    EXPECT_FALSE(scene.controller->countdownRunning()) << "typing cancels it";
    EXPECT_TRUE(scene.ghost->typing);
    scene.window().content.typingChanged(false);
    EXPECT_TRUE(scene.controller->countdownRunning()) << "and it restarts when typing stops";
    scene.timers->advance(89.9);
    EXPECT_NE(scene.controller->panel(), nullptr);
    scene.timers->advance(0.2);
    EXPECT_EQ(scene.controller->panel(), nullptr);
}

TEST(ZibboOverlayController, ShowingAnOpenOverlayCancelsTheCountdownWithoutRestartingIt)
{
    OverlayScene scene;
    scene.controller->show();
    scene.chat->setPhase(ZibboPhase::thinkingWith("…"));
    scene.chat->setPhase(ZibboPhase::idle());
    ASSERT_TRUE(scene.controller->countdownRunning());
    scene.controller->show();
    EXPECT_FALSE(scene.controller->countdownRunning());
    EXPECT_EQ(scene.window().madeKey, 2);
    scene.chat->setRevealing(std::nullopt);
    EXPECT_FALSE(scene.controller->countdownRunning()) << "still quiet: no new edge";
    scene.timers->advance(200);
    EXPECT_NE(scene.controller->panel(), nullptr);
}

TEST(ZibboOverlayController, OpenInHubHandsOverTheConversationAndCloses)
{
    OverlayScene scene;
    scene.controller->show();
    scene.chat->selected = "C9";
    scene.chat->setPhase(ZibboPhase::thinkingWith("…"));
    scene.window().content.openInHub();
    EXPECT_EQ(scene.hubOpenings, (std::vector<std::optional<std::string>> { "C9" }));
    EXPECT_EQ(scene.controller->panel(), nullptr);
    EXPECT_EQ(scene.ghost->events.back(), "endPerch");
    EXPECT_NE(std::find(scene.ghost->events.begin(), scene.ghost->events.end(), "peeking"), scene.ghost->events.end())
        << "closing while thinking puts the ghost back to peeking";
}

TEST(ZibboOverlayController, PlacesThePanelBesideTheGhostInsideTheScreen)
{
    CharacterKit::FakeScreens screens;
    screens.list = { { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) } };
    struct Case {
        std::optional<Rect> anchor;
        Rect frame;
    };
    const std::vector<Case> cases {
        { Rect(100, 400, 120, 120), Rect(232, 160, 420, 600) },
        { Rect(1100, 400, 120, 120), Rect(668, 160, 420, 600) },
        { Rect(100, 980, 120, 120), Rect(232, 994 - 600 - 8, 420, 600) },
        { Rect(100, -100, 120, 120), Rect(232, 8, 420, 600) },
        { std::nullopt, Rect(640 - 210, 497 - 300, 420, 600) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZibboOverlayController::frameNextToGhost(c.anchor, &screens), c.frame);
    }
    CharacterKit::FakeScreens none;
    EXPECT_EQ(ZibboOverlayController::frameNextToGhost(Rect(10, 10, 100, 100), &none), Rect(122, -240, 420, 600));
}

} // namespace
} // namespace ZibboOverlayTests
} // namespace CorvelleAppTests
