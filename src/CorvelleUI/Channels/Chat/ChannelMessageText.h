#pragma once

#include <memory>

#include <QColor>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// A chat body with mention runs, drawn: the runs' texts joined as plain text, the mentions in
// semibold and `mentionColor`, laid out with QTextLayout and wrapped at `maximumWidth` (or the
// item's width). Nothing reaches a rich-text format: the text is plain and the mentions are
// character formats, so markup in a message is shown as typed. With `alignRight` each line
// hugs the right edge. UI thread.
class ChannelMessageText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // [{ text, mention }] in order, as the feed gives them.
    Q_PROPERTY(QVariantList runs READ runs WRITE setRuns NOTIFY runsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor mentionColor READ mentionColor WRITE setMentionColor NOTIFY styleChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY styleChanged)
    Q_PROPERTY(qreal maximumWidth READ maximumWidth WRITE setMaximumWidth NOTIFY styleChanged)
    Q_PROPERTY(bool alignRight READ alignRight WRITE setAlignRight NOTIFY styleChanged)
    // The joined text, as shown: what accessibility and tests read.
    Q_PROPERTY(QString text READ text NOTIFY runsChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)

public:
    // Longer bodies are drawn up to here and end in an ellipsis, so that one enormous message
    // never needs a texture larger than the graphics stack gives.
    static constexpr int maxDrawnLength = 20000;

    explicit ChannelMessageText(QQuickItem* parent = nullptr);
    ~ChannelMessageText() override;

    QVariantList runs() const { return runs_; }
    void setRuns(const QVariantList& runs);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor mentionColor() const { return mentionColor_; }
    void setMentionColor(const QColor& color);
    qreal pixelSize() const { return pixelSize_; }
    void setPixelSize(qreal pixels);
    qreal maximumWidth() const { return maximumWidth_; }
    void setMaximumWidth(qreal width);
    bool alignRight() const { return alignRight_; }
    void setAlignRight(bool right);
    QString text() const { return text_; }
    int lineCount() const;

    // Each mention as laid out: { "text", "x", "y" }, where its first character sits.
    Q_INVOKABLE QVariantList mentionSpans() const;

    void layoutNow() const;
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void runsChanged();
    void styleChanged();
    void laidOut();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    struct Span {
        int begin = 0; // UTF-16 offsets into the text
        int end = 0;
    };

    void invalidate();
    void relayout();
    QFont baseFont() const;

    QVariantList runs_;
    QString text_;
    std::vector<Span> mentions_;
    QColor color_ = Qt::black;
    QColor mentionColor_ = Qt::black;
    qreal pixelSize_ = 13;
    qreal maximumWidth_ = 0;
    bool alignRight_ = false;
    std::unique_ptr<QTextLayout> layout_;
    bool dirty_ = true;
};

} // namespace CorvelleUI
