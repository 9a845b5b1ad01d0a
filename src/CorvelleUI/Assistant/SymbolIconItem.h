#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// One of the cards' symbols, drawn from its SVG in the module's resources
// (":/CorvelleUI/symbols/<name>.svg") filling the item in one colour. An unknown name draws
// nothing. Main (scene graph's GUI) thread only.
class SymbolIconItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SymbolIcon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Whether a drawing exists for `name`.
    Q_PROPERTY(bool known READ known NOTIFY nameChanged)

public:
    explicit SymbolIconItem(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool known() const;

    // The drawing's resource path for a symbol name.
    static QString resourcePath(const QString& name);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void nameChanged();
    void colorChanged();

private:
    QString name_;
    QColor color_ = Qt::black;
};

} // namespace CorvelleUI
