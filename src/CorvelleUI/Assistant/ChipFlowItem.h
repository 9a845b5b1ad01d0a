#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The item that flows its children as chips (ChipFlowLayout::arrange): each child keeps its own
// size and is moved to its place; children that are hidden or have no size (a Repeater) are
// left out. Without a width of its own the chips form one row. Its implicit size is the
// arrangement's. Arranged once per frame, at the scene graph's polish; GUI thread only.
class ChipFlowItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChipFlowLayout)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit ChipFlowItem(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);

    qreal spacing_ = 0;
};

} // namespace CorvelleUI
