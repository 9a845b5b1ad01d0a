#include "Support/ThreadTimes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

namespace Support {

namespace {

    // A count of nanoseconds at the start of `text`, up to a space or a line's end; none for
    // anything else.
    std::optional<std::chrono::nanoseconds> nanosecondsAt(std::string_view& text)
    {
        const auto end = std::min(text.find_first_of(" \n"), text.size());
        std::uint64_t value = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + end, value);
        if (end == 0 || parsed.ec != std::errc() || parsed.ptr != text.data() + end
            || value > static_cast<std::uint64_t>(std::chrono::nanoseconds::max().count())) {
            return std::nullopt;
        }
        text.remove_prefix(end);
        return std::chrono::nanoseconds(static_cast<std::int64_t>(value));
    }

} // namespace

std::optional<ThreadTimes> ThreadTimes::fromSchedulerStatistics(std::string_view text)
{
    const auto ran = nanosecondsAt(text);
    if (!ran || text.empty() || text.front() != ' ') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const auto waited = nanosecondsAt(text);
    if (!waited) {
        return std::nullopt;
    }
    return ThreadTimes { .ran = *ran, .waited = *waited };
}

std::optional<ThreadTimes> ThreadTimes::ofThisThread()
{
    const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    char text[128];
    const auto size = ::read(file, text, sizeof text);
    ::close(file);
    if (size <= 0) {
        return std::nullopt;
    }
    return fromSchedulerStatistics(std::string_view(text, static_cast<std::size_t>(size)));
}

} // namespace Support
