#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace DictationCore {

class AccessibleElement;

// How dictated words meet the text already in the field, as a careful typist joins them: one
// space between the character before the caret and the first character spoken, or none. Every
// route that puts a take into a field (an accessibility write, keys, a paste, a streamed answer
// typed piece by piece) asks the same rule.
namespace CaretSpacing {

// How many characters before the caret the rule reads.
inline constexpr std::size_t contextCharacters = 2;

// The text as it should go in after `beforeCaret` (the characters right before the caret, or
// before the selection it replaces; empty at the start of the field; none when the field cannot
// be read, and then the text goes in unchanged). The text's own leading spaces and tabs give way
// to the rule. No space: at the start of the field or of a line, after a space, after an opening
// bracket or quote (a straight quote opens when it follows a space, a line start or an opener),
// within a word after a hyphen, slash, at sign, hash or underscore, and before closing
// punctuation or a line break. One space: after a letter, a digit, a sentence's end, any other
// punctuation or a closing bracket or quote.
std::string spacedAtCaret(const std::optional<std::string>& beforeCaret, std::string_view text);

// The last `contextCharacters` characters before the element's caret or selection, read through
// accessibility: empty at the start of the field, none when the caret or the text cannot be read.
// May block for the accessibility reads.
std::optional<std::string> textBeforeCaret(AccessibleElement& element);

} // namespace CaretSpacing

} // namespace DictationCore
