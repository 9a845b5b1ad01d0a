#include "CharacterKit/ElapsedFormat.h"

#include <fmt/format.h>

namespace CharacterKit::ElapsedFormat {

std::string clock(std::int64_t seconds)
{
    const std::int64_t s = seconds < 0 ? 0 : seconds;
    const std::int64_t h = s / 3600;
    const std::int64_t m = (s - 3600 * h) / 60;
    const std::int64_t sec = s % 60;
    if (seconds >= 3600)
        return fmt::format("{}:{:02}:{:02}", h, m, sec);
    return fmt::format("{}:{:02}", m, sec);
}

} // namespace CharacterKit::ElapsedFormat
