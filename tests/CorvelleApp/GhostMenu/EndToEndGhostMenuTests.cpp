// The ghost's menu and the main menu's key commands in real windows on the private desktop: the
// menu driven by the keyboard over another application's focused field, its picture with the
// mixed mark, and Ctrl+Q, W, M beside the editing keys in a window of ours.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "CorvelleApp/GhostMenu/GhostMenu.h"
#include "CorvelleApp/GhostMenu/GhostMenuArea.h"
#include "CorvelleApp/GhostMenu/MainMenu.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Store/MemoryModeStore.h"
#include "Store/ModeCatalog.h"
#include "CorvelleApp/TestApplication.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndGhostMenuTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;

// The private desktop is the end-to-end suites' (EndToEndDictationTests.cpp starts it for every
// suite named EndToEnd…).

void tap(const std::string& key, const char* modifier = nullptr, const char* second = nullptr)
{
    if (modifier != nullptr) {
        PlatformTests::pressKey(modifier);
    }
    if (second != nullptr) {
        PlatformTests::pressKey(second);
    }
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    if (second != nullptr) {
        PlatformTests::releaseKey(second);
    }
    if (modifier != nullptr) {
        PlatformTests::releaseKey(modifier);
    }
}

std::filesystem::path picturesFolder()
{
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    return pictures != nullptr ? std::filesystem::path(pictures) : std::filesystem::temp_directory_path();
}

class EndToEndGhostMenu : public ::testing::Test {
protected:
    EndToEndGhostMenu() { catalog->map("org.corvelle.GtkTextWindow", "builtin.doc"); }

    static void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
    {
        CorvelleAppTests::TestApplication::pump(duration);
    }
    static bool pumpUntil(const std::function<bool()>& condition)
    {
        return CorvelleAppTests::TestApplication::pumpUntil(condition);
    }

    CorvelleAppTests::TestApplication application_ { "xcb" };
    std::shared_ptr<Store::ModeCatalog> catalog
        = std::make_shared<Store::ModeCatalog>(std::make_shared<Store::MemoryModeStore>());
};

} // namespace

TEST_F(EndToEndGhostMenu, TheKeyboardPicksAModeInTheMenuWhileTheFieldInFrontKeepsTheFocus)
{
    using Toolkit = PlatformTests::TestTextWindow::Toolkit;
    for (const auto toolkit : { Toolkit::gtk, Toolkit::qt }) {
        SCOPED_TRACE(toolkit == Toolkit::gtk ? "GTK text window" : "Qt text window");
        catalog->sessionOverrideID.set(std::nullopt);
        PlatformTests::TestTextWindow field(toolkit);
        ASSERT_TRUE(field.waitUntilFocused());
        GhostX11::Window active = 0;
        ASSERT_TRUE(pumpUntil([&] { return (active = GhostX11::activeWindow()) != 0; }));
        const auto focus = GhostX11::inputFocus();

        // The field's application is in front, and it is mapped to Doc / PRD.
        auto ghost = CorvelleApp::GhostMenu::create({
            .catalog = catalog,
            .frontmost = std::make_shared<DictationCore::MockFrontmostProvider>("org.corvelle.GtkTextWindow"),
            .ghostName = [] { return std::string("Zib"); },
            .shareVisible = [] { return true; },
            .lastDictation = [] { return std::optional<std::string>("the last take"); },
        });
        auto menu = ghost->buildMenu();
        menu->popup(QPoint(200, 120));
        ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }));
        pump(std::chrono::milliseconds(300));

        if (toolkit == Toolkit::gtk) {
            const auto shot = GhostX11::screenshot();
            QImage image(shot.width, shot.height, QImage::Format_RGB32);
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    image.setPixel(x, y, 0xFF000000 | shot.at(x, y));
                }
            }
            const auto path = picturesFolder() / "ghost-menu-open.png";
            image.copy(menu->geometry().adjusted(-4, -4, 4, 4)).save(QString::fromStdString(path.string()));
            std::cout << "picture: " << path.string() << "\n";

            // The dash: a short run of dark pixels on the middle row of the mark column of
            // "Doc / PRD", and none on the rows above and below it, nor in "Email"'s column.
            const auto markColumn = [&](const QString& title) {
                for (auto* action : menu->actions()) {
                    if (action->text() == title) {
                        const QRect row = menu->actionGeometry(action).translated(menu->geometry().topLeft());
                        return QRect(row.left() + 4, row.top(), 16, row.height());
                    }
                }
                return QRect();
            };
            const auto darkIn = [&](const QRect& area, int fromY, int toY) {
                int dark = 0;
                for (int y = area.top() + fromY; y <= area.top() + toY; ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                    }
                }
                return dark;
            };
            const QRect doc = markColumn(QStringLiteral("Doc / PRD"));
            ASSERT_FALSE(doc.isNull());
            const int middle = doc.height() / 2;
            EXPECT_GE(darkIn(doc, middle - 1, middle + 1), 8) << "a dash across the column";
            EXPECT_EQ(darkIn(doc, 0, middle - 4), 0) << "nothing above the dash";
            EXPECT_EQ(darkIn(doc, middle + 4, doc.height() - 1), 0) << "nothing below it";
            EXPECT_EQ(darkIn(markColumn(QStringLiteral("Email")), 0, doc.height() - 1), 0) << "no mark on Email";
            EXPECT_GE(darkIn(markColumn(QStringLiteral("Auto — match the app")), 0, doc.height() - 1), 8)
                << "Auto's check mark";
        }

        // Down through the entries to Email, then Return.
        QAction* email = nullptr;
        for (auto* action : menu->actions()) {
            email = action->text() == QStringLiteral("Email") ? action : email;
        }
        ASSERT_NE(email, nullptr);
        for (int presses = 0; presses < 30 && menu->activeAction() != email; ++presses) {
            tap("Down");
            pump(std::chrono::milliseconds(60));
        }
        ASSERT_EQ(menu->activeAction(), email) << "the menu takes the arrow keys";
        tap("Return");
        EXPECT_TRUE(pumpUntil(
            [&] { return catalog->sessionOverrideID.value() == std::optional<std::string>("builtin.email"); }));
        EXPECT_TRUE(pumpUntil([&] { return !menu->isVisible(); }));
        pump(std::chrono::milliseconds(200));
        EXPECT_EQ(GhostX11::activeWindow(), active);
        EXPECT_EQ(GhostX11::inputFocus(), focus);

        // The field still takes the keys.
        tap("k");
        EXPECT_EQ(field.waitForText("k", [] { pump(); }), "k");
    }
}

