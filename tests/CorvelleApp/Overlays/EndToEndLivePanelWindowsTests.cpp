// The live-call panel, its chip and the assistant overlay in real windows on the private
// desktop: the chip's tap and drag against their table, the notes saved when the panel
// closes, and Escape taken by the overlay's window before its composer; the real overlay's view
// dragged by its header with the ghost's perch following, and its quiet countdown and reopening
// over a real turn, on injected timers and an injected clock.
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleUI/Calls/LiveNoteModel.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/PanelViews.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/PointerButton.h"
#include "Platform/QtMainThreadTimers.h"
#include "Platform/QtScreenList.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/Uuid.h"

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CharacterKit::Rect;

// The live-call view's stand-in: an editor whose edits reach the notes callback.
const char* const testLiveView = R"(
import QtQuick
Rectangle {
    property QtObject inputs
    color: "#f4f6fb"
    TextEdit {
        objectName: "notes"
        x: 20; y: 20; width: 300; height: 120
        font.pixelSize: 16
        onTextChanged: if (inputs) inputs.notesChanged(text)
    }
}
)";

// The overlay view's stand-in: a composer that has the focus and counts the Escapes it sees.
const char* const testOverlayView = R"(
import QtQuick
Rectangle {
    required property var palette
    required property QtObject viewModel
    required property QtObject actions
    property int escapesSeen: 0
    color: "#ffffff"
    TextEdit {
        objectName: "composer"
        x: 20; y: 20; width: 300; height: 60
        focus: true
        font.pixelSize: 16
        Keys.onEscapePressed: parent.escapesSeen += 1
    }
}
)";

class FakeChat final : public CorvelleUI::ZibboChatModel {
public:
    std::optional<std::string> selectedID() const override { return std::nullopt; }
    CorvelleUI::ZibboPhase phase() const override { return {}; }
    std::optional<std::string> revealingMessageID() const override { return std::nullopt; }
    Support::Subscription observePhase(std::function<void(const CorvelleUI::ZibboPhase&)> changed) override
    {
        changed({});
        return {};
    }
    Support::Subscription observeRevealingMessageID(
        std::function<void(const std::optional<std::string>&)> changed) override
    {
        changed(std::nullopt);
        return {};
    }
    void selectConversation(const std::string&) override { }
    void startNewChat() override { }
    QObject* viewObject() override { return &object_; }

private:
    QObject object_;
};

