#pragma once

#include <QColor>
#include <QQuickPaintedItem>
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

public:
    explicit ZibGlyphBodyItem(QQuickItem* parent = nullptr);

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
