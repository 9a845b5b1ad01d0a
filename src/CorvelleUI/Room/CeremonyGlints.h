#pragma once

#include <array>

#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The naming ceremony's eight glints: where each sits (points from the centre, y downwards),
// its size factor and its delay in seconds, and the four-pointed star each one is. QML reads the
// table as the `CeremonyGlints` singleton. Any thread.
class CeremonyGlints : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Maps of x, y, size, delay and fontSize (2.4 × size), in the table's order.
    Q_PROPERTY(QVariantList placements READ placementList CONSTANT)

public:
    struct Placement {
        double x;
        double y;
        double size;
        double delay;
    };
    static constexpr std::array<Placement, 8> placements { {
        { -110, -60, 5, 0 },
        { 95, -95, 4, 0.3 },
        { -60, -130, 3.5, 0.6 },
        { 130, -20, 4.5, 0.2 },
        { -135, 25, 3.5, 0.8 },
        { 60, -140, 5, 0.5 },
        { 10, -105, 3, 0.9 },
        { 115, 60, 3.5, 0.7 },
    } };
    static constexpr double pointsPerSize = 2.4;
    // How long one rise lasts, in seconds.
    static constexpr double riseSeconds = 1.6;

    explicit CeremonyGlints(QObject* parent = nullptr);

    // A star of four narrow points filling `rect`, its waist a sixth of its width.
    static QPainterPath starPath(const QRectF& rect);

    QVariantList placementList() const;
};

} // namespace CorvelleUI
