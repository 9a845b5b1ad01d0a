#pragma once

#include <string_view>

namespace AppCore {
struct CallLens;
struct Mode;
} // namespace AppCore

namespace CorvelleUI {

// The symbol drawn beside a mode: one per built-in mode by its exact id, "slider.horizontal.3"
// for every mode of the user's own. Reads only the id.
std::string_view modeSymbolName(std::string_view modeID);
std::string_view modeSymbolName(const AppCore::Mode& mode);
// The symbol drawn beside a call lens: one per built-in lens by its exact id, "magnifyingglass"
// for every other id (a near match, differing by case or a space, is another id).
std::string_view lensSymbolName(std::string_view lensID);
std::string_view lensSymbolName(const AppCore::CallLens& lens);

} // namespace CorvelleUI
