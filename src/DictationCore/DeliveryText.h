#pragma once

#include <string>
#include <string_view>

namespace DictationCore {

// Rules on the text that is about to reach another application's field. Pure.
namespace DeliveryText {

// The text without control characters: line feeds and tabs stay, a carriage return (alone or
// before a line feed) becomes one line feed, and every other C0 or C1 control character and DEL
// is dropped, so no stray control reaches a field or a terminal.
std::string withoutControlCharacters(std::string_view text);

// Whether the text holds a line break (which a terminal would run as a command if typed).
bool containsLineBreak(std::string_view text);

// The text with a space in place of each line break, for a field of one line, where a typed
// Return would submit the form instead of breaking the line.
std::string lineBreaksAsSpaces(std::string_view text);

// Where the first line break is; npos when there is none.
std::size_t firstLineBreak(std::string_view text);

} // namespace DeliveryText

} // namespace DictationCore