// Items hang together by their parent items, not always by their object parents.
QQuickItem* named(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = named(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class StillGhost final : public CorvelleApp::OverlayGhost {
public:
    std::optional<Rect> panelFrame() const override { return std::nullopt; }
    void beginPerch(const Rect&) override { }
    void perchTargetMoved(const Rect&) override { }
    void endPerch() override { }
    void setChatTyping(bool) override { }
    void render(const AppCore::CharacterState&) override { }
    void fire(const AppCore::CharacterTrigger&) override { }
};

// A ghost that keeps the perches it is asked for.
class PerchingGhost final : public CorvelleApp::OverlayGhost {
public:
    std::optional<Rect> panelFrame() const override { return std::nullopt; }
    void beginPerch(const Rect& panel) override { perches.push_back(panel); }
    void perchTargetMoved(const Rect& panel) override { moves.push_back(panel); }
    void endPerch() override { ++ended; }
    void setChatTyping(bool) override { }
    void render(const AppCore::CharacterState&) override { }
    void fire(const AppCore::CharacterTrigger&) override { }

    std::vector<Rect> perches;
    std::vector<Rect> moves;
    int ended = 0;
};

// The assistant's model over a chat store in memory, its engine a stand-in that stores the
// question and a one-line answer.
std::shared_ptr<CorvelleUI::ZibboViewModel> chatOver(
    const std::shared_ptr<Store::MemoryStore>& store, const std::shared_ptr<Support::Executor>& executor)
{
    CorvelleUI::ZibboViewModel::Services services;
    services.createConversation = [store] {
        const auto id = Support::newUuidString();
        store->createConversation(id, Support::Date::now());
        return id;
    };
    services.loadConversation = [store](const std::string& id) { return store->conversation(id); };
    services.loadMessagePage = [store](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                                   std::int64_t limit) { return store->messagePage(id, before, limit); };
    services.sendMessage = [store](const std::string& id, const std::string& question,
                               const std::optional<std::string>&, const std::function<void(std::string_view)>& status,
                               std::stop_token) {
        status("Searching your recordings…");
        const auto now = Support::Date::now();
        store->appendMessage({ Support::newUuidString(), id, Store::ZibboMessage::Role::user, question, now, {} });
        store->appendMessage({ Support::newUuidString(), id, Store::ZibboMessage::Role::assistant,
            "We ship the aha loop first.", now.addingSeconds(0.001), {} });
    };
    services.executor = executor;
    services.mainQueue = std::make_shared<CorvelleApp::QtMainQueue>();
    return std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {}, std::move(services));
}

// The private desktop is the end-to-end suites' (EndToEndDictationTests.cpp starts it).
class EndToEndLivePanels : public ::testing::Test {
protected:
    // The chat beside the ghost over this desktop's windows, screens and timers, with no
    // recording running and the wall clock; a case changes what it needs.
    CorvelleApp::ZibboOverlayController::Services overlayServices(
        std::shared_ptr<CorvelleApp::OverlayGhost> character, std::shared_ptr<CorvelleUI::ZibboChatModel> viewModel)
    {
        CorvelleApp::ZibboOverlayController::Services services;
        services.character = std::move(character);
        services.viewModel = std::move(viewModel);
        services.recordingActive = [] { return false; };
        services.now = [] { return Support::Date::now(); };
        services.makeWindow = windows_.overlayWindows();
        services.screens = screens_;
        services.timers = timers_;
        return services;
    }

    EndToEndLivePanels()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        liveView_ = std::make_unique<QQmlComponent>(&views_->engine());
        liveView_->setData(testLiveView, QUrl(QStringLiteral("qrc:/TestLiveView.qml")));
        overlayView_ = std::make_unique<QQmlComponent>(&views_->engine());
        overlayView_->setData(testOverlayView, QUrl(QStringLiteral("qrc:/TestOverlayView.qml")));
        windows_.views = views_;
        windows_.system = CorvelleApp::x11PanelWindowSystem(nullptr);
        windows_.liveCallView = [this] { return liveView_.get(); };
        windows_.overlayView = [this] { return overlayView_.get(); };
    }
    ~EndToEndLivePanels() override
    {
        overlay_.reset();
        assistant_.reset();
        pump();
        // Windows and views let go with deleteLater go with this application, not with the
        // next test's: a window left behind keeps its animations on the thread's timer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        liveView_.reset();
        overlayView_.reset();
        windows_ = {};
        views_.reset();
        application_.reset();
    }

    void makeOverlay()
    {
        overlay_ = CorvelleApp::LiveTranscriptOverlay::create({ windows_.liveCallWindows(), screens_, timers_ });
        overlay_->readSetting = [this](const std::string& key) -> std::optional<std::string> {
            auto it = settings_.find(key);
            return it == settings_.end() ? std::nullopt : std::optional(it->second);
        };
        overlay_->writeSetting = [this](const std::string& key, const std::string& value) { settings_[key] = value; };
        overlay_->onNotesSave = [this](const QString& text) { saved_.push_back(text); };
    }
    // A new overlay's panel, shown and settled on screen: its grip, or none.
    QQuickItem* showPanel()
    {
        makeOverlay();
        overlay_->show(nullptr, "", nullptr, nullptr);
        QQuickItem* grip = nullptr;
        if (!pumpUntil([&] { return (grip = find("resize-grip")) != nullptr; })
            || !pumpUntil([&] { return GhostX11::readBack(windowOf(grip)->winId()).viewable; })) {
            return nullptr;
        }
        pump(std::chrono::milliseconds(400));
        return grip;
    }
    QQuickWindow* windowOf(QQuickItem* item) const { return item != nullptr ? item->window() : nullptr; }
    QQuickItem* find(const char* name) const
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window); quick != nullptr && quick->isVisible()) {
                if (auto* item = named(quick->contentItem(), QString::fromUtf8(name))) {
                    return item;
                }
            }
        }
        return nullptr;
    }
    void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (std::chrono::steady_clock::now() < until);
    }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), [this] { pump(); });
    }
    // Lets go only once `arrived` holds: the window follows the pointer at the window system's pace.
    void dragBy(QPoint start, QPoint delta, const std::function<bool()>& arrived)
    {
        GhostX11::movePointer(start.x(), start.y());
        pump(std::chrono::milliseconds(150));
        PlatformTests::pressLeftButton();
        pump(std::chrono::milliseconds(150));
        for (int step = 1; step <= 4; ++step) {
            GhostX11::movePointer(start.x() + delta.x() * step / 4, start.y() + delta.y() * step / 4);
            pump(std::chrono::milliseconds(80));
        }
        EXPECT_TRUE(pumpUntil(arrived));
        PlatformTests::releaseLeftButton();
        pump(std::chrono::milliseconds(300));
    }

    int argc_ = 1;
    char name_[16] = "livepanels";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
    std::shared_ptr<CorvelleUI::PanelViews> views_ = std::make_shared<CorvelleUI::PanelViews>();
    std::unique_ptr<QQmlComponent> liveView_;
    std::unique_ptr<QQmlComponent> overlayView_;
    CorvelleApp::QuickPanelWindows windows_;
    std::shared_ptr<Platform::QtScreenList> screens_ = std::make_shared<Platform::QtScreenList>();
    std::shared_ptr<Platform::QtMainThreadTimers> timers_ = std::make_shared<Platform::QtMainThreadTimers>();
    std::map<std::string, std::string> settings_;
    std::vector<QString> saved_;
    std::shared_ptr<CorvelleApp::LiveTranscriptOverlay> overlay_;
    std::shared_ptr<CorvelleApp::ZibboOverlayController> assistant_;
};

