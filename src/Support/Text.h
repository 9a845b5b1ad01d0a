#pragma once

#include <string>
#include <string_view>

namespace Support::Text {

// NFC form of UTF-8 text. Ill-formed UTF-8 sequences become U+FFFD.
std::string nfc(std::string_view text);

// Unicode canonical equivalence: "é" (U+00E9) equals "e" + U+0301.
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace Support::Text
