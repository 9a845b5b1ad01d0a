#include "DictationCore/DeliveryText.h"

#include "Support/Text.h"

namespace DictationCore::DeliveryText {

std::string withoutControlCharacters(std::string_view text)
{
    const auto points = Support::Text::codePoints(text);
    std::u32string kept;
    kept.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == U'\r') {
            kept += U'\n';
            if (i + 1 < points.size() && points[i + 1] == U'\n') {
                ++i;
            }
            continue;
        }
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool bidiControl = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (bidiControl) {
            continue;
        }
        if (!control || c == U'\n' || c == U'\t') {
            kept += c;
        }
    }
    return Support::Text::utf8(kept);
}

bool containsLineBreak(std::string_view text)
{
    return text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos;
}

std::string lineBreaksAsSpaces(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += ' ';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i] == '\n' ? ' ' : text[i];
        }
    }
    return out;
}

std::string tabsAsSpaces(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\t') {
            c = ' ';
        }
    }
    return out;
}

std::size_t firstLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n");
}

Extent extent(std::string_view text)
{
    Extent counted;
    counted.characters = Support::Text::graphemeCount(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++counted.lineBreaks;
        }
    }
    return counted;
}

bool isLongerThanAScreenful(std::string_view text)
{
    return extent(text).isLongerThanAScreenful();
}

} // namespace DictationCore::DeliveryText
