#include "CorvelleUI/Hub/ShownItemsAccessibility.h"

#include <map>
#include <memory>
#include <string>

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

// A page with what the hub's pages have: a control that always shows, a drill-in kept hidden
// with its back button and that button's label, a card under a fade, an item the view keeps out
// of the tree itself and a loader that makes a hidden control later.
constexpr const char* shownItemsPage = R"(
import QtQuick
Item {
    width: 400
    height: 300
    property alias drillShown: drill.visible
    property alias fadedOpacity: faded.opacity
    property alias decorationShown: decoration.visible
    property alias laterActive: later.active
    property bool laterShown: false
    Rectangle {
        width: 60; height: 20
        Accessible.role: Accessible.Button
        Accessible.name: "Always here"
    }
    Item {
        id: drill
        visible: false
        anchors.fill: parent
        Rectangle {
            x: 28; y: 22; width: 90; height: 30
            Accessible.role: Accessible.Button
            Accessible.name: "Back"
            Text {
                text: "Back"
                Accessible.role: Accessible.StaticText
                Accessible.name: "Back label"
            }
        }
    }
    Rectangle {
        id: faded
        y: 40; width: 60; height: 20
        opacity: 0
        Accessible.role: Accessible.Button
        Accessible.name: "Faded"
    }
    Rectangle {
        id: decoration
        y: 80; width: 60; height: 20
        Accessible.role: Accessible.Button
        Accessible.name: "Decoration"
        Accessible.ignored: true
    }
    Loader {
        id: later
        y: 120
        active: false
        sourceComponent: Rectangle {
            width: 60; height: 20
            visible: laterShown
            Accessible.role: Accessible.Button
            Accessible.name: "Made later"
        }
    }
}
)";

// One application for the suite: Qt Quick's accessibility factory is installed once a process
// and gone with the first application.
class ShownItemsAccessibility : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
    }
    static inline int argc = 1;
    static inline char name[8] = "shown";
    static inline char* argv[2] = { name, nullptr };
    static inline QGuiApplication* application = nullptr;
};

struct ShownItemsScene {
    ShownItemsScene()
    {
        engine = std::make_unique<QQmlEngine>();
        window = std::make_unique<QQuickWindow>();
        window->resize(400, 300);
        QQmlComponent component(engine.get());
        component.setData(shownItemsPage, QUrl(QStringLiteral("qrc:/ShownItemsPage.qml")));
        page = qobject_cast<QQuickItem*>(component.create());
        if (page == nullptr) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        page->setParentItem(window->contentItem());
        page->setParent(window.get());
    }
    ~ShownItemsScene()
    {
        window.reset();
        engine.reset();
    }

    // Every object of the window's accessibility tree by name, with its extent.
    std::map<std::string, QRect> tree() const
    {
        std::map<std::string, QRect> found;
        collect(QAccessible::queryAccessibleInterface(window.get()), found, 0);
        return found;
    }

    static void collect(QAccessibleInterface* node, std::map<std::string, QRect>& into, int depth)
    {
        if (node == nullptr || depth > 20) {
            return;
        }
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            if (child == nullptr) {
                continue;
            }
            into[child->text(QAccessible::Name).toStdString()] = child->rect();
            collect(child, into, depth + 1);
        }
    }

    void set(const char* property, const QVariant& value)
    {
        page->setProperty(property, value);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* page = nullptr;
};

std::string shownItemsNames(const std::map<std::string, QRect>& tree)
{
    std::string text;
    for (const auto& [name, rect] : tree) {
        text += "\"" + name + "\" " + std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "; ";
    }
    return text;
}

// Every object a client can meet reports where it is: what a client reads first it keeps.
void expectShownItemsExtents(const std::map<std::string, QRect>& tree)
{
    for (const auto& [name, rect] : tree) {
        EXPECT_FALSE(rect.isEmpty()) << name << " is listed with no extent";
    }
}

} // namespace