TEST_F(EndToEndLivePanels, TheChipsTapExpandsItsDragStoresItsOriginAndTheNotesAreSavedAtClose)
{
    QQuickItem* grip = showPanel();
    ASSERT_NE(grip, nullptr);
    QQuickWindow* panel = windowOf(grip);
    const QRect before = panel->geometry();
    EXPECT_EQ(before.size(), QSize(400, 560));

    // The notes typed into the view.
    QQuickItem* notes = find("notes");
    ASSERT_NE(notes, nullptr);
    notes->setProperty("text", QStringLiteral("ask about pricing"));

    overlay_->collapse();
    QQuickItem* chip = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (chip = find("chip-press")) != nullptr; }));
    QQuickWindow* chipWindow = windowOf(chip);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(chipWindow->winId()).viewable; }));
    pump(std::chrono::milliseconds(300));
    const QPoint chipBefore = chipWindow->position();
    const QPoint grab = chip->mapToGlobal(QPointF(30, 17)).toPoint();

    // A 2-point wobble is a tap: the panel comes back and the chip stays.
    GhostX11::movePointer(grab.x(), grab.y());
    pump(std::chrono::milliseconds(150));
    PlatformTests::pressLeftButton();
    GhostX11::movePointer(grab.x() + 2, grab.y() + 1);
    pump(std::chrono::milliseconds(100));
    PlatformTests::releaseLeftButton();
    ASSERT_TRUE(pumpUntil([&] { return overlay_->isExpanded(); }));
    EXPECT_EQ(chipWindow->position(), chipBefore);

    // Collapsed again, a drag moves the chip and stores its origin.
    overlay_->collapse();
    ASSERT_TRUE(pumpUntil([&] { return chipWindow->isVisible(); }));
    pump(std::chrono::milliseconds(300));
    dragBy(grab, QPoint(-60, 40), [&] { return chipWindow->position() == chipBefore + QPoint(-60, 40); });
    ASSERT_TRUE(pumpUntil([&] { return settings_.count("jottle.chip.x") == 1; }));
    EXPECT_EQ(chipWindow->position(), chipBefore + QPoint(-60, 40));
    EXPECT_FALSE(overlay_->isExpanded());
    const auto stored = overlay_->chip()->panel()->frame().origin;
    EXPECT_EQ(settings_["jottle.chip.x"], CorvelleApp::LiveTranscriptOverlay::settingText(stored.x));
    EXPECT_EQ(settings_["jottle.chip.y"], CorvelleApp::LiveTranscriptOverlay::settingText(stored.y));

    overlay_->closePanel();
    ASSERT_FALSE(saved_.empty()) << "the notes are saved at once when the panel closes";
    EXPECT_EQ(saved_.back(), "ask about pricing");
    EXPECT_FALSE(chipWindow->isVisible());
}

