#include "CorvelleUI/ResizeGripItem.h"

#include <algorithm>

#include <QCursor>
#include <QQuickWindow>
#include <QScreen>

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
    QRect target = unmirrored(frame);
    // The window manager pushes a window that grows past the screen's edge back onto it, which
    // would move the corner that stays put: the window stops at the edge instead.
    if (const QScreen* screen = window()->screen()) {
        const QRect area = screen->availableGeometry();
        target.setWidth(std::max(minimum.width(), std::min(target.width(), area.right() + 1 - target.x())));
        target.setHeight(std::max(minimum.height(), std::min(target.height(), area.bottom() + 1 - target.y())));
    }
    window()->setGeometry(target);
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

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ResizeGripItem.cpp"
