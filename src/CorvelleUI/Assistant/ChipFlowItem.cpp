#include "CorvelleUI/Assistant/ChipFlowItem.h"

#include <vector>

#include "CorvelleUI/Assistant/ChipFlowLayout.h"

namespace CorvelleUI {

ChipFlowItem::ChipFlowItem(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void ChipFlowItem::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, spacing_)) {
        return;
    }
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void ChipFlowItem::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void ChipFlowItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange) {
        watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void ChipFlowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        polish();
    }
}

void ChipFlowItem::updatePolish()
{
    std::vector<QQuickItem*> chips;
    std::vector<QSizeF> sizes;
    for (auto* child : childItems()) {
        if (!child->isVisible() || (child->width() <= 0 && child->height() <= 0)) {
            continue;
        }
        chips.push_back(child);
        sizes.emplace_back(child->width(), child->height());
    }
    const auto arrangement
        = ChipFlowLayout::arrange(sizes, widthValid() ? width() : ChipFlowLayout::openWidth, spacing_);
    for (std::size_t index = 0; index < chips.size(); ++index) {
        chips[index]->setPosition(arrangement.positions[index]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ChipFlowItem.cpp"