// The panel opens 24 points from the visible frame's right edge: a drag past the screen's edge
// stops the panel at the edge, its top-left corner in place (the window manager would otherwise
// push it back onto the screen, moving that corner).
TEST_F(EndToEndLivePanels, TheGripResizesThePanelAroundItsTopLeftCornerUpToTheScreensEdgeAndStoresTheSize)
{
    QQuickItem* grip = showPanel();
    ASSERT_NE(grip, nullptr);
    QQuickWindow* panel = windowOf(grip);
    const QRect before = panel->geometry();
    ASSERT_EQ(before.size(), QSize(400, 560));
    const QPoint start = grip->mapToGlobal(QPointF(9, 9)).toPoint();
    const QRect screen = panel->screen()->geometry();
    const int room = screen.right() - start.x();
    ASSERT_GT(room, 20) << "the grip is that far from the screen's right edge";

    // Within the screen, the window follows the pointer; the size is stored when the grip is let go.
    dragBy(start, QPoint(20, 80), [&] { return panel->geometry().size() == QSize(420, 640); });
    EXPECT_EQ(panel->geometry().size(), QSize(420, 640));
    EXPECT_EQ(panel->geometry().topLeft(), before.topLeft());
    ASSERT_TRUE(pumpUntil([&] { return settings_["jottle.size.w"] == "420"; }));
    EXPECT_EQ(settings_["jottle.size.h"], "640");

    // Past the screen's edge the pointer stops, and the panel at the edge.
    const QPoint again = grip->mapToGlobal(QPointF(9, 9)).toPoint();
    const int toEdge = screen.right() + 1 - before.x();
    dragBy(again, QPoint(screen.right() - again.x() + 60, 0), [&] { return panel->geometry().width() == toEdge; });
    EXPECT_EQ(QCursor::pos().x(), screen.right());
    EXPECT_EQ(panel->geometry().width(), toEdge);
    pump(std::chrono::milliseconds(300));
    EXPECT_EQ(panel->geometry().topLeft(), before.topLeft());
    const GhostX11::Geometry onScreen = GhostX11::geometry(panel->winId());
    EXPECT_EQ(onScreen.x, before.x());
    EXPECT_EQ(onScreen.width, toEdge);
    EXPECT_EQ(onScreen.height, 640);
}

TEST_F(EndToEndLivePanels, EscapeClosesTheOverlayWithoutReachingTheComposerAndOtherKeysDo)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    auto services = overlayServices(std::make_shared<StillGhost>(), std::make_shared<FakeChat>());
    assistant_ = CorvelleApp::ZibboOverlayController::create(std::move(services));

    assistant_->show();
    QQuickItem* composer = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (composer = find("composer")) != nullptr; }));
    QQuickWindow* window = windowOf(composer);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == window->winId(); })) << "made key at show";
    ASSERT_TRUE(pumpUntil([&] { return composer->hasActiveFocus(); }));

    PlatformTests::pressKey("a");
    PlatformTests::releaseKey("a");
    ASSERT_TRUE(pumpUntil([&] { return composer->property("text").toString() == "a"; }))
        << "typing reaches the composer";

    // Kept, so that the composer can still be asked what it saw once the overlay closed.
    const auto kept = assistant_->panel();
    PlatformTests::pressKey("Escape");
    PlatformTests::releaseKey("Escape");
    ASSERT_TRUE(pumpUntil([&] { return assistant_->panel() == nullptr; }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(composer->parentItem()->property("escapesSeen").toInt(), 0);
}

TEST_F(EndToEndLivePanels, TheRealOverlayViewGivesItsComposerTheKeyboardAndEscapeClosesItBeforeTheComposer)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    windows_.overlayView = [this] { return views_->component(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant")); };
    auto chat = std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {});
    auto services = overlayServices(std::make_shared<StillGhost>(), chat);
    assistant_ = CorvelleApp::ZibboOverlayController::create(std::move(services));

    assistant_->show();
    QQuickItem* editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (editor = find("composer-editor")) != nullptr; }));
    QQuickWindow* window = windowOf(editor);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == window->winId(); })) << "made key at show";
    ASSERT_TRUE(pumpUntil([&] { return editor->hasActiveFocus(); })) << "the composer has the keyboard";
    PlatformTests::pressKey("b");
    PlatformTests::releaseKey("b");
    ASSERT_TRUE(pumpUntil([&] { return editor->property("text").toString() == "b"; }));

    PlatformTests::pressKey("Escape");
    PlatformTests::releaseKey("Escape");
    ASSERT_TRUE(pumpUntil([&] { return assistant_->panel() == nullptr; }));
    EXPECT_FALSE(window->isVisible());
    assistant_.reset();
    pump();
}

