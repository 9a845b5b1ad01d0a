// A key panel and the resize grip on the private desktop (Xvfb and openbox): the panel shows
// without taking the focus from the text window, takes it when the user presses into its
// editor, and its grip resizes it around its top-left corner.
#include "CorvelleUI/KeyPanel.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/Panels/CallPromptPanel.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "CorvelleUI/ResizeGripItem.h"

#include <algorithm>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "GhostWindowTestTools.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/FloatingPanels.h"
#include "Platform/QtMainThreadTimers.h"
#include "Platform/QtScreenList.h"
#include "Platform/TestServicesEnvironment.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "PointerButton.h"
#include "Support/MainQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace PlatformTests {
namespace {

[[maybe_unused]] ::testing::Environment* const desktop
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "desktop",
        .description = "the private desktop",
        .suitePrefixes = { "X11KeyPanel", "X11CallPrompt" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } }));

// The text window's field reports its focus a moment before the window manager names the window
// active: the active window once it is one of the text window's, 0 if it never becomes one.
GhostX11::Window activeWindowOf(const TestTextWindow& text)
{
    GhostX11::Window active = 0;
    const bool found = waitUntil([&] {
        active = GhostX11::activeWindow();
        const auto windows = GhostX11::windowsOfProcess(text.processId());
        return std::find(windows.begin(), windows.end(), active) != windows.end();
    });
    return found ? active : 0;
}

// A key panel of 420 × 300 holding the resize container with an editor that takes the focus
// when pressed, as the larger panels' editors do.
const char* const panelView = R"(
import QtQuick
import CorvelleUI

ResizeContainerView {
    Rectangle {
        color: "#f4f6fb"
        TextEdit {
            id: editor
            objectName: "editor"
            x: 20; y: 20; width: 300; height: 120
            font.pixelSize: 16
            TapHandler { onPressedChanged: if (pressed) editor.Window.window.takeFocus() }
        }
    }
}
)";

// Our floating panels' traits on this desktop, as the application gives them.
CorvelleUI::PanelWindowSystem floatingPanels()
{
    CorvelleUI::PanelWindowSystem system;
    system.prepare = [](QWindow& window) { Platform::FloatingPanels::prepare(window); };
    system.show = [](QWindow& window, int level) { Platform::FloatingPanels::show(window, level); };
    system.hide = [](QWindow& window) { Platform::FloatingPanels::hide(window); };
    system.toScreen
        = [](const CharacterKit::Rect& rect) { return Platform::DesktopCoordinates::current().toScreen(rect); };
    return system;
}

bool waitWithEvents(const std::function<bool()>& condition)
{
    return waitUntil(condition, std::chrono::seconds(10), [] { QCoreApplication::processEvents(); });
}

class X11KeyPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        panel_ = std::make_unique<CorvelleUI::KeyPanel>(floatingPanels());
        panel_->setGeometry(300, 200, 420, 300);
        panel_->setMinimumSize(QSize(400, 260));

        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(engine_.get());
        component.setData(panelView, QUrl(QStringLiteral("qrc:/KeyPanelTest.qml")));
        content_ = qobject_cast<QQuickItem*>(component.create());
        ASSERT_NE(content_, nullptr) << component.errorString().toStdString();
        content_->setParentItem(panel_->contentItem());
        content_->setSize(panel_->size());
        QObject::connect(panel_.get(), &QWindow::widthChanged, content_, [this](int w) { content_->setWidth(w); });
        QObject::connect(panel_.get(), &QWindow::heightChanged, content_, [this](int h) { content_->setHeight(h); });
    }

    void TearDown() override
    {
        delete content_;
        panel_.reset();
        engine_.reset();
        application_.reset();
    }

    bool waitFor(const std::function<bool()>& condition) { return waitWithEvents(condition); }
    void settle()
    {
        waitUntil([] { return false; }, std::chrono::milliseconds(300), [] { QCoreApplication::processEvents(); });
    }

    int argc_ = 1;
    char name_[16] = "PlatformTests";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QGuiApplication> application_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<CorvelleUI::KeyPanel> panel_;
    QQuickItem* content_ = nullptr;
};

