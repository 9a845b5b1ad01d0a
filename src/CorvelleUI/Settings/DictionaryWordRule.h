#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace CorvelleUI::DictionaryWordRule {

// The most user-perceived characters a dictionary word may hold.
inline constexpr std::size_t maximumLength = 100;

// The add row's line while one of its words breaks the rule.
inline constexpr const char* refusalLine = "Words are single lines of at most 100 characters.";

// A word as the dictionary keeps it: spaces and tabs taken off both ends, line breaks kept (so
// that the rule sees them).
std::string trimmedWord(std::string_view word);

// Whether the dictionary takes `word` (already trimmed) as it is: at most `maximumLength`
// user-perceived characters, no control character (a tab, a line break, a bell, …), no line or
// paragraph separator and no explicit bidirectional formatting. Every take's vocabulary hint
// carries the words, and the replacer types them into other applications, so nothing here may
// break a line or reorder what surrounds it. The empty word is taken. Any thread.
bool takes(std::string_view word);

} // namespace CorvelleUI::DictionaryWordRule
