#include "CorvelleApp/StatusIcon.h"

#include <utility>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace CorvelleApp {

namespace {

// A small ghost drawn at run time, so the icon needs no file.
QIcon ghostIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(245, 245, 250));
    painter.setPen(QPen(QColor(60, 60, 80), 3));
    QPainterPath body;
    body.moveTo(12, 60);
    body.lineTo(12, 28);
    body.arcTo(12, 4, 40, 48, 180, -180);
    body.lineTo(52, 60);
    body.lineTo(42, 52);
    body.lineTo(32, 60);
    body.lineTo(22, 52);
    body.closeSubpath();
    painter.drawPath(body);
    painter.setBrush(QColor(60, 60, 80));
    painter.drawEllipse(QPointF(25, 28), 4, 5);
    painter.drawEllipse(QPointF(39, 28), 4, 5);
    return QIcon(pixmap);
}

} // namespace

StatusIcon::StatusIcon(std::function<void()> onQuit)
    : menu_(std::make_unique<QMenu>())
    , icon_(std::make_unique<QSystemTrayIcon>(ghostIcon()))
{
    auto* quit = menu_->addAction(QStringLiteral("Quit Corvelle"));
    QObject::connect(quit, &QAction::triggered, [onQuit = std::move(onQuit)] {
        if (onQuit) {
            onQuit();
        }
    });
    icon_->setContextMenu(menu_.get());
    icon_->setToolTip(QStringLiteral("Corvelle"));
    icon_->show();
}

StatusIcon::~StatusIcon()
{
    icon_->hide();
    icon_.reset();
    menu_.reset();
}

void StatusIcon::setStatus(const std::string& text)
{
    icon_->setToolTip(QStringLiteral("Corvelle — ") + QString::fromStdString(text));
}

} // namespace CorvelleApp
