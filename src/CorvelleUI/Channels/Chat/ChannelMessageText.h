#pragma once

#include <vector>

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/PaintedTextRuns.h"

namespace CorvelleUI {

// A chat body with mention runs, drawn: the runs' texts joined as plain text, the mentions in
// semibold and `mentionColor`, wrapped at `maximumWidth` (or the item's width). Nothing reaches a
// rich-text format: the text is plain and the mentions are character formats, so markup in a
// message is shown as typed. With `alignRight` each line hugs the right edge. UI thread.
class ChannelMessageText : public PaintedTextRuns {
    Q_OBJECT
    QML_ELEMENT
    // [{ text, mention }] in order, as the feed gives them.
    Q_PROPERTY(QVariantList runs READ runs WRITE setRuns NOTIFY runsChanged)
    Q_PROPERTY(QColor mentionColor READ mentionColor WRITE setMentionColor NOTIFY styleChanged)
    Q_PROPERTY(bool alignRight READ alignRight WRITE setAlignRight NOTIFY styleChanged)
    // The joined text, as shown: what accessibility and tests read.
    Q_PROPERTY(QString text READ text NOTIFY runsChanged)

public:
    explicit ChannelMessageText(QQuickItem* parent = nullptr);
    ~ChannelMessageText() override;

    QVariantList runs() const { return runs_; }
    void setRuns(const QVariantList& runs);
    QColor mentionColor() const { return mentionColor_; }
    void setMentionColor(const QColor& color);
    bool alignRight() const { return alignRight_; }
    void setAlignRight(bool right);
    QString text() const { return text_; }

    // Each mention as laid out: { "text", "x", "y" }, where its first character sits.
    Q_INVOKABLE QVariantList mentionSpans() const;

Q_SIGNALS:
    void runsChanged();

protected:
    Runs compose() const override;

private:
    struct Span {
        int begin = 0; // UTF-16 offsets into the text
        int end = 0;
    };

    QVariantList runs_;
    QString text_;
    std::vector<Span> mentions_;
    QColor mentionColor_ = Qt::black;
    bool alignRight_ = false;
};

} // namespace CorvelleUI
