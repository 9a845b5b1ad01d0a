#include "CorvelleApp/Hub/AppIconImageProvider.h"

#include <filesystem>

#include <QIcon>
#include <QUrl>

#include "CorvelleApp/Hub/DesktopAppInfoResolver.h"

namespace CorvelleApp {

AppIconImageProvider::AppIconImageProvider(std::function<const Platform::DesktopEntries&()> entries)
    : QQuickImageProvider(QQuickImageProvider::Pixmap)
    , entries_(std::move(entries))
{
}

QPixmap AppIconImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    const auto identifier = QUrl::fromPercentEncoding(id.toUtf8()).toStdString();
    const QSize wanted(requestedSize.width() > 0 ? requestedSize.width() : 64,
        requestedSize.height() > 0 ? requestedSize.height() : 64);
    QPixmap pixmap;
    if (const auto* entry = DesktopAppInfoResolver::entryFor(entries_(), identifier); entry && !entry->icon.empty()) {
        const auto icon = QString::fromStdString(entry->icon);
        // A path is an image file; anything else is a name in the icon theme.
        const QIcon found = std::filesystem::path(entry->icon).is_absolute() ? QIcon(icon) : QIcon::fromTheme(icon);
        if (!found.isNull())
            pixmap = found.pixmap(wanted);
        // An icon of one small size only comes back at that size: brought to the size asked.
        if (!pixmap.isNull() && pixmap.size() != wanted)
            pixmap = pixmap.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (size != nullptr)
        *size = pixmap.size();
    return pixmap;
}

} // namespace CorvelleApp
