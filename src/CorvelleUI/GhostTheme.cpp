#include "CorvelleUI/GhostTheme.h"

#include <mutex>
#include <set>
#include <string>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include "CharacterUI/SymbolNames.h"
#include "Support/Log.h"

namespace CorvelleUI {

GhostTheme::GhostTheme(QObject* parent)
    : QObject(parent)
{
}

QString GhostTheme::fontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString GhostTheme::symbolFontFamily()
{
    const auto family = CharacterUI::SymbolNames::materialFontFamily;
    return QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
}

qreal GhostTheme::points(qreal pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

QString GhostTheme::glyph(const QString& symbol)
{
    const std::string name = symbol.toStdString();
    if (const auto entry = CharacterUI::SymbolNames::named(name)) {
        return QString(QChar(entry->materialCodepoint));
    }
    static std::mutex mutex;
    static std::set<std::string> logged;
    const std::lock_guard lock(mutex);
    if (logged.insert(name).second) {
        Support::Log::info("Corvelle panels: unknown symbol name={}", name);
    }
    return {};
}

QColor GhostTheme::shade(const QColor& color, qreal opacity)
{
    QColor shaded = color;
    shaded.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return shaded;
}

} // namespace CorvelleUI
