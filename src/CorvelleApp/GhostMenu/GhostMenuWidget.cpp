#include "CorvelleApp/GhostMenu/GhostMenuWidget.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "CorvelleUI/SymbolIcons.h"

namespace CorvelleApp {

namespace {

constexpr int columnInset = 4;
constexpr int markGap = 2;
constexpr int columnWidth = columnInset + GhostMenuWidget::markSize + markGap + GhostMenuWidget::markSize;

// Draws the entry through the application's style without its icon and check, then the mark
// and the icon in the column the style left for them (the option's icon width).
class MarkColumnStyle final : public QProxyStyle {
public:
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr || item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        plain.state &= ~(State_On | State_NoChange);
        QProxyStyle::drawControl(element, &plain, painter, widget);

        const bool enabled = (item->state & State_Enabled) != 0;
        const bool selected = (item->state & State_Selected) != 0;
        const QColor colour = !enabled ? item->palette.color(QPalette::Disabled, QPalette::Text)
            : selected                 ? item->palette.color(QPalette::HighlightedText)
                                       : item->palette.color(QPalette::Text);
        const qreal ratio = painter->device()->devicePixelRatioF();
        const int size = GhostMenuWidget::markSize;
        const int top = item->rect.center().y() - size / 2 + 1;
        const QRect markCell(item->rect.left() + columnInset, top, size, size);
        const QRect iconCell(markCell.right() + 1 + markGap, top, size, size);
        const char* mark = (item->state & State_On) != 0 ? "checkmark"
            : (item->state & State_NoChange) != 0        ? "minus"
                                                         : nullptr;
        if (mark != nullptr) {
            painter->drawPixmap(visualRect(item->direction, item->rect, markCell),
                CorvelleUI::SymbolIcons::pixmap(mark, size, colour, ratio));
        }
        if (!item->icon.isNull()) {
            const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
            painter->drawPixmap(
                visualRect(item->direction, item->rect, iconCell), item->icon.pixmap(QSize(size, size), ratio, mode));
        }
    }
};

QStyle* markColumnStyle()
{
    // One style for every ghost menu, let go with the application.
    static QPointer<MarkColumnStyle> style;
    if (!style) {
        style = new MarkColumnStyle();
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

GhostMenuWidget::GhostMenuWidget(QWidget* parent)
    : QMenu(parent)
{
    setStyle(markColumnStyle());
    setToolTipsVisible(true);
}

void GhostMenuWidget::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    option->maxIconWidth = columnWidth;
    if (action == nullptr) {
        return;
    }
    if (action->isCheckable() && action->isChecked()) {
        option->state |= QStyle::State_On;
    } else if (action->property(mixedMarkProperty).toBool()) {
        option->state |= QStyle::State_NoChange;
    }
    // The column shows the mark; the style draws no check of its own.
    option->checkType = QStyleOptionMenuItem::NotCheckable;
    option->checked = false;
}

} // namespace CorvelleApp
