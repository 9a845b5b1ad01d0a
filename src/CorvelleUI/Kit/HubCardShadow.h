#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// A hub card's soft shadow, drawn around the item's own bounds (the card's): the pixels of
// `blur` rings of `color` spreading one pixel each, offset `offsetY` down (HubCardShadowLook),
// drawn as one pre-made image whose corners are drawn as they are and whose straight middle is
// stretched along the card's edges, none of it under the card's middle. The image is made once
// per look for the process and uploaded once per window, shared by every card of that look.
// Properties are set on the main thread; the drawing is the scene graph's.
class HubCardShadow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(int blur READ blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit HubCardShadow(QQuickItem* parent = nullptr);

    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    int blur() const { return blur_; }
    void setBlur(int blur);
    qreal offsetY() const { return offsetY_; }
    void setOffsetY(qreal offsetY);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

Q_SIGNALS:
    void radiusChanged();
    void blurChanged();
    void offsetYChanged();
    void colorChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal radius_ = 15;
    int blur_ = 10;
    qreal offsetY_ = 4;
    QColor color_ = Qt::transparent;
};

} // namespace CorvelleUI
