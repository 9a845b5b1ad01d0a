#include "CorvelleUI/Calls/ChipPressItem.h"

#include <QCursor>
#include <QMouseEvent>
#include <QQuickWindow>

namespace CorvelleUI {
namespace {

CharacterKit::Point pointer(const QMouseEvent* event)
{
    const QPointF global = event->globalPosition();
    return { global.x(), global.y() };
}

} // namespace

ChipPressItem::ChipPressItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void ChipPressItem::mousePressEvent(QMouseEvent* event)
{
    const QWindow* w = window();
    tracking_.press(
        pointer(event), w != nullptr ? CharacterKit::Point { double(w->x()), double(w->y()) } : CharacterKit::Point {});
    event->accept();
}

void ChipPressItem::mouseMoveEvent(QMouseEvent* event)
{
    QWindow* w = window();
    if (w == nullptr) {
        return;
    }
    if (const auto origin = tracking_.drag(pointer(event))) {
        w->setPosition(QPointF(origin->x, origin->y).toPoint());
    }
    event->accept();
}

void ChipPressItem::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (tracking_.release()) {
        Q_EMIT moved();
    } else {
        Q_EMIT tapped();
    }
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ChipPressItem.cpp"
