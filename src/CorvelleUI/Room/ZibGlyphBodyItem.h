#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The companion glyph's silhouette (ZibGlyphBody::path of the item's rectangle), filled and
// optionally stroked, for views that draw the ghost's shape in a colour of their own (a
// placeholder ghost, a reward not earned yet, a shadow). UI thread only.
class ZibGlyphBodyItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZibGlyphBody)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(QColor stroke READ stroke WRITE setStroke NOTIFY strokeChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeChanged)
    // When not empty, maps of `color` and `location` laid as a gradient from the top (or the
    // top-left corner when `diagonal`) under the fill, at `gradientOpacity`.
    Q_PROPERTY(QVariantList gradientStops READ gradientStops WRITE setGradientStops NOTIFY fillChanged)
    Q_PROPERTY(bool diagonal READ diagonal WRITE setDiagonal NOTIFY fillChanged)
    Q_PROPERTY(qreal gradientOpacity READ gradientOpacity WRITE setGradientOpacity NOTIFY fillChanged)

public:
    explicit ZibGlyphBodyItem(QQuickItem* parent = nullptr);

    QVariantList gradientStops() const { return gradientStops_; }
    void setGradientStops(const QVariantList& stops);
    bool diagonal() const { return diagonal_; }
    void setDiagonal(bool diagonal);
    qreal gradientOpacity() const { return gradientOpacity_; }
    void setGradientOpacity(qreal opacity);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    QColor stroke() const { return stroke_; }
    void setStroke(const QColor& stroke);
    qreal strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(qreal width);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void fillChanged();
    void strokeChanged();

private:
    QColor fill_ = Qt::black;
    QColor stroke_ = Qt::transparent;
    qreal strokeWidth_ = 0;
    QVariantList gradientStops_;
    bool diagonal_ = false;
    qreal gradientOpacity_ = 1;
};

// The whole companion glyph, plain or marble (ZibGlyphBody.h), filling the item. UI thread only.
class ZibGlyphMarkItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZibGlyphMark)
    Q_PROPERTY(bool marble READ marble WRITE setMarble NOTIFY marbleChanged)
    // Whether the marble texture is drawn: marble, and the texture loaded.
    Q_PROPERTY(bool textured READ textured NOTIFY marbleChanged)

public:
    explicit ZibGlyphMarkItem(QQuickItem* parent = nullptr);

    bool marble() const { return marble_; }
    void setMarble(bool marble);
    bool textured() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void marbleChanged();

private:
    bool marble_ = false;
};

} // namespace CorvelleUI
