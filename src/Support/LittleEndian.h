#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Support {

// The signed 16-bit sample stored least significant byte first at `bytes` (any alignment).
// Written as one plain load on little-endian machines so that loops over samples vectorise.
inline std::int16_t loadLE16(const std::uint8_t* bytes)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::int16_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    } else {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
    }
}

// Stores `value` least significant byte first at `bytes` (any alignment).
inline void storeLE16(std::uint8_t* bytes, std::int16_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &value, sizeof value);
    } else {
        const auto bits = static_cast<std::uint16_t>(value);
        bytes[0] = static_cast<std::uint8_t>(bits & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(bits >> 8);
    }
}

} // namespace Support