TEST_F(ShownItemsAccessibility, QtListsHiddenControlsWithNoExtentAndTheGuardKeepsThemOutUntilTheyShow)
{
    ShownItemsScene scene;
    ASSERT_NE(scene.page, nullptr);
    // Left to itself, Qt lists the hidden back button and the faded card, with no extent.
    {
        const auto tree = scene.tree();
        ASSERT_TRUE(tree.count("Back")) << shownItemsNames(tree);
        EXPECT_TRUE(tree.at("Back").isEmpty());
        ASSERT_TRUE(tree.count("Faded")) << shownItemsNames(tree);
        EXPECT_TRUE(tree.at("Faded").isEmpty());
    }

    const auto* guard = new CorvelleUI::ShownItemsAccessibility(*scene.window);
    {
        const auto tree = scene.tree();
        EXPECT_EQ(tree.size(), 1U) << shownItemsNames(tree);
        EXPECT_TRUE(tree.count("Always here")) << shownItemsNames(tree);
        expectShownItemsExtents(tree);
    }

    // The drill-in opens: its button and label join the tree where they are; it closes: they go.
    scene.set("drillShown", true);
    {
        const auto tree = scene.tree();
        ASSERT_TRUE(tree.count("Back")) << shownItemsNames(tree);
        EXPECT_TRUE(tree.count("Back label")) << shownItemsNames(tree);
        EXPECT_EQ(tree.at("Back").size(), QSize(90, 30));
        expectShownItemsExtents(tree);
    }
    scene.set("drillShown", false);
    EXPECT_FALSE(scene.tree().count("Back")) << shownItemsNames(scene.tree());
    EXPECT_FALSE(scene.tree().count("Back label")) << shownItemsNames(scene.tree());

    // The fade ends: the card joins; fully transparent again, it goes.
    scene.set("fadedOpacity", 0.4);
    EXPECT_TRUE(scene.tree().count("Faded")) << shownItemsNames(scene.tree());
    scene.set("fadedOpacity", 0.0);
    EXPECT_FALSE(scene.tree().count("Faded")) << shownItemsNames(scene.tree());

    // What the view keeps out itself stays out, hidden and shown again.
    EXPECT_FALSE(scene.tree().count("Decoration"));
    scene.set("decorationShown", false);
    scene.set("decorationShown", true);
    EXPECT_FALSE(scene.tree().count("Decoration")) << shownItemsNames(scene.tree());

    // A control a loader makes later, hidden, stays out until it shows.
    scene.set("laterActive", true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scene.tree().count("Made later")) << shownItemsNames(scene.tree());
    scene.set("laterShown", true);
    {
        const auto tree = scene.tree();
        ASSERT_TRUE(tree.count("Made later")) << shownItemsNames(tree);
        expectShownItemsExtents(tree);
    }
    EXPECT_EQ(guard->hiddenCount(), 3) << "the closed drill-in's button and label, and the faded card";
}

TEST_F(ShownItemsAccessibility, AControlThatDeclaresItsRoleWhenAssistiveTechnologyStartsIsKeptOutWhileHidden)
{
    // Controls declare their roles only once assistive technology is active: a field of an editor
    // that is hidden while the guard first looks has nothing accessible yet.
    QQmlEngine engine;
    QQuickWindow window;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
Item {
    width: 400
    height: 300
    property alias editorShown: editor.visible
    Item {
        id: editor
        visible: false
        anchors.fill: parent
        TextField { x: 20; y: 20; width: 200; placeholderText: "Untitled note" }
    }
}
)",
        QUrl(QStringLiteral("qrc:/ShownItemsEditor.qml")));
    auto* page = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(page, nullptr) << component.errorString().toStdString();
    page->setParentItem(window.contentItem());
    page->setParent(&window);
    const auto* guard = new CorvelleUI::ShownItemsAccessibility(window);
    EXPECT_EQ(guard->hiddenCount(), 0);

    QAccessible::setActive(true);
    QCoreApplication::processEvents();
    const auto tree = [&] {
        std::map<std::string, QRect> found;
        ShownItemsScene::collect(QAccessible::queryAccessibleInterface(&window), found, 0);
        return found;
    };
    EXPECT_EQ(guard->hiddenCount(), 1) << shownItemsNames(tree());
    EXPECT_TRUE(tree().empty()) << shownItemsNames(tree());
    page->setProperty("editorShown", true);
    QCoreApplication::processEvents();
    const auto shown = tree();
    EXPECT_EQ(shown.size(), 1U) << shownItemsNames(shown);
    expectShownItemsExtents(shown);
    QAccessible::setActive(false);
}
