#pragma once

#include <memory>

#include <QColor>
#include <QFont>
#include <QList>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The base of every item that paints runs of styled text: one plain string with character formats
// (what a subclass composes from its data), laid out with QTextLayout, wrapped at `maximumWidth`
// (or the item's width), each line at the leading edge or hugging the right, and drawn into one
// picture handed to the renderer as a texture (in the window's atlas where it fits). The string
// never reaches a rich-text format, so markup in data is shown as typed. The item keeps no image
// of its own: a run costs one picture, drawn again once per change of text, look, size or
// selection. UI thread; the picture is made on the render thread while the UI thread waits.
class PaintedTextRuns : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY styleChanged)
    // Wider than this the text wraps even when the item is given more; 0 for the item's width.
    Q_PROPERTY(qreal maximumWidth READ maximumWidth WRITE setMaximumWidth NOTIFY styleChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)

public:
    // Longer strings are drawn up to here and end in an ellipsis, so that one enormous text never
    // needs a texture larger than the graphics stack gives.
    static constexpr int maxDrawnLength = 20000;

    // When a change that moves the text is laid out: at once, so that sizes read right after a
    // change are current, or at the scene graph's polish before the next frame (every reader of
    // the layout here lays it out first when it is due).
    enum class Relayout { atOnce, beforeNextFrame };
    enum class LineAlignment { leading, right };

    // What a subclass paints: the string as shown and its formats (clipped to the string here).
    struct Runs {
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };

    // `text` cut at `maxDrawnLength` with an ellipsis, never between the halves of a surrogate pair.
    static QString clippedForDrawing(const QString& text);

    ~PaintedTextRuns() override;

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    qreal pixelSize() const { return pixelSize_; }
    void setPixelSize(qreal pixels);
    qreal maximumWidth() const { return maximumWidth_; }
    void setMaximumWidth(qreal width);
    int lineCount() const;

    // Lays the runs out now when something changed since.
    void layoutNow() const;

    // Draws the runs as they show at the item's origin; subclasses add what they draw over them.
    virtual void paint(QPainter* painter) const;

Q_SIGNALS:
    void styleChanged();
    void laidOut();

protected:
    explicit PaintedTextRuns(Relayout relayout, QQuickItem* parent = nullptr);

    // The string and formats to lay out; asked at each layout.
    virtual Runs compose() const = 0;
    // The application's font at `pixelSize`.
    virtual QFont baseFont() const;

    // The runs, their look or their alignment changed: lay out again (as `Relayout` says).
    void invalidate();
    // Only the picture changed (a colour of the pen, a selection): draw it again at the next frame.
    void repaint();
    void setLineAlignment(LineAlignment alignment);

    // The laid-out text, current; null before the first layout.
    const QTextLayout* textLayout() const;
    // The text position nearest a point of the item.
    int cursorAt(const QPointF& point) const;
    // Draws the lines in `color` with `selections` over them.
    void drawText(QPainter* painter, const QList<QTextLayout::FormatRange>& selections = {}) const;

    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void relayout();

    Relayout relayout_;
    LineAlignment alignment_ = LineAlignment::leading;
    QColor color_ { Qt::black };
    qreal pixelSize_ = 13;
    qreal maximumWidth_ = 0;
    std::unique_ptr<QTextLayout> layout_;
    bool dirty_ = true;
    // Whether the picture the renderer holds is out of date. Read and cleared on the render thread
    // while the UI thread waits for it.
    bool pictureStale_ = true;
};

} // namespace CorvelleUI
