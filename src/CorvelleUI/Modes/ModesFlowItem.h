#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The item that flows the modes page's chips (ModesFlowLayout::arrange): each child keeps its
// own size and is moved to its place; children that are hidden or have no size (a Repeater) are
// left out. Without a width of its own the chips form one row. Its implicit size is the
// arrangement's. Arranged once per frame, at the scene graph's polish; GUI thread only.
class ModesFlowItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ModesFlowLayout)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit ModesFlowItem(QQuickItem* parent = nullptr);

    qreal spacing() const { return spacing_; }
    void setSpacing(qreal spacing);
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();
    void lineSpacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void watch(QQuickItem* child);

    qreal spacing_ = 0;
    qreal lineSpacing_ = 0;
};

} // namespace CorvelleUI
