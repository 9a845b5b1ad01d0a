#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Support::Json {

// Objects keep their keys in the order written, so records come out in declared field order.
using json = nlohmann::ordered_json;

// Thrown by the strict readers below: a required key is missing or a value has the wrong type.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};
template <class T> struct IsVector : std::false_type {
};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {
};

template <class T> T strictValue(const json& value, const char* key);

template <class T> T strictValue(const json& value, const char* key)
{
    auto fail = [&](const char* expected) { return DecodeError(std::string("\"") + key + "\" is not " + expected); };
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw fail("a boolean");
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number_integer())
            throw fail("an integer");
        // Read at full width first: a number beyond T is refused, never wrapped into it.
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (!std::in_range<T>(number))
                throw fail("an integer within range");
            return static_cast<T>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (!std::in_range<T>(number))
            throw fail("an integer within range");
        return static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            throw fail("a number");
        return value.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw fail("a string");
        return value.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array())
            throw fail("an array");
        T result;
        result.reserve(value.size());
        for (const auto& element : value)
            result.push_back(strictValue<typename T::value_type>(element, key));
        return result;
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null())
            return std::nullopt;
        return strictValue<typename T::value_type>(value, key);
    } else {
        try {
            return value.get<T>();
        } catch (const json::exception& error) {
            throw DecodeError(std::string("\"") + key + "\": " + error.what());
        }
    }
}

} // namespace detail

// The value under a required key, of exactly type T (an integer is no boolean, a text no
// number, and an integer outside T's range does not fit). Throws DecodeError when the key is
// missing or the value does not fit.
template <class T> T require(const json& object, const char* key)
{
    if (!object.is_object())
        throw DecodeError("not a JSON object");
    auto it = object.find(key);
    if (it == object.end())
        throw DecodeError(std::string("missing key \"") + key + "\"");
    return detail::strictValue<T>(*it, key);
}

// The value under an optional key: absent when the key is missing or holds null; throws
// DecodeError when it holds a value of another type.
template <class T> std::optional<T> optional(const json& object, const char* key)
{
    if (!object.is_object())
        throw DecodeError("not a JSON object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return detail::strictValue<T>(*it, key);
}

// Writes `value` under `key` only when it is present.
template <class T> void putOptional(json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

// Decodes a whole value, turning every failure into an absent result.
template <class T> std::optional<T> decode(const json& value)
{
    try {
        return value.get<T>();
    } catch (const DecodeError&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// Parses JSON text; malformed text gives no value.
inline std::optional<json> parse(std::string_view text)
{
    auto value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Compact text form ("{"a":1}"), the form kept in database columns. Invalid UTF-8 is
// replaced rather than thrown on.
inline std::string compact(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace Support::Json
