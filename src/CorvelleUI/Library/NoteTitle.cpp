#include "CorvelleUI/Library/NoteTitle.h"

#include <algorithm>

#include "Support/Text.h"

namespace CorvelleUI::NoteTitle {

namespace {

// Spaces, tabs and the other space separators, but no line break of any kind.
bool isSpace(char32_t codePoint)
{
    return codePoint == U'\t'
        || (Support::Text::isWhitespace(codePoint) && !Support::Text::isLineBreak(codePoint) && codePoint != U'\v'
            && codePoint != U'\f');
}

std::string trimmedOfSpaces(std::string_view line)
{
    std::u32string codePoints = Support::Text::codePoints(line);
    std::size_t start = 0;
    std::size_t end = codePoints.size();
    while (start < end && isSpace(codePoints[start])) {
        ++start;
    }
    while (end > start && isSpace(codePoints[end - 1])) {
        --end;
    }
    return Support::Text::utf8(std::u32string_view(codePoints).substr(start, end - start));
}

} // namespace

std::string make(std::string_view text)
{
    std::string line;
    std::size_t position = 0;
    while (position <= text.size()) {
        const std::size_t feed = std::min(text.find('\n', position), text.size());
        line = trimmedOfSpaces(text.substr(position, feed - position));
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
