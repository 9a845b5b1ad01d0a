#include "CorvelleUI/Hub/ShownItemsAccessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace CorvelleUI {

namespace {

// The object behind an item's `Accessible` properties: Qt makes it as the item's child when a
// view sets one of them, or when a control declares its role.
QObject* shownItemsAccessibleAttached(QQuickItem* item)
{
    for (QObject* child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            return child;
        }
    }
    return nullptr;
}

bool shownItemsHidden(const QQuickItem* item)
{
    return !item->isVisible() || qFuzzyIsNull(item->opacity());
}

} // namespace

ShownItemsAccessibility::ShownItemsAccessibility(QQuickWindow& window)
    : QObject(&window)
    , window_(&window)
{
    watchTree(window.contentItem());
    QAccessible::installActivationObserver(this);
}

ShownItemsAccessibility::~ShownItemsAccessibility()
{
    QAccessible::removeActivationObserver(this);
}

void ShownItemsAccessibility::accessibilityActiveChanged(bool active)
{
    if (!active) {
        return;
    }
    // The controls hear of it in the same round and make their accessible parts then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (window_ != nullptr) {
                watchTree(window_->contentItem());
            }
        },
        Qt::QueuedConnection);
}

void ShownItemsAccessibility::watchTree(QQuickItem* item)
{
    if (item == nullptr) {
        return;
    }
    if (!watched_.contains(item)) {
        watched_.insert(item);
        connect(item, &QObject::destroyed, this, [this, item] {
            watched_.remove(item);
            accessible_.remove(item);
            hiddenHere_.remove(item);
        });
        const QPointer<QQuickItem> parent(item);
        connect(item, &QQuickItem::childrenChanged, this, [this, parent] {
            if (parent == nullptr) {
                return;
            }
            QList<QPointer<QQuickItem>> arrived;
            const auto children = parent->childItems();
            for (QQuickItem* child : children) {
                if (!watched_.contains(child)) {
                    arrived.append(child);
                }
            }
            for (const auto& child : arrived) {
                watchTree(child);
            }
            // A child made from QML gets its accessible properties after it joins its parent:
            // look again once its creation is over, before the next client request is read.
            QMetaObject::invokeMethod(
                this,
                [this, arrived] {
                    for (const auto& child : arrived) {
                        watchTree(child);
                    }
                },
                Qt::QueuedConnection);
        });
    }
    watchAccessible(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        watchTree(child);
    }
}

void ShownItemsAccessibility::watchAccessible(QQuickItem* item)
{
    if (accessible_.contains(item)) {
        return;
    }
    QObject* attached = shownItemsAccessibleAttached(item);
    if (attached == nullptr) {
        return;
    }
    // An item the view keeps out of the tree itself is none of this object's business.
    if (attached->property("ignored").toBool()) {
        return;
    }
    accessible_.insert(item);
    connect(item, &QQuickItem::visibleChanged, this, [this, item] { update(item); });
    connect(item, &QQuickItem::opacityChanged, this, [this, item] { update(item); });
    update(item);
}

void ShownItemsAccessibility::update(QQuickItem* item)
{
    QObject* attached = shownItemsAccessibleAttached(item);
    if (attached == nullptr) {
        return;
    }
    if (shownItemsHidden(item)) {
        if (!hiddenHere_.contains(item) && !attached->property("ignored").toBool()) {
            hiddenHere_.insert(item);
            attached->setProperty("ignored", true);
        }
        return;
    }
    if (hiddenHere_.remove(item)) {
        attached->setProperty("ignored", false);
        // Qt announced the show while the item was still out of the tree: tell clients now.
        QAccessibleEvent shown(item, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

} // namespace CorvelleUI
