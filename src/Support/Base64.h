#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Support {

// Standard base64 with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// Standard base64 whose length is a multiple of four; none for anything else.
std::optional<std::string> base64Decode(std::string_view text);

namespace Base64URL {
// Base64 with "-" and "_" for "+" and "/", and no padding.
std::string encode(std::string_view bytes);
// The unpadded base64url of a token's piece, padding added; none on bad input.
std::optional<std::string> decode(std::string_view text);
} // namespace Base64URL

} // namespace Support
