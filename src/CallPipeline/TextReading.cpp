#include "CallPipeline/TextReading.h"

#include <algorithm>
#include <charconv>

#include "Support/Text.h"

namespace CallPipeline {

std::string trimSpacesAndTabs(std::string_view text)
{
    return Support::Text::trimmed(text, Support::Text::WhitespaceSet::spacesAndTabs);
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
