#pragma once

#include <memory>

#include <QColor>
#include <QQuickItem>
#include <QTextLayout>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// One bullet of the live note, drawn: its runs as one paragraph (a flagged run underlined with a
// dotted line in `flagColor`, its letters as the rest), then two spaces and the stamp, smaller, in
// `refColor`. The runs arrive as data and are laid out as plain text with character formats, so
// nothing in them is ever read as markup. The text can be selected with the pointer and copied
// with the copy key; the stamp is selected with the runs. Its accessible name is the runs alone.
// Its picture is painted once per change of text, look, size or selection and handed to the
// renderer as a texture (in the window's atlas where it fits); the item keeps no image of its own,
// so a bullet costs one picture.
class LiveNoteBulletText : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Each a map of `text` and `flagged`.
    Q_PROPERTY(QVariantList runs READ runs WRITE setRuns NOTIFY textChanged)
    // "[mm:ss]", or "" for none.
    Q_PROPERTY(QString stamp READ stamp WRITE setStamp NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    Q_PROPERTY(QColor flagColor READ flagColor WRITE setFlagColor NOTIFY styleChanged)
    Q_PROPERTY(QColor refColor READ refColor WRITE setRefColor NOTIFY styleChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY styleChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY textChanged)
    Q_PROPERTY(QString displayText READ displayText NOTIFY textChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)

public:
    explicit LiveNoteBulletText(QQuickItem* parent = nullptr);
    ~LiveNoteBulletText() override;

    QVariantList runs() const { return runs_; }
    void setRuns(const QVariantList& runs);
    QString stamp() const { return stamp_; }
    void setStamp(const QString& stamp);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor flagColor() const { return flagColor_; }
    void setFlagColor(const QColor& color);
    QColor refColor() const { return refColor_; }
    void setRefColor(const QColor& color);
    qreal pixelSize() const { return pixelSize_; }
    void setPixelSize(qreal pixels);
    QString plainText() const;
    QString displayText() const;
    QString selectedText() const;
    int lineCount() const;
    // The stamp's size: two below the body, never under 9.
    static qreal stampPixelSize(qreal bodyPixelSize);

    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copySelection() const;

    // Draws the bullet as it shows, with its selection, at the item's origin.
    void paint(QPainter* painter) const;

Q_SIGNALS:
    void textChanged();
    void styleChanged();
    void selectionChanged();
    void laidOut();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    // Asks for a new picture at the next frame.
    void repaint();
    int cursorAt(const QPointF& point) const;
    QFont bodyFont() const;

    QVariantList runs_;
    QString stamp_;
    QColor color_ { Qt::black };
    QColor flagColor_ { Qt::gray };
    QColor refColor_ { Qt::gray };
    qreal pixelSize_ = 13;
    std::unique_ptr<QTextLayout> layout_;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    // Whether the picture the renderer holds is out of date. Read and cleared on the render thread
    // while the UI thread waits for it.
    bool pictureStale_ = true;
};

} // namespace CorvelleUI
