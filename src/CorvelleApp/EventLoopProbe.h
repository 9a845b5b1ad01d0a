#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "Support/ThreadTimes.h"

class QTimer;

namespace CorvelleApp {

// A precise timer on the UI thread that writes a debug line at each of its turns:
// "Corvelle event loop: turn at=<monotonic ms> late=<ms> waited=<ms> ran=<ms>", `late` being how
// much later than its period after the turn before it came, `waited` how much of that time the UI
// thread was ready to run but waited for a processor and `ran` how much it ran (both 0 where the
// kernel does not say). It shows, from
// outside the process, that the event loop kept turning while something else was slow, and tells
// a thread held up by its own work from one that a busy machine did not run. Made by the entry
// when asked for; UI thread only.
class EventLoopProbe {
public:
    explicit EventLoopProbe(std::chrono::milliseconds period);
    ~EventLoopProbe();
    EventLoopProbe(const EventLoopProbe&) = delete;
    EventLoopProbe& operator=(const EventLoopProbe&) = delete;

    // The period a setting's text asks for: whole milliseconds from 1 to 1000, else none.
    static std::optional<std::chrono::milliseconds> periodFrom(std::string_view text);

private:
    std::chrono::milliseconds period_;
    std::unique_ptr<QTimer> timer_;
    std::chrono::steady_clock::time_point last_;
    Support::ThreadTimes lastTimes_;
};

} // namespace CorvelleApp
