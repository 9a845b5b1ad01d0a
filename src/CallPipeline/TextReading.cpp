#include "CallPipeline/TextReading.h"

#include <algorithm>
#include <charconv>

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

std::optional<std::int64_t> wholeInteger(std::string_view text)
{
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace CallPipeline
