#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/ChipPointerTracking.h"

namespace CorvelleUI {

// The collapsed chip's input over its whole window: a press that wanders at most 3 points is a
// tap; beyond that the window follows the pointer from where it was grabbed, and the release says
// `moved`. Positions are the pointer's global ones. The first click into the inactive chip counts.
// Main thread only.
class ChipPressItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChipPressItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void tapped();
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ChipPointerTracking tracking_;
};

} // namespace CorvelleUI