TEST_F(X11KeyPanelTest, TakesTheFocusOnlyWhenTheUserPressesIntoItsEditor)
{
    TestTextWindow text(TestTextWindow::Toolkit::gtk, "org.corvelle.KeyPanelProbe");
    ASSERT_TRUE(text.waitUntilFocused());
    const GhostX11::Window textWindow = activeWindowOf(text);
    ASSERT_NE(textWindow, 0U);
    auto source
        = std::make_shared<Platform::X11FrontmostApplicationSource>(std::make_shared<Support::ManualMainQueue>());
    ASSERT_TRUE(waitFor([&] {
        const auto now = source->frontmost();
        return now && now->processId == text.processId();
    }));

    auto* editor = content_->findChild<QQuickItem*>(QStringLiteral("editor"));
    ASSERT_NE(editor, nullptr);
    const auto pressIntoEditor = [&] {
        const QPoint inEditor = editor->mapToGlobal(QPointF(40, 30)).toPoint();
        GhostX11::click(inEditor.x(), inEditor.y());
        return waitFor([&] { return panel_->isActive(); });
    };

    // Shown, the panel leaves the focus where it is.
    panel_->showPanel();
    ASSERT_TRUE(waitFor([&] { return GhostX11::readBack(panel_->winId()).viewable; }));
    settle();
    EXPECT_EQ(GhostX11::activeWindow(), textWindow);
    EXPECT_FALSE(panel_->acceptsFocus());

    // A press into its editor makes it the active window, and our own application frontmost.
    ASSERT_TRUE(pressIntoEditor());
    EXPECT_EQ(GhostX11::topLevelOf(GhostX11::activeWindow()), GhostX11::topLevelOf(panel_->winId()));
    EXPECT_TRUE(panel_->acceptsFocus());
    ASSERT_TRUE(waitFor([&] {
        const auto now = source->frontmost();
        return now && now->processId == getpid();
    }));
    const auto ours = source->frontmost();

    // Hidden, it hands the focus back and shows without it the next time.
    panel_->hidePanel();
    ASSERT_TRUE(waitFor([&] { return GhostX11::activeWindow() == textWindow; }));
    EXPECT_FALSE(panel_->acceptsFocus());

    // The frontmost provider, which knows our own identifier, keeps the text window's
    // application for the modes while the panel has the keyboard.
    const auto lookup = [source] {
        const auto now = source->frontmost();
        return now ? now->identifier : std::nullopt;
    };
    auto provider = DictationCore::WorkspaceFrontmostProvider::create(ours->identifier, lookup, nullptr);
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.corvelle.KeyPanelProbe");
    panel_->showPanel();
    settle();
    EXPECT_EQ(GhostX11::activeWindow(), textWindow);
    ASSERT_TRUE(pressIntoEditor());
    ASSERT_TRUE(waitFor([&] {
        const auto now = source->frontmost();
        return now && now->processId == getpid();
    }));
    EXPECT_EQ(provider->frontmostBundleID(), std::nullopt) << "our own window is never the frontmost application";
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.corvelle.KeyPanelProbe");
}

