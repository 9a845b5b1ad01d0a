#include "CorvelleUI/Library/NotePreview.h"

#include <algorithm>

namespace CorvelleUI::NotePreview {

namespace {

    bool notepadIsHorizontalSpace(char character) { return character == ' ' || character == '\t'; }

    std::string notepadTrimmedHorizontal(std::string text)
    {
        std::size_t start = 0;
        while (start < text.size() && notepadIsHorizontalSpace(text[start]))
            ++start;
        std::size_t end = text.size();
        while (end > start && notepadIsHorizontalSpace(text[end - 1]))
            --end;
        return text.substr(start, end - start);
    }

} // namespace

std::string make(const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        auto line = notepadTrimmedHorizontal(text.substr(start, (end == std::string::npos ? text.size() : end) - start));
        std::size_t markers = 0;
        while (markers < line.size()) {
            const char character = line[markers];
            if (character == '#' || character == '>' || character == '*' || character == '-' || character == '+'
                || character == '`' || character == ' ' || character == '\t' || character == '\r' || character == '\f'
                || character == '\v')
                ++markers;
            else
                break;
        }
        line.erase(0, markers);
        std::erase_if(line, [](char character) { return character == '*' || character == '_' || character == '`'; });
        line = notepadTrimmedHorizontal(std::move(line));
        if (!line.empty())
            return line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

} // namespace CorvelleUI::NotePreview
