#pragma once

// The reading and writing steps that every operation of ChannelsClient shares; included only by
// the client's own sources.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/RowCoding.h"
#include "Support/Json.h"

namespace ChannelsKit::ClientFrame {

using Support::Json::json;

inline constexpr const char* representation = "return=representation";
inline constexpr const char* mergeRepresentation = "resolution=merge-duplicates,return=representation";

inline std::string encode(const json& body)
{
    return body.dump();
}

template <class T> std::string encode(const T& body)
{
    return json(body).dump();
}

inline std::string eq(const std::string& value)
{
    return "eq." + value;
}

// A reply that does not read as T is `server("decode: …")`.
template <class T> T decode(std::string_view body)
{
    const auto parsed = Support::Json::parse(body);
    if (!parsed)
        throw ChannelsError::server("decode: the reply is not valid JSON");
    try {
        return parsed->get<T>();
    } catch (const Support::Json::DecodeError& error) {
        throw ChannelsError::server(std::string("decode: ") + error.what());
    } catch (const json::exception& error) {
        throw ChannelsError::server(std::string("decode: ") + error.what());
    }
}

// The first row of an array reply; `server("empty representation")` when there is none.
template <class T> T firstRow(std::string_view body)
{
    auto rows = decode<std::vector<T>>(body);
    if (rows.empty())
        throw ChannelsError::server("empty representation");
    return std::move(rows.front());
}

template <class T> std::optional<T> firstRowOrNone(std::string_view body)
{
    auto rows = decode<std::vector<T>>(body);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// How many rows a representation holds, without reading them: a write that happened is a
// success even when its row would not decode; a reply that is not an array counts as none.
inline std::size_t countRows(std::string_view body)
{
    const auto parsed = Support::Json::parse(body);
    return parsed && parsed->is_array() ? parsed->size() : 0;
}

// nlohmann writes NaN and ±inf as null, which no body may hold: refuse them before sending.
inline void requireFinite(double value, const char* key)
{
    if (!std::isfinite(value))
        throw BodyEncodingError(std::string("\"") + key + "\" is not a finite number");
}

// An absent optional is never written (the rows' writer, so that a source using both helpers'
// names sees one function).
using RowCoding::put;

} // namespace ChannelsKit::ClientFrame
