#include "CorvelleUI/Library/NoteTitle.h"

#include <algorithm>

#include "Support/Text.h"

namespace CorvelleUI::NoteTitle {

std::string make(std::string_view text)
{
    std::string line;
    std::size_t position = 0;
    while (position <= text.size()) {
        const std::size_t feed = std::min(text.find('\n', position), text.size());
        // Spaces, tabs and the other space separators, but no line break of any kind.
        line = Support::Text::trimmed(
            text.substr(position, feed - position), Support::Text::WhitespaceSet::spacesAndTabs);
        if (!line.empty()) {
            break;
        }
        position = feed + 1;
    }
    if (line.empty()) {
        return std::string(untitled);
    }
    if (Support::Text::graphemeCount(line) > maximumCharacters) {
        return Support::Text::graphemeSlice(line, 0, maximumCharacters) + "…";
    }
    return line;
}

} // namespace CorvelleUI::NoteTitle
