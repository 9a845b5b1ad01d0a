#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CorvelleUI {

// The pages of the hub window, in the sidebar's order.
enum class HubSection { zibbo, home, library, notepad, calls, modes, dictionary, settings };

// The raw value ("zibbo", "home", …), as the hub's log lines write it.
std::string_view toString(HubSection section);
// An exact, case-sensitive match of a raw value; none for any other text.
std::optional<HubSection> hubSectionFromString(std::string_view raw);
// The sidebar's label ("Room" for home) and its symbol's name.
std::string_view title(HubSection section);
std::string_view systemImage(HubSection section);

// The hub's appearance choice: follow the desktop, always day, always night.
enum class HubAppearance { automatic, day, night };

// "auto", "day", "night".
std::string_view toString(HubAppearance appearance);
std::optional<HubAppearance> hubAppearanceFromString(std::string_view raw);

} // namespace CorvelleUI
