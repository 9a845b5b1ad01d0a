#include "CorvelleUI/Hub/AppInfoResolving.h"

#include <vector>

#include "Support/Text.h"

namespace CorvelleUI {

namespace AppInfoResolver {

std::string fallbackName(const std::optional<std::string>& identifier)
{
    static const std::string unknown = "Unknown app";
    if (!identifier)
        return unknown;
    const auto& text = *identifier;
    const auto end = text.find_last_not_of('.');
    if (end == std::string::npos)
        return unknown;
    // The last piece that is not empty: after the last dot before the trailing ones.
    const auto dot = text.rfind('.', end);
    const auto start = dot == std::string::npos ? 0 : dot + 1;
    const auto last = text.substr(start, end + 1 - start);
    const auto characters = Support::Text::graphemes(last);
    if (characters.empty())
        return unknown;
    // Only the first character changes; a character of several code points (a letter with its
    // accent) upper-cases as a whole.
    return Support::Text::uppercased(characters.front()) + last.substr(characters.front().size());
}

} // namespace AppInfoResolver

ResolvedApp MockAppInfoResolver::resolve(const std::optional<std::string>& identifier)
{
    const auto found = names.find(identifier.value_or(""));
    if (found != names.end())
        return { found->second, std::nullopt };
    return { AppInfoResolver::fallbackName(identifier), std::nullopt };
}

} // namespace CorvelleUI
