#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace CorvelleApp {

// The latest press-to-ready latency of the realtime transcriber, in milliseconds (0 until the
// first measurement). The transcriber writes it on its own thread, the dictation coordinator
// reads it on the UI thread; the lock guards both.
class RealtimeReadyHolder {
public:
    // Seconds, stored as whole milliseconds (halves away from zero), never below 0; a value that
    // is not finite is dropped.
    void store(double seconds)
    {
        if (!std::isfinite(seconds)) {
            return;
        }
        const double milliseconds = std::round(seconds * 1000.0);
        const auto clamped = milliseconds <= 0 ? std::int64_t { 0 }
            : milliseconds >= static_cast<double>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(milliseconds);
        std::lock_guard guard(lock);
        ms = clamped;
    }

    std::int64_t read() const
    {
        std::lock_guard guard(lock);
        return ms;
    }

private:
    mutable std::mutex lock;
    std::int64_t ms = 0;
};

} // namespace CorvelleApp