// The application's own view, over a real transcript and note: the tabs answer the pointer, "My
// notes" takes the keyboard when pressed and its typing is saved a second after the last key, the
// collapse button turns the panel into the chip, and a click on the chip brings it back.
TEST_F(EndToEndLivePanels, TheRealLiveViewTakesNotesFromTheKeyboardAndCollapsesToTheChipAndBack)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    windows_.liveCallView
        = [this] { return views_->component(QStringLiteral("LiveCallPanelView"), QStringLiteral("Calls")); };
    makeOverlay();
    auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
    auto lines = std::make_shared<CorvelleUI::LiveTranscriptListModel>(transcript);
    auto note = std::make_shared<CorvelleUI::LiveNoteModel>();
    overlay_->show(lines, "", note, nullptr);
    transcript->appendFinal({ { " Shall we start with pricing?", true, 1000, 2500 } }, CallPipeline::CallSpeaker::them);

    QQuickItem* myNotesTab = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (myNotesTab = find("tab-mynotes")) != nullptr; }));
    QQuickWindow* panel = windowOf(myNotesTab);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(panel->winId()).viewable; }));
    pump(std::chrono::milliseconds(400));
    EXPECT_EQ(panel->geometry().size(), QSize(400, 560));
    EXPECT_NE(GhostX11::activeWindow(), panel->winId()) << "shown without taking the keyboard";

    const auto click = [&](QQuickItem* item) {
        const QPoint at = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        GhostX11::movePointer(at.x(), at.y());
        pump(std::chrono::milliseconds(150));
        PlatformTests::pressLeftButton();
        pump(std::chrono::milliseconds(60));
        PlatformTests::releaseLeftButton();
        pump(std::chrono::milliseconds(150));
    };
    click(myNotesTab);
    ASSERT_TRUE(pumpUntil([&] { return overlay_->selection()->tab() == CorvelleUI::LiveCallTab::mynotes; }));
    QQuickItem* editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (editor = find("my-notes-editor")) != nullptr; }));
    pump(std::chrono::milliseconds(200));
    click(editor);
    ASSERT_TRUE(pumpUntil([&] { return editor->hasActiveFocus() && GhostX11::activeWindow() == panel->winId(); }))
        << "a press into the editor gives it the keyboard";
    for (const char* key : { "o", "k" }) {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }
    ASSERT_TRUE(pumpUntil([&] { return editor->property("text").toString() == QStringLiteral("ok"); }));
    ASSERT_TRUE(pumpUntil([&] { return !saved_.empty(); }));
    EXPECT_EQ(saved_.back(), QStringLiteral("ok"));

    click(find("collapse"));
    QQuickItem* chip = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (chip = find("chip-press")) != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return !overlay_->isExpanded() && !panel->isVisible(); }));
    QQuickWindow* chipWindow = windowOf(chip);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(chipWindow->winId()).viewable; }));
    pump(std::chrono::milliseconds(300));
    click(chip);
    ASSERT_TRUE(pumpUntil([&] { return overlay_->isExpanded() && panel->isVisible(); }));
    // The notes live in the panel's state, not in the tab: still there after the round trip.
    ASSERT_TRUE(pumpUntil([&] { return (editor = find("my-notes-editor")) != nullptr; }));
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("ok"));
    overlay_->closePanel();
    EXPECT_EQ(saved_.back(), QStringLiteral("ok"));
}

