#include "CorvelleUI/SymbolIcons.h"

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include <QFont>
#include <QPainter>

#include "CorvelleUI/GhostTheme.h"

namespace CorvelleUI::SymbolIcons {

QPixmap pixmap(std::string_view name, int pixelSize, const QColor& colour, qreal devicePixelRatio)
{
    using Key = std::tuple<std::string, int, QRgb, int>;
    // Never destroyed: pixmaps must not outlive the application object in a static's destructor.
    static auto* drawn = new std::map<Key, QPixmap>();
    const int ratioKey = static_cast<int>(std::lround(devicePixelRatio * 100));
    Key key { std::string(name), pixelSize, colour.rgba(), ratioKey };
    if (const auto found = drawn->find(key); found != drawn->end()) {
        return found->second;
    }
    const QString glyph = GhostTheme::glyph(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    QPixmap image;
    if (!glyph.isEmpty() && pixelSize > 0) {
        const int side = static_cast<int>(std::ceil(pixelSize * devicePixelRatio));
        image = QPixmap(side, side);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(GhostTheme::symbolFontFamily());
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph);
    }
    drawn->emplace(std::move(key), image);
    return image;
}

} // namespace CorvelleUI::SymbolIcons
