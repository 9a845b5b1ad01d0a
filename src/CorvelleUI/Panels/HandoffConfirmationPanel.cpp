#include "CorvelleUI/Panels/HandoffConfirmationPanel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include "Support/Log.h"

namespace CorvelleUI {

HandoffConfirmationPanel::HandoffConfirmationPanel() = default;

HandoffConfirmationPanel::~HandoffConfirmationPanel()
{
    delete window_;
}

bool HandoffConfirmationPanel::build()
{
    if (window_) {
        return true;
    }
    engine_ = std::make_unique<QQmlEngine>();
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/CorvelleUI/Panels/HandoffConfirmation.qml")));
    QObject* made = component.createWithInitialProperties({ { QStringLiteral("panel"), QVariant::fromValue(this) } });
    window_ = qobject_cast<QQuickWindow*>(made);
    if (!window_) {
        Support::Log::error(
            "Corvelle handoff panel: cannot build the window: {}", component.errorString().toStdString());
        delete made;
        return false;
    }
    return true;
}

void HandoffConfirmationPanel::show(
    const std::string& email, const std::optional<std::string>& signedOutEmail, std::function<void(bool)> answer)
{
    answer_ = std::move(answer);
    email_ = QString::fromStdString(email);
    signedOutEmail_ = QString::fromStdString(signedOutEmail.value_or(""));
    Q_EMIT contentChanged();
    if (!build()) {
        this->answer(false);
        return;
    }
    if (auto* screen = QGuiApplication::primaryScreen()) {
        const auto area = screen->availableGeometry();
        window_->setPosition(area.center().x() - window_->width() / 2, area.center().y() - window_->height() / 2);
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void HandoffConfirmationPanel::close()
{
    answer_ = nullptr;
    if (window_) {
        window_->hide();
    }
}

void HandoffConfirmationPanel::answer(bool signIn)
{
    auto answer = std::exchange(answer_, nullptr);
    if (window_) {
        window_->hide();
    }
    if (answer) {
        answer(signIn);
    }
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_HandoffConfirmationPanel.cpp"
