#include "CorvelleUI/Settings/UpdateAvailableModel.h"

namespace CorvelleUI {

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

void UpdateAvailableModel::publish(
    const std::optional<std::string>& offeredVersion, const std::optional<Support::Url>& offeredURL)
{
    // Both or neither: a partial offer clears what was offered.
    const bool whole = offeredVersion && !offeredVersion->empty() && offeredURL;
    auto version = whole ? offeredVersion : std::nullopt;
    auto downloadURL = whole ? offeredURL : std::nullopt;
    if (version == version_ && downloadURL == downloadURL_) {
        return;
    }
    version_ = std::move(version);
    downloadURL_ = std::move(downloadURL);
    Q_EMIT changed();
}

} // namespace CorvelleUI
