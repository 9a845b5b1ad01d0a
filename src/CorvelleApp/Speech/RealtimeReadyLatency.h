#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace CorvelleApp {

// The press-to-ready time the streaming transcriber reports, as the whole milliseconds the
// realtime-ready holder keeps: rounded to the nearest (halves away from zero), never below 0,
// capped at the integer range; a value that is not finite is dropped (none).
inline std::optional<std::int64_t> realtimeReadyMilliseconds(double seconds)
{
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    const double milliseconds = std::round(seconds * 1000.0);
    if (milliseconds <= 0) {
        return 0;
    }
    if (milliseconds >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(milliseconds);
}

} // namespace CorvelleApp
