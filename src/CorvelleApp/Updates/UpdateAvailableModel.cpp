#include "CorvelleApp/Updates/UpdateAvailableModel.h"

#include "CorvelleApp/Updates/UpdateChecker.h"

namespace CorvelleApp {

UpdateAvailableModel::UpdateAvailableModel(QObject* parent)
    : QObject(parent)
{
}

QString UpdateAvailableModel::versionText() const
{
    return version_ ? QString::fromStdString(*version_) : QString();
}

QUrl UpdateAvailableModel::downloadAddress() const
{
    return downloadURL_ ? QUrl(QString::fromStdString(downloadURL_->string()), QUrl::StrictMode) : QUrl();
}

void UpdateAvailableModel::publish(const std::optional<AvailableUpdate>& update)
{
    auto version = update ? std::optional(update->version) : std::nullopt;
    auto downloadURL = update ? std::optional(update->url) : std::nullopt;
    if (version == version_ && downloadURL == downloadURL_) {
        return;
    }
    version_ = std::move(version);
    downloadURL_ = std::move(downloadURL);
    Q_EMIT changed();
}

} // namespace CorvelleApp
