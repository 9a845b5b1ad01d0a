#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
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

// The deepest nesting of arrays and objects that parse() accepts. Nothing a service or a file
// of ours writes comes near it; what goes deeper is refused before it is built, since writing,
// comparing or decoding a value walks it recursively and a deep enough one overflows the stack.
inline constexpr std::size_t maxDepth = 64;

namespace detail {

// Builds the value as nlohmann's own reader does (a key given twice keeps its first place and its
// last value), and stops at the first array or object that would open deeper than the limit.
// Keys are found through a hash index while their object is open: an ordered object looks its
// keys up one by one, which would take time in the square of a large object's size.
template <class BasicJson> class BoundedReader {
public:
    using Object = typename BasicJson::object_t;
    using Array = typename BasicJson::array_t;
    using String = typename BasicJson::string_t;

    BoundedReader(BasicJson& result, std::size_t limit)
        : root_(result)
        , limit_(limit)
    {
    }

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(typename BasicJson::number_integer_t value) { return put(value); }
    bool number_unsigned(typename BasicJson::number_unsigned_t value) { return put(value); }
    bool number_float(typename BasicJson::number_float_t value, const String&) { return put(value); }
    bool string(String& value) { return put(std::move(value)); }
    bool binary(typename BasicJson::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(BasicJson::value_t::object); }
    bool start_array(std::size_t) { return open(BasicJson::value_t::array); }
    bool end_object()
    {
        keys_.pop_back();
        open_.pop_back();
        return true;
    }
    bool end_array()
    {
        open_.pop_back();
        return true;
    }

    bool key(String& name)
    {
        auto& object = open_.back()->template get_ref<Object&>();
        if constexpr (!requires { typename Object::Container; }) {
            slot_ = &object[name];
        } else {
            auto& index = keys_.back();
            if (const auto found = index.find(name); found != index.end()) {
                slot_ = &(object.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
            } else {
                index.emplace(name, object.size());
                object.emplace_back(std::move(name), nullptr);
                slot_ = &object.back().second;
            }
        }
        return true;
    }

    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        errored_ = true;
        return false;
    }

    bool errored() const { return errored_; }

private:
    template <class Value> bool put(Value&& value)
    {
        place(BasicJson(std::forward<Value>(value)));
        return true;
    }

    BasicJson* place(BasicJson&& value)
    {
        if (!started_) {
            started_ = true;
            root_ = std::move(value);
            return &root_;
        }
        if (open_.back()->is_array()) {
            auto& array = open_.back()->template get_ref<Array&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool open(typename BasicJson::value_t kind)
    {
        if (open_.size() >= limit_)
            return false;
        open_.push_back(place(BasicJson(kind)));
        if (kind == BasicJson::value_t::object)
            keys_.emplace_back();
        return true;
    }

    BasicJson& root_;
    std::size_t limit_;
    bool started_ = false;
    bool errored_ = false;
    // The arrays and objects open, outermost first, and each open object's key positions.
    std::vector<BasicJson*> open_;
    std::vector<std::unordered_map<String, std::size_t>> keys_;
    BasicJson* slot_ = nullptr;
};

} // namespace detail

// Parses JSON text, the one reader for what arrives from a service, a peer or a file: malformed
// text, and text nested deeper than `depthLimit`, give no value. Nothing deeper than the limit is
// ever built, whatever the text's size, and the time taken grows with the text's size alone.
template <class BasicJson = json>
std::optional<BasicJson> parse(std::string_view text, std::size_t depthLimit = maxDepth)
{
    BasicJson value;
    detail::BoundedReader<BasicJson> reader(value, depthLimit);
    if (!BasicJson::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true)
        || reader.errored())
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