TEST_F(X11KeyPanelTest, TheGripResizesAroundTheTopLeftCornerNeverBelowTheMinimum)
{
    panel_->showPanel();
    ASSERT_TRUE(waitFor([&] { return GhostX11::readBack(panel_->winId()).viewable; }));
    settle();
    const QRect before = panel_->geometry();
    auto* grip = content_->findChild<CorvelleUI::ResizeGripItem*>(QStringLiteral("resize-grip"));
    ASSERT_NE(grip, nullptr);
    int ended = 0;
    QObject::connect(grip, &CorvelleUI::ResizeGripItem::resizeEnded, [&ended] { ++ended; });
    const QPoint start = grip->mapToGlobal(QPointF(9, 9)).toPoint();

    // The first press into the inactive panel already resizes it.
    GhostX11::movePointer(start.x(), start.y());
    settle();
    pressLeftButton();
    settle();
    GhostX11::movePointer(start.x() + 60, start.y() + 40);
    ASSERT_TRUE(waitFor([&] { return panel_->geometry().width() == before.width() + 60; }));
    EXPECT_EQ(panel_->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(panel_->geometry().height(), before.height() + 40);

    // Up and left past the minimum: the window stops at its minimum size, its corner in place.
    GhostX11::movePointer(start.x() - 200, start.y() - 200);
    ASSERT_TRUE(waitFor([&] { return panel_->geometry().size() == QSize(400, 260); }));
    EXPECT_EQ(panel_->geometry().topLeft(), before.topLeft());
    releaseLeftButton();
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));

    // The window manager applies the last size a moment after Qt asked for it.
    GhostX11::Geometry onScreen;
    waitFor([&] {
        onScreen = GhostX11::geometry(panel_->winId());
        return onScreen.width == 400 && onScreen.height == 260;
    });
    EXPECT_EQ(onScreen.width, 400);
    EXPECT_EQ(onScreen.height, 260);
    EXPECT_EQ(onScreen.x, before.x());
    EXPECT_EQ(onScreen.y, before.y());
}

TEST(X11CallPrompt, AClickOnRecordRunsItsActionWhileTheTextWindowKeepsTheFocus)
{
    int argc = 1;
    char name[] = "PlatformTests";
    char* argv[] = { name, nullptr };
    QGuiApplication application(argc, argv);
    TestTextWindow text(TestTextWindow::Toolkit::gtk, "org.corvelle.CallPromptProbe");
    ASSERT_TRUE(text.waitUntilFocused());
    const GhostX11::Window textWindow = activeWindowOf(text);
    ASSERT_NE(textWindow, 0U);

    auto host
        = std::make_shared<CorvelleUI::QuickPanelHost>(std::make_shared<CorvelleUI::PanelViews>(), floatingPanels());
    auto prompt = CorvelleUI::CallPromptPanel::create(
        { host, std::make_shared<Platform::QtMainThreadTimers>(), std::make_shared<Platform::QtScreenList>() });
    int recorded = 0;
    bool shownWhenRecorded = true;
    prompt->onRecord = [&] {
        ++recorded;
        shownWhenRecorded = host->isShown();
    };
    prompt->show("Zoom", { CharacterKit::Rect(200, 300, 150, 200), false });
    ASSERT_TRUE(host->item() != nullptr);
    ASSERT_TRUE(waitWithEvents([&] { return GhostX11::readBack(host->window()->winId()).viewable; }));
    auto* record = host->item()->findChild<QQuickItem*>(QStringLiteral("call-prompt-record"));
    ASSERT_NE(record, nullptr);
    waitUntil([] { return false; }, std::chrono::milliseconds(300), [] { QCoreApplication::processEvents(); });
    EXPECT_EQ(GhostX11::activeWindow(), textWindow);
    EXPECT_EQ(host->window()->width(), 280);

    // On the Record pill's padding, the first click.
    const QPoint onPadding = record->mapToGlobal(QPointF(4, record->height() / 2)).toPoint();
    GhostX11::click(onPadding.x(), onPadding.y());
    ASSERT_TRUE(waitWithEvents([&] { return recorded == 1; }));
    EXPECT_FALSE(shownWhenRecorded) << "the prompt closes before its action runs";
    EXPECT_FALSE(host->isShown());
    waitUntil([] { return false; }, std::chrono::milliseconds(300), [] { QCoreApplication::processEvents(); });
    EXPECT_EQ(GhostX11::activeWindow(), textWindow);
}

// The notepad's content for one show: `body` is the note's text, `closes` counts the close
// cross's action.
CorvelleUI::PanelContent notepadContent(std::string& body, const QString& title, int& closes)
{
    CorvelleUI::PanelContent content;
    content.view = QStringLiteral("NotepadPanelView");
    content.properties.insert(QStringLiteral("title"), title);
    content.model = std::make_shared<CorvelleUI::NotepadNoteModel>(
        [&body] { return body; }, [&body](std::string text) { body = std::move(text); });
    content.actions.emplace(QStringLiteral("onClose"), [&closes] { ++closes; });
    return content;
}