TEST_F(EndToEndGhostMenu, WhileAWindowOfOursIsActiveNoApplicationIsInFront)
{
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    const auto wouldResolve = [](const QMenu& menu) {
        for (const auto* action : menu.actions()) {
            if (action->property("ghostMenuMixed").toBool()) {
                return action->text().toStdString();
            }
        }
        return std::string();
    };
    CorvelleApp::GhostMenuArea area({
        .catalog = catalog,
        .frontmost = std::make_shared<DictationCore::MockFrontmostProvider>("org.corvelle.GtkTextWindow"),
    });
    pump(std::chrono::milliseconds(200));
    EXPECT_EQ(wouldResolve(*area.menu()->buildMenu()), "Doc / PRD");

    QWidget ours;
    ours.resize(200, 100);
    ours.show();
    ASSERT_TRUE(pumpUntil([&] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    EXPECT_EQ(wouldResolve(*area.menu()->buildMenu()), "Clean-up");
}

TEST_F(EndToEndGhostMenu, CtrlQWAndMReachTheCommandsAndTheEditingKeysStayTheTextAreas)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 320; height: 200; visible: true; title: "notes"
            TextArea { objectName: "editor"; anchors.fill: parent; focus: true }
        })",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    auto* editor = window->findChild<QQuickItem*>(QStringLiteral("editor"));
    ASSERT_NE(editor, nullptr);

    int quits = 0;
    int closes = 0;
    const auto mainMenu = CorvelleApp::MainMenu::create([&] { ++quits; });
    mainMenu->attach(*window, [&] { ++closes; });
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
    const QPoint inside = window->mapToGlobal(QPoint(40, 40));
    GhostX11::click(inside.x(), inside.y());
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == window->winId() && window->isActive(); }));
    const auto text = [&] { return editor->property("text").toString().toStdString(); };

    for (const char* key : { "h", "i" }) {
        tap(key);
    }
    ASSERT_TRUE(pumpUntil([&] { return text() == "hi"; })) << text();
    tap("a", "Control_L");
    tap("c", "Control_L");
    EXPECT_TRUE(pumpUntil([] { return QGuiApplication::clipboard()->text() == QStringLiteral("hi"); }));
    tap("x", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return text().empty(); })) << text();
    tap("v", "Control_L");
    tap("v", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return text() == "hihi"; })) << text();
    tap("z", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return text() == "hi"; })) << text();
    tap("z", "Control_L", "Shift_L");
    EXPECT_TRUE(pumpUntil([&] { return text() == "hihi"; })) << text();
    EXPECT_EQ(quits + closes, 0) << "the editing keys reach no command";

    tap("w", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return closes == 1; }));
    tap("q", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return quits == 1; }));
    EXPECT_EQ(text(), "hihi") << "no command types into the editor";
    tap("m", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return window->visibility() == QWindow::Minimized; }));
    EXPECT_TRUE(pumpUntil([&] { return !GhostX11::readBack(window->winId()).viewable; })) << "iconified";

    // Without a close of its own, Ctrl+W closes the window.
    QWidget plain;
    plain.resize(200, 100);
    plain.show();
    ASSERT_TRUE(pumpUntil([&] { return plain.windowHandle() && plain.isActiveWindow(); }));
    mainMenu->attach(*plain.windowHandle());
    tap("w", "Control_L");
    EXPECT_TRUE(pumpUntil([&] { return !plain.isVisible(); }));
}

} // namespace EndToEndGhostMenuTests
