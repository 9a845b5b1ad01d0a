#pragma once

// What every fuzz target shares: a check that stops the run with a message (libFuzzer then
// saves the input), and small readers of the fuzzer's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace Fuzz {

// Stops the process when `condition` is false; the message names the broken promise.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline std::string_view bytes(const std::uint8_t* data, std::size_t size)
{
    return { reinterpret_cast<const char*>(data), size };
}

// Strict UTF-8: shortest forms only, no surrogates, nothing beyond U+10FFFF.
inline bool isWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6         ? 2
            : (lead >> 4) == 0xE         ? 3
            : (lead >> 3) == 0x1E        ? 4
                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        static constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// Takes bytes off the front of the input: a byte, or a piece whose length the input gives.
class Reader {
public:
    explicit Reader(std::string_view input)
        : rest_(input)
    {
    }

    bool empty() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

    std::uint8_t byte()
    {
        if (rest_.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return value;
    }

    // A piece of at most `limit` bytes whose length is the next byte (modulo limit + 1).
    std::string_view piece(std::size_t limit = 255)
    {
        const std::size_t length = std::min<std::size_t>(byte() % (limit + 1), rest_.size());
        const auto result = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return result;
    }

    // The rest up to the next `separator` (dropped), or all of it.
    std::string_view until(char separator)
    {
        const auto end = rest_.find(separator);
        const auto result = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return result;
    }

private:
    std::string_view rest_;
};

} // namespace Fuzz
