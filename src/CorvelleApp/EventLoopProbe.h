#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

class QTimer;

namespace CorvelleApp {

// A precise timer on the UI thread that writes a debug line at each of its turns:
// "Corvelle event loop: turn at=<monotonic ms> late=<ms>", `late` being how much later than its
// period after the turn before it came. It shows, from outside the process, that the event loop
// kept turning while something else was slow. Made by the entry when asked for; UI thread only.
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
};

} // namespace CorvelleApp
