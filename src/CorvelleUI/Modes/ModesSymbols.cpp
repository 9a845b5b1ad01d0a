#include "CorvelleUI/Modes/ModesSymbols.h"

#include <array>
#include <utility>

#include "AppCore/CallLens.h"
#include "AppCore/Mode.h"

namespace CorvelleUI {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> modesSymbolsByModeID { {
    { "builtin.instant", "bolt" },
    { "builtin.cleanup", "wand.and.stars" },
    { "builtin.email", "envelope" },
    { "builtin.slack", "bubble.left.and.bubble.right" },
    { "builtin.commit", "chevron.left.forwardslash.chevron.right" },
    { "builtin.prompt", "sparkles" },
    { "builtin.doc", "doc.text" },
    { "builtin.meeting", "person.2" },
} };

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> modesSymbolsByLensID { {
    { "lens_sales", "chart.line.uptrend.xyaxis" },
    { "lens_team_sync", "person.3" },
    { "lens_one_on_one", "person.2" },
    { "lens_discovery", "questionmark.bubble" },
    { "lens_interview", "person.text.rectangle" },
} };

} // namespace

std::string_view modeSymbolName(std::string_view modeID)
{
    for (const auto& [id, symbol] : modesSymbolsByModeID) {
        if (id == modeID)
            return symbol;
    }
    return "slider.horizontal.3";
}

std::string_view modeSymbolName(const AppCore::Mode& mode)
{
    return modeSymbolName(mode.id);
}

std::string_view lensSymbolName(std::string_view lensID)
{
    for (const auto& [id, symbol] : modesSymbolsByLensID) {
        if (id == lensID)
            return symbol;
    }
    return "magnifyingglass";
}

std::string_view lensSymbolName(const AppCore::CallLens& lens)
{
    return lensSymbolName(lens.id);
}

} // namespace CorvelleUI
