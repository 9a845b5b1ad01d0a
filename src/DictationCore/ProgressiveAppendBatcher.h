#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Support/Clock.h"

namespace DictationCore {

// Buffers chunks for an append session and says when to flush: at most once per interval, or
// at once when the buffer has reached a number of user-perceived characters.
struct ProgressiveAppendBatcher {
    double intervalSeconds = 0;
    std::size_t maxBufferedChars = 0;
    std::string buffer;
    std::optional<Support::Clock::Instant> lastFlush;

    ProgressiveAppendBatcher(double intervalSeconds, std::size_t maxBufferedChars)
        : intervalSeconds(intervalSeconds)
        , maxBufferedChars(maxBufferedChars)
    {
    }

    // Adds the text; returns what to flush now, or nothing. The first non-empty append flushes.
    std::optional<std::string> append(std::string_view text, Support::Clock::Instant now);
    // Whatever is buffered, emptying the buffer; the flush time is kept.
    std::optional<std::string> drain();
};

} // namespace DictationCore
