#pragma once

#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTextLayout>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/PaintedTextRuns.h"
#include "ZibboCore/InlineMarkdown.h"

namespace CorvelleUI {

// Where a click on a reply's link goes. The default hands the address to the desktop
// (QDesktopServices::openUrl); tests put in one that only records. Only http, https and mailto
// addresses ever reach `open`. Main thread.
class LinkOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LinkOpener(QObject* parent = nullptr);
    Q_INVOKABLE virtual void open(const QUrl& url);

    static LinkOpener& desktop();
};

// One run of a reply's inline Markdown, drawn: the run's display string with its styles (strong,
// emphasis, inline code in the monospace family, strike-through, links in `linkColor`, underlined)
// wrapped to the item's width. The reveal's tail words (`wordAlphas`, oldest first, paired with
// the run's last words) are drawn at their opacity and lowered by (1 − a) × 1.5. Nothing of the
// run reaches a rich-text format: the display string is plain text and the styles are character
// formats. A click on a link hands an openable address to `opener` (the desktop's when unset); any
// other target was never made a link.
class ZibboStyledText : public PaintedTextRuns {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QVariantList wordAlphas READ wordAlphaList WRITE setWordAlphaList NOTIFY wordAlphasChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY styleChanged)
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY styleChanged)
    Q_PROPERTY(LinkOpener* opener READ opener WRITE setOpener NOTIFY openerChanged)
    // The run as shown, markers removed: what accessibility reads.
    Q_PROPERTY(QString displayText READ displayText NOTIFY laidOut)

public:
    // A size and weight a run is drawn in.
    struct Look {
        qreal pixelSize = 13;
        int weight = QFont::Normal;
    };
    // The looks of a reply's runs as its block views draw them: body text, list items and quotes,
    // the three heading levels, and table cells with their headers.
    static const std::vector<Look>& replyLooks();
    // Lays out one run of every inline style in each look on this thread, so that the faces the
    // styles need (bold, italic, the monospace family, each at its size) are loaded now rather than
    // in the frame where a reveal first shows a style. Main thread: Qt keeps each thread's faces
    // apart. A few milliseconds the first time; later calls find the faces loaded. Does nothing
    // without a QGuiApplication.
    static void loadFaces(const std::vector<Look>& looks);

    explicit ZibboStyledText(QQuickItem* parent = nullptr);
    ~ZibboStyledText() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    QList<qreal> wordAlphas() const { return wordAlphas_; }
    void setWordAlphas(const QList<qreal>& alphas);
    QVariantList wordAlphaList() const;
    void setWordAlphaList(const QVariantList& alphas);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color);
    int weight() const { return weight_; }
    void setWeight(int weight);
    LinkOpener* opener() const { return opener_; }
    void setOpener(LinkOpener* opener);
    QString displayText() const { return display_; }

    // The link target under a point of the item; empty when there is none.
    Q_INVOKABLE QString linkAt(qreal x, qreal y) const;
    // The centre of the first character of the first link, for tests that click it.
    Q_INVOKABLE QPointF linkCenter(int link) const;
    // Each fading word as drawn: { "text", "opacity", "offset", "x", "y" }.
    Q_INVOKABLE QVariantList tailWords() const;
    // Hands the link's target to the opener when it is openable; true when it was handed over.
    Q_INVOKABLE bool activateLink(const QString& target);

    void paint(QPainter* painter) const override;

Q_SIGNALS:
    void textChanged();
    void wordAlphasChanged();
    void openerChanged();

protected:
    Runs compose() const override;
    QFont baseFont() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

private:
    struct Tail {
        int begin = 0; // UTF-16 offsets into the display string
        int end = 0;
        qreal alpha = 1;
    };
    struct Link {
        int begin = 0;
        int end = 0;
        QString target;
    };

    void reparse();
    std::vector<Tail> tails() const;
    const Link* linkAtPosition(QPointF point) const;

    QString text_;
    QList<qreal> wordAlphas_;
    QColor linkColor_ = Qt::blue;
    int weight_ = QFont::Normal;
    QPointer<LinkOpener> opener_;

    std::shared_ptr<const ZibboCore::InlineMarkdown::Run> run_;
    QString display_;
    std::vector<int> utf16At_; // UTF-16 offset of each byte offset of the run's display string
    std::vector<Link> links_;
    QString pressedLink_;
};

} // namespace CorvelleUI
