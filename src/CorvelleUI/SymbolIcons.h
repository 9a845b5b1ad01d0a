#pragma once

#include <string_view>

#include <QColor>
#include <QPixmap>

namespace CorvelleUI::SymbolIcons {

// A symbol of the design's names (CharacterUI::SymbolNames) drawn from the symbol font in a
// square of `pixelSize` logical pixels, in `colour`, for a screen of `devicePixelRatio`. Each
// name, size, colour and ratio is drawn once and kept for the life of the process. An unknown
// name gives a null pixmap. UI thread only.
QPixmap pixmap(std::string_view name, int pixelSize, const QColor& colour, qreal devicePixelRatio);

} // namespace CorvelleUI::SymbolIcons