QString textOf(QQuickItem* view, const char* objectName)
{
    auto* item = view->findChild<QQuickItem*>(QString::fromUtf8(objectName));
    return item != nullptr ? item->property("text").toString() : QStringLiteral("<missing>");
}

TEST(X11KeyPanelMadeAhead, TheNextShowTakesTheViewMadeAheadWithItsOwnNoteTitleAndActionsAndLooksTheSame)
{
    int argc = 1;
    char name[] = "PlatformTests";
    char* argv[] = { name, nullptr };
    QGuiApplication application(argc, argv);
    auto host
        = std::make_shared<CorvelleUI::QuickPanelHost>(std::make_shared<CorvelleUI::PanelViews>(), floatingPanels());
    const CorvelleUI::PanelPlacement place = [](const CharacterKit::Size&) { return CharacterKit::Point { 300, 300 }; };
    const auto settle = [] {
        waitUntil([] { return false; }, std::chrono::milliseconds(300),
            [] {
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
    };

    host->prepare(QStringLiteral("NotepadPanelView"));
    settle();
    EXPECT_EQ(host->preparedItem(), nullptr) << "nothing is made before the window is";

    // A view made at its show, as it looks.
    std::string made = "milk and eggs";
    int madeCloses = 0;
    host->show(notepadContent(made, QStringLiteral("Groceries"), madeCloses), place);
    ASSERT_NE(host->item(), nullptr);
    ASSERT_TRUE(waitWithEvents([&] { return GhostX11::readBack(host->window()->winId()).viewable; }));
    settle();
    const QImage madeAtShow = host->window()->grabWindow();
    host->close();

    host->prepare(QStringLiteral("NotepadPanelView"));
    EXPECT_EQ(host->preparedItem(), nullptr) << "made once the caller has returned";
    ASSERT_TRUE(waitWithEvents([&] { return host->preparedItem() != nullptr; }));
    QQuickItem* const ahead = host->preparedItem();

    std::string note = "milk and eggs";
    int closes = 0;
    host->show(notepadContent(note, QStringLiteral("Groceries"), closes), place);
    EXPECT_EQ(host->item(), ahead);
    EXPECT_EQ(host->preparedItem(), nullptr);
    EXPECT_EQ(textOf(ahead, "notepad-title"), QStringLiteral("Groceries"));
    EXPECT_EQ(textOf(ahead, "notepad-editor"), QStringLiteral("milk and eggs"));
    ASSERT_TRUE(waitWithEvents([&] { return GhostX11::readBack(host->window()->winId()).viewable; }));
    settle();
    const QImage takenAhead = host->window()->grabWindow();
    ASSERT_FALSE(takenAhead.isNull());
    EXPECT_EQ(takenAhead.size(), madeAtShow.size());
    EXPECT_TRUE(takenAhead == madeAtShow) << "a view made ahead looks as one made at its show";

    // Its editor and its close cross belong to this show.
    auto* editor = ahead->findChild<QQuickItem*>(QStringLiteral("notepad-editor"));
    ASSERT_NE(editor, nullptr);
    editor->setProperty("text", QStringLiteral("milk, eggs and bread"));
    EXPECT_EQ(note, "milk, eggs and bread");
    EXPECT_EQ(made, "milk and eggs");
    auto* actions = QQmlProperty::read(ahead, QStringLiteral("actions")).value<QObject*>();
    ASSERT_NE(actions, nullptr);
    QMetaObject::invokeMethod(actions, "trigger", Q_ARG(QString, QStringLiteral("onClose")));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(madeCloses, 0);
    host->close();

    // A show that comes before the view is made ahead leaves nothing made ahead behind it.
    host->prepare(QStringLiteral("NotepadPanelView"));
    std::string next = "next";
    int nextCloses = 0;
    host->show(notepadContent(next, QStringLiteral("Next"), nextCloses), place);
    settle();
    EXPECT_EQ(host->preparedItem(), nullptr);
    EXPECT_EQ(textOf(host->item(), "notepad-editor"), QStringLiteral("next"));
    host->close();
}

} // namespace
} // namespace PlatformTests
