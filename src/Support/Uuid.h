#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Support {

// A random (version 4) universally unique identifier. Its text form is upper-case,
// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
class Uuid {
public:
    // Drawn from the system's cryptographic random generator.
    static Uuid random();
    // Reads the 8-4-4-4-12 hexadecimal form in either case; anything else gives no value.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_ {};
};

// A new random identifier's text form, the common use.
inline std::string newUuidString()
{
    return Uuid::random().string();
}

} // namespace Support
