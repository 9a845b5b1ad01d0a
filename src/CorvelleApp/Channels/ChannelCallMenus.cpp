#include "CorvelleApp/Channels/ChannelCallMenus.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QPointer>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleApp::ChannelCallMenus {

std::unique_ptr<QMenu> build(
    CorvelleUI::RecordForChannelViewModel& model, CorvelleUI::RecordForChannelMenu menu, bool dark)
{
    auto built = std::make_unique<QMenu>();
    built->setObjectName(QStringLiteral("record-for-channel-popup"));
    if (dark) {
        QPalette palette = built->palette();
        const QColor ink = CorvelleUI::GhostTheme::ink();
        palette.setColor(QPalette::Window, ink);
        palette.setColor(QPalette::Base, ink);
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 110));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 110));
        built->setPalette(palette);
    }
    const QPointer<CorvelleUI::RecordForChannelViewModel> target(&model);
    for (const auto& entry : model.menuEntries(menu)) {
        // An entry's title is a channel's or member's own text: never a mnemonic.
        QString title = QString::fromStdString(entry.title);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = built->addAction(title);
        action->setObjectName(QString::fromStdString(entry.objectName));
        action->setEnabled(entry.enabled);
        QObject::connect(action, &QAction::triggered, action, [target, menu, id = entry.id] {
            if (target) {
                target->pick(menu, id);
            }
        });
    }
    return built;
}

void popup(CorvelleUI::RecordForChannelViewModel& model, CorvelleUI::RecordForChannelMenu menu, bool dark,
    QPointF globalPosition)
{
    QMenu* shown = build(model, menu, dark).release();
    QObject::connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    shown->popup(globalPosition.toPoint());
}

} // namespace CorvelleApp::ChannelCallMenus