// The real view, as the program gives it, is compiled on the panels' loader thread: the panel is
// made while it compiles, with its host and no view yet, and the view comes once the event loop
// has had the compiled component. A panel closed meanwhile stays closed when it comes.
TEST_F(EndToEndLivePanels, TheRealLiveViewIsCompiledOffTheUIThreadAndComesIntoThePanelOnceCompiled)
{
    // The view's holder in the panel, shown or not.
    const auto holder = [] () -> QQuickItem* {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
                if (auto* item = named(quick->contentItem(), QStringLiteral("live-call-view"))) {
                    return item;
                }
            }
        }
        return nullptr;
    };
    const auto viewOf = [](QQuickItem* loader) { return loader->property("item").value<QObject*>(); };
    for (const bool closedBeforeTheView : { false, true }) {
        SCOPED_TRACE(closedBeforeTheView ? "closed before the view came" : "left open");
        // A new engine each time, which has compiled nothing yet.
        auto views = std::make_shared<CorvelleUI::PanelViews>();
        windows_.views = views;
        windows_.liveCallView = [views = std::weak_ptr<CorvelleUI::PanelViews>(views)] {
            return CorvelleApp::quickViews().liveCallPanelView(views.lock());
        };
        makeOverlay();
        auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
        auto lines = std::make_shared<CorvelleUI::LiveTranscriptListModel>(transcript);
        auto note = std::make_shared<CorvelleUI::LiveNoteModel>();
        overlay_->show(lines, "", note, nullptr);

        QQuickItem* loader = holder();
        ASSERT_NE(loader, nullptr) << "the panel's host is made at once";
        // A Loader's status: 1 ready, 2 loading.
        EXPECT_EQ(loader->property("status").toInt(), 2) << "the view was compiled before the panel was made";
        EXPECT_EQ(viewOf(loader), nullptr);
        QQuickWindow* panel = loader->window();
        ASSERT_NE(panel, nullptr);
        if (closedBeforeTheView) {
            overlay_->closePanel();
        }
        ASSERT_TRUE(pumpUntil([&] { return viewOf(loader) != nullptr; })) << "the view never came";
        EXPECT_EQ(loader->property("status").toInt(), 1);
        EXPECT_NE(named(loader, QStringLiteral("tab-mynotes")), nullptr) << "the real view, with its tabs";
        pump(std::chrono::milliseconds(300));
        EXPECT_EQ(panel->isVisible(), !closedBeforeTheView);
        EXPECT_EQ(overlay_->isExpanded(), !closedBeforeTheView);
        overlay_.reset();
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows_.views = views_;
    }
}

// The real overlay view, as the program gives it, is compiled on the panels' loader thread: the
// chat opens at once with its window off screen and no view, and comes forward with the keyboard
// in its composer once compiled. A chat closed meanwhile stays closed; one closed and opened again
// meanwhile comes once, open.
TEST_F(EndToEndLivePanels, TheRealOverlayViewIsCompiledOffTheUIThreadAndTheChatComesOnceCompiled)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    GhostX11::Window active = 0;
    ASSERT_TRUE(pumpUntil([&] { return (active = GhostX11::activeWindow()) != 0; }));
    // The chat's windows, shown or not.
    const auto chatWindows = [] {
        std::vector<QWindow*> windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->inherits("CorvelleUI::ZibboOverlayPanel")) {
                windows.push_back(window);
            }
        }
        return windows;
    };
    const auto visibleChats = [&] {
        const auto all = chatWindows();
        return std::count_if(all.begin(), all.end(), [](QWindow* window) { return window->isVisible(); });
    };
    enum class Meanwhile { nothing, closed, closedAndOpenedAgain };
    for (const auto meanwhile : { Meanwhile::nothing, Meanwhile::closed, Meanwhile::closedAndOpenedAgain }) {
        SCOPED_TRACE(meanwhile == Meanwhile::nothing ? "left to come"
                : meanwhile == Meanwhile::closed     ? "closed before it came"
                                                     : "closed and opened again before it came");
        // A new engine each time, which has compiled nothing yet.
        auto views = std::make_shared<CorvelleUI::PanelViews>();
        windows_.views = views;
        windows_.overlayView = [views = std::weak_ptr<CorvelleUI::PanelViews>(views)] {
            return CorvelleApp::quickViews().assistantOverlayView(views.lock());
        };
        auto chat = std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {});
        auto services = overlayServices(std::make_shared<StillGhost>(), chat);
        services.palette = [] { return QVariant::fromValue(CorvelleUI::HubPalette::day()); };
        assistant_ = CorvelleApp::ZibboOverlayController::create(std::move(services));

        assistant_->show();
        ASSERT_NE(assistant_->panel(), nullptr) << "the chat is open from the show on";
        ASSERT_EQ(chatWindows().size(), 1u) << "its window is made at once";
        QWindow* first = chatWindows().front();
        EXPECT_FALSE(first->isVisible()) << "the view was compiled before the show returned";
        QQmlComponent* view = views->compiling(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant"));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isLoading());
        if (meanwhile != Meanwhile::nothing) {
            assistant_->closePanel();
            EXPECT_EQ(assistant_->panel(), nullptr);
        }
        if (meanwhile == Meanwhile::closedAndOpenedAgain) {
            assistant_->show();
        }
        ASSERT_TRUE(pumpUntil([&] { return view->isReady(); })) << "the view never compiled";
        if (meanwhile == Meanwhile::closed) {
            pump(std::chrono::milliseconds(500));
            EXPECT_EQ(visibleChats(), 0) << "a chat closed while its view compiled came anyway";
            EXPECT_EQ(GhostX11::activeWindow(), active) << "the keyboard stayed where it was";
        } else {
            QQuickItem* editor = nullptr;
            ASSERT_TRUE(pumpUntil([&] { return (editor = find("composer-editor")) != nullptr; }))
                << "the view never came";
            QQuickWindow* window = windowOf(editor);
            ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == window->winId(); }))
                << "made key once it came";
            ASSERT_TRUE(pumpUntil([&] { return editor->hasActiveFocus(); }));
            EXPECT_EQ(visibleChats(), 1);
            PlatformTests::pressKey("c");
            PlatformTests::releaseKey("c");
            EXPECT_TRUE(pumpUntil([&] { return editor->property("text").toString() == "c"; }));
            PlatformTests::pressKey("Escape");
            PlatformTests::releaseKey("Escape");
            ASSERT_TRUE(pumpUntil([&] { return assistant_->panel() == nullptr; }));
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == active; }));
        }
        assistant_.reset();
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windows_.views = views_;
    }
}

