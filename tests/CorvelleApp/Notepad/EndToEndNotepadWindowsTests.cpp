// The floating notepad's real window on the private desktop, over a Qt field: routed text
// leaves the field focused, a click into the editor makes the notepad active and keys land in
// it, and Insert at cursor brings the field's window back before the note is typed there.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/Notepad/NotepadArea.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleUI/Panels/NotepadPanel.h"
#include "CorvelleUI/DeferredPanelHost.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "DictationCore/TextInserting.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/QtScreenList.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

namespace {

namespace GhostX11 = PlatformTests::GhostX11;

// Types the text as keys into whatever window is active, off the UI thread, as the road's
// keystroke route would for a window without accessible text.
class KeyTyper final : public DictationCore::TextInserting {
public:
    DictationCore::InsertionOutcome insert(std::string_view text, std::function<void()>) override
    {
        for (const char c : text) {
            const std::string key = c == ' ' ? "space" : std::string(1, c);
            PlatformTests::pressKey(key);
            PlatformTests::releaseKey(key);
        }
        const std::lock_guard lock(mutex);
        if (!fieldFound) {
            return DictationCore::InsertionOutcome::routedToNotepad();
        }
        typed.emplace_back(text);
        return DictationCore::InsertionOutcome::inserted(std::nullopt);
    }
    std::mutex mutex;
    std::vector<std::string> typed;
    bool fieldFound = true; // false: the window has no field for the text, which then goes nowhere
};

} // namespace

TEST(EndToEndNotepadWindows, RoutedTextLeavesTheQtFieldFocusedAndInsertAtCursorTypesIntoItAgain)
{
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[16] = "notepad";
    char* argv[2] = { name, nullptr };
    QApplication application(argc, argv);
    const auto pump = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto pumpUntil = [&](const std::function<bool()>& condition) {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), pump);
    };

    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::qt);
    ASSERT_TRUE(field.waitUntilFocused());
    GhostX11::Window active = 0;
    ASSERT_TRUE(pumpUntil([&] { return (active = GhostX11::activeWindow()) != 0; }));

    const auto mainQueue = std::make_shared<CorvelleApp::QtMainQueue>();
    const auto frontmost = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
    const auto typer = std::make_shared<KeyTyper>();
    const auto store = std::make_shared<Store::MemoryStore>();
    auto panels = CorvelleApp::CompanionPanels::create({
        .timers = std::make_shared<CharacterKit::FakeMainThreadTimers>(),
        .screens = std::make_shared<Platform::QtScreenList>(),
        .windowSystem = CorvelleApp::x11PanelWindowSystem(std::make_shared<Platform::CompositorMonitor>()),
        .recoveryPasteboard = [](const std::string&) { return true; },
    });
    std::vector<std::string> notices;
    auto area = CorvelleApp::NotepadArea::create({
        .panels = panels,
        .recordings = store,
        .transport = nullptr,
        .frontmost = frontmost,
        .inserter = typer,
        .showNotice
        = [&notices](const std::string& text, const std::string&, std::function<void()>) { notices.push_back(text); },
        .executor = std::make_shared<Support::ThreadPoolExecutor>(1),
        .mainQueue = mainQueue,
        .clock = std::make_shared<Support::SystemClock>(),
    });

    // Routed text opens the notepad; the field keeps the keyboard.
    area->appendDictation("note");
    auto* host = dynamic_cast<CorvelleUI::QuickPanelHost*>(CorvelleUI::DeferredPanelHost::behind(area->notepadHost().get()));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return host->window() && GhostX11::readBack(host->window()->winId()).viewable; }));
    for (int i = 0; i < 30; ++i) {
        pump();
    }
    EXPECT_EQ(GhostX11::activeWindow(), active) << "the notepad takes no focus";

    // A click into the editor makes it the active window, and keys land in the note.
    auto* editor = host->item()->findChild<QQuickItem*>(QStringLiteral("notepad-editor-area"));
    ASSERT_NE(editor, nullptr);
    const QPoint inEditor = editor->mapToGlobal(QPointF(editor->width() / 2, editor->height() / 2)).toPoint();
    GhostX11::click(inEditor.x(), inEditor.y());
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == host->window()->winId(); }));
    for (const char* key : { "End", "space", "o", "k" }) {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }
    ASSERT_TRUE(pumpUntil([&] { return area->notepad()->body() == "note ok"; })) << area->notepad()->body();

    // Insert at cursor brings the Qt window back, then types the note there.
    auto* insert = host->item()->findChild<QQuickItem*>(QStringLiteral("notepad-insert"));
    ASSERT_NE(insert, nullptr);
    const QPoint onInsert = insert->mapToGlobal(QPointF(insert->width() / 2, insert->height() / 2)).toPoint();
    GhostX11::click(onInsert.x(), onInsert.y());
    EXPECT_EQ(field.waitForText("note ok", pump), "note ok");
    EXPECT_EQ(GhostX11::activeWindow(), active);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(area->notepad()->body(), "note ok") << "the note is unchanged";

    // Back in a window with no field for it, the note goes nowhere, and a notice says so.
    {
        const std::lock_guard lock(typer->mutex);
        typer->fieldFound = false;
    }
    GhostX11::click(onInsert.x(), onInsert.y());
    EXPECT_TRUE(pumpUntil([&] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<std::string> { CorvelleApp::NotepadArea::noFieldNotice });
    EXPECT_EQ(area->notepad()->body(), "note ok") << "the note is unchanged";

    area->closeNotepad();
    pump();
    ASSERT_EQ(store->allRecordings().size(), 1U);
    EXPECT_EQ(store->allRecordings()[0].transcript, "note ok");
}
