#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/ResizeGrip.h"

namespace CorvelleUI {

// The resize grip's input: a press on it starts a resize of its window around the window's
// fixed top-left corner, each move sets the window's geometry from the pointer's global
// position (the event system's, not the event's window position), never below the window's
// minimum size nor past its screen's available area, and the release says `resizeEnded`. Without a window it does nothing. The
// first click into an inactive panel already starts the resize. Main thread only.
class ResizeGripItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ResizeGripItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void resizeEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ResizeGrip grip_;
    bool dragging_ = false;
};

} // namespace CorvelleUI
