#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/Json.h"

// Shared readers of the channel rows' JSON: a missing key and a JSON null are the same thing, a
// value of the wrong type throws Support::Json::DecodeError, and an absent optional is never
// written. Used by the rows' own to_json/from_json only.
namespace ChannelsKit::RowCoding {

using Support::Json::json;

template <class T> T valueOr(const json& in, const char* key, T fallback)
{
    auto value = Support::Json::optional<T>(in, key);
    return value ? std::move(*value) : std::move(fallback);
}

inline std::vector<std::string> textList(const json& in, const char* key)
{
    return valueOr<std::vector<std::string>>(in, key, {});
}

inline std::string text(const json& in, const char* key)
{
    return Support::Json::require<std::string>(in, key);
}

template <class T> std::optional<T> maybe(const json& in, const char* key)
{
    return Support::Json::optional<T>(in, key);
}

template <class T> void put(json& out, const char* key, const std::optional<T>& value)
{
    if (value)
        out[key] = *value;
}

} // namespace ChannelsKit::RowCoding
