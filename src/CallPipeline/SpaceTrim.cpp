#include "CallPipeline/SpaceTrim.h"

#include "Support/Text.h"

namespace CallPipeline {

namespace {

// Spaces (the space-separator class) and tabs; never line breaks or carriage returns.
bool isSpaceOrTab(char32_t c)
{
    bool lineBreakOrControl = (c >= 0x0A && c <= 0x0D) || Support::Text::isLineBreak(c);
    return c == U'\t'
        || (!lineBreakOrControl && Support::Text::isWhitespace(c, Support::Text::WhitespaceSet::whitespaceAndNewlines));
}

} // namespace

std::string trimSpacesAndTabs(std::string_view text)
{
    std::u32string points = Support::Text::codePoints(text);
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && isSpaceOrTab(points[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(points[end - 1]))
        --end;
    if (begin == 0 && end == points.size())
        return std::string(text);
    return Support::Text::utf8(std::u32string_view(points).substr(begin, end - begin));
}

} // namespace CallPipeline
