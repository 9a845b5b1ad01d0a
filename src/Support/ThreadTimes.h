#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace Support {

// How long a thread has run on a processor, and waited ready to run for one, since it started
// (the kernel's scheduler statistics). Probes of how late a thread's own timers come subtract
// the wait, so a machine busier than it has processors is not taken for a thread held up by its
// own work.
struct ThreadTimes {
    std::chrono::nanoseconds ran {};
    std::chrono::nanoseconds waited {};

    // The calling thread's, none where the kernel keeps none. Any thread; a read of one small
    // /proc file.
    static std::optional<ThreadTimes> ofThisThread();
    // The times in the text of /proc/<pid>/task/<tid>/schedstat ("<ns on a processor> <ns waited>
    // <timeslices>"), none when the text is not of that form.
    static std::optional<ThreadTimes> fromSchedulerStatistics(std::string_view text);
};

} // namespace Support
