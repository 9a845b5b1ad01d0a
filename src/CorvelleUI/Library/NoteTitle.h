#pragma once

#include <string>
#include <string_view>

namespace CorvelleUI::NoteTitle {

// The title of a free note, derived from its text: its first line that holds more than spaces
// and tabs, trimmed of them, cut to 40 user-perceived characters plus "…"; "Untitled note" when
// there is no such line. Pure; never empty.
std::string make(std::string_view text);

inline constexpr std::size_t maximumCharacters = 40;
inline constexpr std::string_view untitled = "Untitled note";

} // namespace CorvelleUI::NoteTitle
