#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace DictationCore {

// Rules on the text that is about to reach another application's field. Pure.
namespace DeliveryText {

// Beyond a screenful, text is never typed as keys: nobody could watch that many keys land, and a
// focus change part-way would send the rest elsewhere.
inline constexpr std::size_t screenfulCharacters = 2000;
inline constexpr std::size_t screenfulLines = 40;

// The text without control characters: line feeds and tabs stay, a carriage return (alone or
// before a line feed) becomes one line feed, and every other C0 or C1 control character, DEL and
// every explicit bidirectional control (U+202A to U+202E, U+2066 to U+2069) is dropped, so no
// stray control reaches a field or a terminal and no text shows in another order than it was
// written. Right-to-left letters stay as they are.
std::string withoutControlCharacters(std::string_view text);

// Whether the text holds a line break (which a terminal would run as a command if typed).
bool containsLineBreak(std::string_view text);

// The text with a space in place of each line break, for a field of one line, where a typed
// Return would submit the form instead of breaking the line.
std::string lineBreaksAsSpaces(std::string_view text);

// The text with a space in place of each tab: typed as a key a tab moves the focus.
std::string tabsAsSpaces(std::string_view text);

// Where the first line break is; npos when there is none.
std::size_t firstLineBreak(std::string_view text);

// Whether the text is more than a screenful: over `screenfulCharacters` characters or over
// `screenfulLines` lines.
bool isLongerThanAScreenful(std::string_view text);

// The characters and lines of a text as typed, for a running count over several pieces.
struct Extent {
    std::size_t characters = 0;
    std::size_t lineBreaks = 0;
    Extent operator+(const Extent& other) const
    {
        return { characters + other.characters, lineBreaks + other.lineBreaks };
    }
    bool isLongerThanAScreenful() const { return characters > screenfulCharacters || lineBreaks + 1 > screenfulLines; }
};
Extent extent(std::string_view text);

} // namespace DeliveryText

} // namespace DictationCore
