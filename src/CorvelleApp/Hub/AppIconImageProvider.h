#pragma once

#include <functional>

#include <QQuickImageProvider>

#include "Platform/DesktopEntries.h"

namespace CorvelleApp {

// Serves "image://appicon/<identifier>": the icon of the desktop entry the identifier names
// (DesktopAppInfoResolver::entryFor), a theme's icon by name or an image file by its path, at the
// size the view asks for (64 points when it names none). An identifier without an entry or icon
// gives an empty image. Runs on the UI thread (a pixmap provider), where the icon theme is read.
class AppIconImageProvider final : public QQuickImageProvider {
public:
    explicit AppIconImageProvider(std::function<const Platform::DesktopEntries&()> entries);

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    std::function<const Platform::DesktopEntries&()> entries_;
};

} // namespace CorvelleApp
