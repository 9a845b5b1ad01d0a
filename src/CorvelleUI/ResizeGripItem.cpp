#include "CorvelleUI/ResizeGripItem.h"

#include <QCursor>
#include <QQuickWindow>

namespace CorvelleUI {

namespace {

// The grip's rule is written with y upwards; Qt's screen has y downwards. Mirroring y about 0
// turns one into the other, so the rule runs unchanged on mirrored points.
CharacterKit::Point mirrored(const QPoint& point)
{
    return { static_cast<double>(point.x()), -static_cast<double>(point.y()) };
}

CharacterKit::Rect mirrored(const QRect& rect)
{
    return { static_cast<double>(rect.x()), -static_cast<double>(rect.y() + rect.height()),
        static_cast<double>(rect.width()), static_cast<double>(rect.height()) };
}

QRect unmirrored(const CharacterKit::Rect& rect)
{
    return QRect(qRound(rect.minX()), qRound(-rect.maxY()), qRound(rect.width()), qRound(rect.height()));
}

} // namespace

ResizeGripItem::ResizeGripItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setWidth(ResizeGrip::side);
    setHeight(ResizeGrip::side);
}

void ResizeGripItem::mousePressEvent(QMouseEvent* event)
{
    if (window() == nullptr) {
        event->ignore();
        return;
    }
    grip_.begin(mirrored(window()->geometry()), mirrored(QCursor::pos()));
    dragging_ = true;
    event->accept();
}

void ResizeGripItem::mouseMoveEvent(QMouseEvent* event)
{
    if (window() == nullptr || !dragging_) {
        event->ignore();
        return;
    }
    const QSize minimum = window()->minimumSize();
    const CharacterKit::Rect frame = grip_.drag(
        mirrored(QCursor::pos()), { static_cast<double>(minimum.width()), static_cast<double>(minimum.height()) });
    window()->setGeometry(unmirrored(frame));
    event->accept();
}

void ResizeGripItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    dragging_ = false;
    event->accept();
    Q_EMIT resizeEnded();
}

} // namespace CorvelleUI
