#include "CorvelleApp/Companion/StatusIcon.h"

#include <utility>

#ifndef CORVELLE_VERSION
#error "CORVELLE_VERSION names the project's version"
#endif

#include <QAction>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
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

QString StatusIcon::aboutText()
{
    return QStringLiteral("voxlet\nVersion " CORVELLE_VERSION);
}

QWidget* StatusIcon::showAbout()
{
    // One box at a time: a second request brings the open one forward.
    static QPointer<QMessageBox> shown;
    if (!shown) {
        shown = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About voxlet"), aboutText(), QMessageBox::Ok);
        shown->setIconPixmap(ghostIcon().pixmap(64, 64));
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // A small box of its own: a title and a close button, nothing to minimise or maximise.
        shown->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // Room around the icon, the text and the button.
        if (shown->layout() != nullptr) {
            shown->layout()->setContentsMargins(24, 20, 24, 16);
        }
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

StatusIcon::StatusIcon(std::function<void()> onQuit)
    : menu_(std::make_unique<QMenu>())
    , icon_(std::make_unique<QSystemTrayIcon>(ghostIcon()))
{
    QObject::connect(menu_->addAction(QStringLiteral("About voxlet")), &QAction::triggered, [] { showAbout(); });
    menu_->addSeparator();
    quit_ = menu_->addAction(QStringLiteral("Quit voxlet"));
    QObject::connect(quit_, &QAction::triggered, [onQuit = std::move(onQuit)] {
        if (onQuit) {
            onQuit();
        }
    });
    icon_->setContextMenu(menu_.get());
    icon_->setToolTip(toolTipFor({}));
    icon_->show();
}

StatusIcon::~StatusIcon()
{
    icon_->hide();
    icon_.reset();
    menu_.reset();
}

void StatusIcon::setAccountActions(AccountActions actions)
{
    accountActions_ = std::move(actions);
}

void StatusIcon::showAccount(const std::optional<std::string>& signedInEmail)
{
    // The entries live in a menu of their own, only so they can be dropped together.
    if (accountEntries_) {
        for (auto* action : accountEntries_->actions()) {
            menu_->removeAction(action);
        }
    }
    accountEntries_ = std::make_unique<QMenu>();
    const auto add = [this](const QString& title, const std::function<void()>& run) {
        auto* action = accountEntries_->addAction(title);
        QObject::connect(action, &QAction::triggered, [run] {
            if (run) {
                run();
            }
        });
        return action;
    };
    if (signedInEmail) {
        add(QString::fromStdString(*signedInEmail), nullptr)->setEnabled(false);
        add(QStringLiteral("Sign out"), accountActions_.signOut);
    } else {
        if (accountActions_.signInWithGoogle) {
            add(QStringLiteral("Sign in with Google…"), accountActions_.signInWithGoogle);
        }
        add(QStringLiteral("Create account…"), accountActions_.createAccount);
    }
    accountEntries_->addSeparator();
    menu_->insertActions(quit_, accountEntries_->actions());
}

QString StatusIcon::toolTipFor(const std::string& status)
{
    QString line = QString::fromStdString(status);
    if (line.isEmpty()) {
        return QStringLiteral("voxlet");
    }
    // Our lines start with a capitalised word ("Hold", "Ready"); a word in capitals stays.
    if (line.size() > 1 && line[0].isUpper() && line[1].isLower()) {
        line[0] = line[0].toLower();
    }
    return QStringLiteral("voxlet — ") + line;
}

QString StatusIcon::toolTip() const
{
    return icon_->toolTip();
}

void StatusIcon::setStatus(const std::string& text)
{
    icon_->setToolTip(toolTipFor(text));
}

} // namespace CorvelleApp