// The header of the real view moves the window as a title bar does, and the ghost's perch goes
// with the card to where it is let go.
TEST_F(EndToEndLivePanels, DraggingTheRealOverlayByItsHeaderMovesTheGhostsPerchWithIt)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    windows_.overlayView = [this] { return views_->component(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant")); };
    // A fresh engine may finish compiling the view on a later turn of the event loop.
    ASSERT_TRUE(pumpUntil([&] { return windows_.overlayView() != nullptr; }));
    auto chat = std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {});
    auto ghost = std::make_shared<PerchingGhost>();
    auto services = overlayServices(ghost, chat);
    assistant_ = CorvelleApp::ZibboOverlayController::create(std::move(services));

    assistant_->show();
    QQuickItem* title = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (title = find("overlay-title")) != nullptr; }));
    QQuickWindow* window = windowOf(title);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
    pump(std::chrono::milliseconds(400));
    ASSERT_EQ(ghost->perches.size(), 1u);
    EXPECT_EQ(ghost->perches.front(), assistant_->panel()->frame()) << "perched on the card where it opened";
    ghost->moves.clear();

    // Grabbed in the header's empty stretch beside the title. The window manager may hold the
    // window a few points at another window's edge, so it needs only to come most of the way.
    const QPoint before = window->position();
    const QPoint grab = title->mapToGlobal(QPointF(title->width() + 40, title->height() / 2)).toPoint();
    dragBy(grab, QPoint(-90, 70),
        [&] { return window->position().x() <= before.x() - 60 && window->position().y() >= before.y() + 40; });
    pump(std::chrono::milliseconds(300));
    const QPoint after = window->position();
    EXPECT_LE(after.x(), before.x() - 60);
    EXPECT_GE(after.y(), before.y() + 40);

    ASSERT_FALSE(ghost->moves.empty()) << "the perch follows the moving card";
    const Rect rested = assistant_->panel()->frame();
    EXPECT_EQ(ghost->moves.back(), rested) << "the perch is on the card where it was let go";
    EXPECT_EQ(rested.size, ghost->perches.front().size);
    EXPECT_DOUBLE_EQ(rested.minX() - ghost->perches.front().minX(), after.x() - before.x());
    EXPECT_EQ(ghost->ended, 0) << "moving the card keeps the perch";

    assistant_->closePanel();
    EXPECT_GE(ghost->ended, 1) << "closing ends the perch";
    assistant_.reset();
    pump();
}

