#pragma once

#include <functional>
#include <string>

namespace CorvelleApp {

// How an area tells the user something: a notice (text, symbol name) next to the companion, and
// always one log line; `onClick`, when given, runs on the UI thread when the user clicks it.
// Called on the UI thread; does nothing once the companion is gone.
using ShowNotice
    = std::function<void(const std::string& text, const std::string& symbol, std::function<void()> onClick)>;

} // namespace CorvelleApp
