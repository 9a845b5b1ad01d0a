#include "CorvelleUI/Modes/ModesFlowItem.h"

#include <vector>

#include "CorvelleUI/Modes/ModesFlowLayout.h"

namespace CorvelleUI {

ModesFlowItem::ModesFlowItem(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void ModesFlowItem::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, spacing_)) {
        return;
    }
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void ModesFlowItem::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, lineSpacing_)) {
        return;
    }
    lineSpacing_ = spacing;
    Q_EMIT lineSpacingChanged();
    polish();
}

void ModesFlowItem::watch(QQuickItem* child)
{
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
}

void ModesFlowItem::itemChange(ItemChange change, const ItemChangeData& value)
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

void ModesFlowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) {
        polish();
    }
}

void ModesFlowItem::updatePolish()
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
        = ModesFlowLayout::arrange(sizes, widthValid() ? width() : ModesFlowLayout::unspecifiedWidth, spacing_, lineSpacing_);
    for (std::size_t index = 0; index < chips.size(); ++index) {
        chips[index]->setPosition(arrangement.positions[index]);
    }
    setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ModesFlowItem.cpp"
