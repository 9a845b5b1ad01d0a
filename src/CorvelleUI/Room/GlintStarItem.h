#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// One glint of the naming ceremony: a four-pointed star (CeremonyGlints::starPath) filling the
// item in one colour. Takes no input. UI thread only.
class GlintStarItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(GlintStar)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit GlintStarItem(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor color_ = Qt::white;
};

} // namespace CorvelleUI
