#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QSet>

class QQuickItem;
class QQuickWindow;

namespace CorvelleUI {

// Keeps a Qt Quick window's hidden controls out of its accessibility tree, so that assistive
// technology first meets each control while it shows.
//
// Qt's AT-SPI bridge lists every item that carries accessible properties, shown or not, and offers
// an object's position and size only when the object has an extent at the moment a client first
// asks what it offers; clients keep that first answer for the object's lifetime. A control first
// met while hidden (a drill-in's back button, a card that appears later, a row of a page kept off
// screen, a field under a fade) would then never report where it is, even once it shows. Here an
// accessible item that is not visible (itself or through a parent) or fully transparent is marked
// ignored, and unmarked, with a show event, when it shows again. An item its view marked ignored
// itself is left as it is. Items added later (loaders, delegates, pages made lazily) are watched
// as they arrive, and the whole window is looked at again when assistive technology starts
// (controls declare their roles only then).
//
// Main thread only; it watches the window's items for as long as it lives.
class ShownItemsAccessibility final : public QObject, private QAccessible::ActivationObserver {
public:
    explicit ShownItemsAccessibility(QQuickWindow& window);
    ~ShownItemsAccessibility() override;

    // How many items it keeps out of the tree now, for tests.
    int hiddenCount() const { return static_cast<int>(hiddenHere_.size()); }

private:
    void accessibilityActiveChanged(bool active) override;
    void watchTree(QQuickItem* item);
    void watchAccessible(QQuickItem* item);
    void update(QQuickItem* item);

    QPointer<QQuickWindow> window_;
    QSet<QQuickItem*> watched_;
    QSet<QQuickItem*> accessible_;
    QSet<QQuickItem*> hiddenHere_;
};

} // namespace CorvelleUI
