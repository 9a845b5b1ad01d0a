#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CallPipeline {

// The text without leading and trailing spaces (the space-separator class) and tabs; line breaks
// and carriage returns stay. How the model's notes and replies are read.
std::string trimSpacesAndTabs(std::string_view text);

// The text read whole as a decimal integer: an optional "+" or "-", then ASCII digits only; none
// for anything else, or a number beyond 64 bits.
std::optional<std::int64_t> wholeInteger(std::string_view text);

} // namespace CallPipeline
