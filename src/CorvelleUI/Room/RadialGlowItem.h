#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// A soft round light: a radial gradient centred on the item, `color` from its centre out to
// `innerRadius`, fading to clear at `outerRadius`, stretched to the item's aspect (a wide item
// gives an ellipse, the radii measured along its width). Takes no input. UI thread only.
class RadialGlowItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(RadialGlow)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY glowChanged)
    Q_PROPERTY(qreal innerRadius READ innerRadius WRITE setInnerRadius NOTIFY glowChanged)
    Q_PROPERTY(qreal outerRadius READ outerRadius WRITE setOuterRadius NOTIFY glowChanged)

public:
    explicit RadialGlowItem(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal innerRadius() const { return innerRadius_; }
    void setInnerRadius(qreal radius);
    qreal outerRadius() const { return outerRadius_; }
    void setOuterRadius(qreal radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void glowChanged();

private:
    QColor color_ = Qt::white;
    qreal innerRadius_ = 0;
    qreal outerRadius_ = 100;
};

} // namespace CorvelleUI