// After a real turn in the real view the overlay counts 90 quiet seconds down and closes; opened
// again within 30 seconds it shows the same conversation, later a new chat.
TEST_F(EndToEndLivePanels, TheRealOverlayClosesAfter90QuietSecondsAndReopensOnItsConversationOnlyWithin30Seconds)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    windows_.overlayView = [this] { return views_->component(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant")); };
    ASSERT_TRUE(pumpUntil([&] { return windows_.overlayView() != nullptr; }));
    auto store = std::make_shared<Store::MemoryStore>();
    auto timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    double clock = 1'000'000;
    auto executor = std::make_shared<Support::ThreadPoolExecutor>();
    auto chat = chatOver(store, executor);
    CorvelleApp::ZibboOverlayController::Services services;
    services.character = std::make_shared<PerchingGhost>();
    services.viewModel = chat;
    // As the application gives it: a view made without its required palette leaves the
    // component in error, and the next opening would find no view.
    services.palette = [] { return QVariant::fromValue(CorvelleUI::HubPalette::day()); };
    services.recordingActive = [] { return false; };
    services.now = [&clock] { return Support::Date::fromSecondsSince1970(clock); };
    services.makeWindow = windows_.overlayWindows();
    services.screens = screens_;
    services.timers = timers;
    assistant_ = CorvelleApp::ZibboOverlayController::create(std::move(services));

    // The keyboard's way into the composer is the case above; here the question is asked
    // through the model, so nothing hangs on which window the desktop activates.
    const auto composerOfOpenOverlay = [&]() -> QQuickItem* {
        QQuickItem* editor = nullptr;
        return pumpUntil([&] { return (editor = find("composer-editor")) != nullptr; }) ? editor : nullptr;
    };
    assistant_->show();
    QQuickItem* editor = composerOfOpenOverlay();
    ASSERT_NE(editor, nullptr);
    QQuickWindow* window = windowOf(editor);
    EXPECT_FALSE(assistant_->countdownRunning()) << "opened quiet, nothing counts down";
    ASSERT_TRUE(chat->send(QStringLiteral("what did we ship first?")));
    const auto answeredAndQuiet = [&] {
        return chat->transcript()->messages().size() == 2 && !chat->phase().thinking
            && chat->revealingMessageID() == std::nullopt
            && assistant_->countdownRunning();
    };
    ASSERT_TRUE(pumpUntil(answeredAndQuiet)) << "the turn is answered, its reveal played, and the countdown runs";
    pump(std::chrono::milliseconds(300));
    ASSERT_TRUE(answeredAndQuiet());
    const auto conversation = chat->selectedID();
    ASSERT_TRUE(conversation);

    timers->advance(89.5);
    pump();
    EXPECT_NE(assistant_->panel(), nullptr);
    EXPECT_TRUE(window->isVisible());
    timers->advance(1);
    ASSERT_TRUE(pumpUntil([&] { return assistant_->panel() == nullptr && !window->isVisible(); }))
        << "90 quiet seconds close it";

    // 20 seconds later: the same conversation, its messages in the view.
    clock += 20;
    assistant_->show();
    ASSERT_NE(composerOfOpenOverlay(), nullptr);
    EXPECT_EQ(chat->selectedID(), conversation);
    ASSERT_TRUE(pumpUntil([&] {
        QQuickItem* list = find("message-list");
        return chat->transcript()->messages().size() == 2 && list != nullptr && list->property("count").toInt() == 2;
    })) << "the reopened overlay lists the question and its answer";
    assistant_->closePanel();

    // 31 seconds after that: a new chat.
    clock += 31;
    assistant_->show();
    ASSERT_NE(composerOfOpenOverlay(), nullptr);
    EXPECT_EQ(chat->selectedID(), std::nullopt);
    EXPECT_TRUE(chat->isEmptyChat());
    EXPECT_TRUE(pumpUntil([&] {
        QQuickItem* list = find("message-list");
        return list == nullptr || list->property("count").toInt() == 0;
    })) << "a new chat lists nothing";
    EXPECT_EQ(store->conversations().size(), 1u);
    assistant_->closePanel();
    assistant_.reset();
    pump();
}

} // namespace
