#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Hub/HubPalette.h"

namespace CorvelleUI {

// The measures of the hub's small tinted name label: its font, its size around a text and the
// two rounded rectangles it paints. Pure functions, so the geometry is checked without a scene.
struct HubModeChipGeometry {
    static constexpr qreal height = 18;
    static constexpr qreal horizontalInset = 7;
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal strokeWidth = 1;
    static constexpr qreal fillOpacity = 0.18;
    static constexpr qreal strokeOpacity = 0.6;

    // The desktop's interface font at 10.5 px, medium weight, 0.4 px between letters.
    static QFont font();
    // The label's size for a text `textWidth` wide: the two insets beside it, the fixed height.
    static QSizeF size(qreal textWidth);
    // The label's size for `name` in `font()`.
    static QSizeF size(const QString& name);
    // The tinted plate: the whole label.
    static QRectF plate(QSizeF size);
    // The outline's path: the plate inset by half the stroke, so the stroke lies inside its edge.
    static QRectF outline(QSizeF size);
    // Where the text sits: the plate less the insets on the left and right.
    static QRectF textBox(QSizeF size);
    // The plate's fill, the outline's stroke and the text's colour.
    static QColor fill(const HubPalette& palette);
    static QColor stroke(const HubPalette& palette);
    static QColor text(const HubPalette& palette);
};

// The small tinted label with a name that the calls page's cards carry (a call's duration):
// the name verbatim in the palette's bright accent on a plate of the accent. The item's
// implicit size follows its name. Main (scene graph's GUI) thread only.
class HubModeChip : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvelleUI::HubPalette palette READ palette WRITE setPalette NOTIFY paletteChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit HubModeChip(QQuickItem* parent = nullptr);

    const HubPalette& palette() const { return palette_; }
    void setPalette(const HubPalette& palette);
    const QString& name() const { return name_; }
    void setName(const QString& name);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void paletteChanged();
    void nameChanged();

private:
    HubPalette palette_ = HubPalette::day();
    QString name_;
};

} // namespace CorvelleUI
