#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ChannelsKit {

// The closed vocabularies of the channel rows (roles, task states, audiences, schedules,
// kinds): each is an enum with one table of (case, stored text) pairs in case order, and these
// two functions read the table both ways. Building from text is strict: only the exact,
// case-sensitive texts give a case.
template <class Enum, std::size_t N> using RawValueTable = std::array<std::pair<Enum, std::string_view>, N>;

template <class Enum, std::size_t N> std::string_view rawValue(const RawValueTable<Enum, N>& table, Enum value)
{
    for (const auto& [candidate, text] : table)
        if (candidate == value)
            return text;
    return {};
}

template <class Enum, std::size_t N>
std::optional<Enum> fromRawValue(const RawValueTable<Enum, N>& table, std::string_view text)
{
    for (const auto& [candidate, raw] : table)
        if (raw == text)
            return candidate;
    return std::nullopt;
}

template <class Enum, std::size_t N> std::vector<Enum> allCases(const RawValueTable<Enum, N>& table)
{
    std::vector<Enum> cases;
    for (const auto& entry : table)
        cases.push_back(entry.first);
    return cases;
}

} // namespace ChannelsKit
