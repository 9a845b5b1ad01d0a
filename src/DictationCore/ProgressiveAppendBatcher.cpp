#include "DictationCore/ProgressiveAppendBatcher.h"

#include <chrono>
#include <utility>

#include "Support/Text.h"

namespace DictationCore {

std::optional<std::string> ProgressiveAppendBatcher::append(std::string_view text, Support::Clock::Instant now)
{
    buffer += text;
    if (buffer.empty()) {
        return std::nullopt;
    }
    if (lastFlush && std::chrono::duration<double>(now - *lastFlush).count() < intervalSeconds
        && Support::Text::graphemeCount(buffer) < maxBufferedChars) {
        return std::nullopt;
    }
    lastFlush = now;
    return std::exchange(buffer, std::string());
}

std::optional<std::string> ProgressiveAppendBatcher::drain()
{
    if (buffer.empty()) {
        return std::nullopt;
    }
    return std::exchange(buffer, std::string());
}

} // namespace DictationCore
