#pragma once

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/PaintedTextRuns.h"

namespace CorvelleUI {

// One bullet of the live note, drawn: its runs as one paragraph (a flagged run underlined with a
// dotted line in `flagColor`, its letters as the rest), then two spaces and the stamp, smaller, in
// `refColor`. The runs arrive as data and are laid out as plain text with character formats, so
// nothing in them is ever read as markup. The text can be selected with the pointer and copied
// with the copy key; the stamp is selected with the runs. Its accessible name is the runs alone.
// Laid out at once on every change, so that the note's rows read their heights right away.
class LiveNoteBulletText : public PaintedTextRuns {
    Q_OBJECT
    QML_ELEMENT
    // Each a map of `text` and `flagged`.
    Q_PROPERTY(QVariantList runs READ runs WRITE setRuns NOTIFY textChanged)
    // "[mm:ss]", or "" for none.
    Q_PROPERTY(QString stamp READ stamp WRITE setStamp NOTIFY textChanged)
    Q_PROPERTY(QColor flagColor READ flagColor WRITE setFlagColor NOTIFY styleChanged)
    Q_PROPERTY(QColor refColor READ refColor WRITE setRefColor NOTIFY styleChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)
    Q_PROPERTY(QString displayText READ displayText NOTIFY textChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    explicit LiveNoteBulletText(QQuickItem* parent = nullptr);
    ~LiveNoteBulletText() override;

    QVariantList runs() const { return runs_; }
    void setRuns(const QVariantList& runs);
    QString stamp() const { return stamp_; }
    void setStamp(const QString& stamp);
    QColor flagColor() const { return flagColor_; }
    void setFlagColor(const QColor& color);
    QColor refColor() const { return refColor_; }
    void setRefColor(const QColor& color);
    QString plainText() const;
    QString displayText() const;
    QString selectedText() const;
    // The stamp's size: two below the body, never under 9.
    static qreal stampPixelSize(qreal bodyPixelSize);

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copySelection() const;

    // Draws the bullet as it shows, with its selection, at the item's origin.
    void paint(QPainter* painter) const override;

Q_SIGNALS:
    void textChanged();
    void selectionChanged();

protected:
    Runs compose() const override;
    QFont baseFont() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVariantList runs_;
    QString stamp_;
    QColor flagColor_ { Qt::gray };
    QColor refColor_ { Qt::gray };
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

} // namespace CorvelleUI
