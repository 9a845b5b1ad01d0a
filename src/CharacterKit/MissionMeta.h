#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Support/Json.h"

namespace CharacterKit {

// Extra progress of "m_three_apps", kept as JSON in the row's `progressMeta`.
struct ThreeAppsMeta {
    // Distinct bundle ids dictated into, ascending.
    std::vector<std::string> bundles;
    bool operator==(const ThreeAppsMeta&) const = default;
};

// Extra progress of "m_seven_days".
struct SevenDaysMeta {
    // Start of the last local day with a dictation, in seconds since 1970.
    double lastDayEpoch = 0;
    bool operator==(const SevenDaysMeta&) const = default;
};

// Extra progress of "m_hundred".
struct HundredMeta {
    // Times of the dictations inside the thirty-day window, seconds since 1970, in feed order.
    std::vector<double> stamps;
    bool operator==(const HundredMeta&) const = default;
};

// Keys "bundles", "lastDayEpoch" and "stamps"; each is required when decoding.
void to_json(Support::Json::json& json, const ThreeAppsMeta& meta);
void from_json(const Support::Json::json& json, ThreeAppsMeta& meta);
void to_json(Support::Json::json& json, const SevenDaysMeta& meta);
void from_json(const Support::Json::json& json, SevenDaysMeta& meta);
void to_json(Support::Json::json& json, const HundredMeta& meta);
void from_json(const Support::Json::json& json, HundredMeta& meta);

// The meta decoded from a row's text; absent text, malformed JSON or a missing key give no value.
template <class Meta> std::optional<Meta> decodeMeta(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto json = Support::Json::parse(*text);
    if (!json)
        return std::nullopt;
    return Support::Json::decode<Meta>(*json);
}

// The compact JSON text of a meta; no value when it cannot be encoded.
template <class Meta> std::optional<std::string> encodeMeta(const Meta& meta)
{
    try {
        return Support::Json::compact(Support::Json::json(meta));
    } catch (const Support::Json::json::exception&) {
        return std::nullopt;
    }
}

} // namespace CharacterKit
