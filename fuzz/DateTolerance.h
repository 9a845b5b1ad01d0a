#pragma once

#include <cstdint>
#include <cstdlib>

#include "Support/Date.h"

namespace Fuzz {

// Whether a date that went through a double of seconds came back as the one written: exactly
// while the microsecond count fits a double's 53 bits (some centuries around the epochs), else
// within the double's rounding at that size.
inline bool sameAfterSeconds(Support::Date written, Support::Date read)
{
    const std::int64_t a = written.microsecondsSince1970();
    const std::int64_t b = read.microsecondsSince1970();
    constexpr std::int64_t exact = std::int64_t(1) << 52;
    if (std::llabs(a) < exact - 978'307'200'000'000)
        return a == b;
    return std::llabs(a - b) <= std::llabs(a) / (exact / 8);
}

} // namespace Fuzz
