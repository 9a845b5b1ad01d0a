#pragma once

#include <optional>
#include <string_view>

#include "CharacterUI/GhostSymbols.h"

namespace CharacterUI {

// The one table of the symbol names our views use (the names of the design), for every surface
// that draws a symbol: the ghost's own vector glyphs where it has one, and the glyph of the
// Material Icons font (fonts-material-design-icons-iconfont) that the panels beside the ghost
// draw. A name missing from the table draws nothing.
struct SymbolName {
    std::string_view name;
    // The font's codepoint for the symbol (its ligature name beside it, for the reader).
    char16_t materialCodepoint = 0;
    std::string_view materialLigature;
    std::optional<GhostSymbol> ghostSymbol;
};

namespace SymbolNames {

inline constexpr std::string_view materialFontFamily = "Material Icons";

std::optional<SymbolName> named(std::string_view name);

} // namespace SymbolNames

} // namespace CharacterUI
