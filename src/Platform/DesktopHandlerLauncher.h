#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Platform {

// Runs one of the desktop's handler programs (xdg-open, xdg-email, xdg-mime) the way a user's
// desktop would, but without a shell: the program is looked up on $PATH (posix_spawnp) and given
// its arguments as a vector, so no argument is ever read as shell syntax or split at spaces.
// Its standard input is /dev/null; standard error goes to /dev/null as well.
//
// Blocks the calling thread until the program exits or the time limit passes: call it off the
// UI thread. A program still running at the limit is left to run (a generic desktop's xdg-open
// waits for the application it started) and is reaped in the background.
class DesktopHandlerLauncher {
public:
    enum class Status {
        // The program exited; `exitCode` holds its status.
        exited,
        // No program of that name on $PATH (or not executable).
        notFound,
        // It could not be started for another reason (no processes left, a broken pipe).
        failedToStart,
        // Killed by a signal before the limit.
        signalled,
        // Still running at the limit.
        stillRunning,
    };

    struct Result {
        Status status = Status::failedToStart;
        int exitCode = -1;
        // Standard output, when asked for (at most 64 KiB; the rest is dropped).
        std::string output;

        // Exited with status 0, or is still running (it took the request and has not come back).
        bool succeeded() const { return (status == Status::exited && exitCode == 0) || status == Status::stillRunning; }
    };

    enum class Output { discard, capture };

    explicit DesktopHandlerLauncher(std::chrono::milliseconds limit = std::chrono::seconds(10));

    Result run(
        const std::string& program, const std::vector<std::string>& arguments, Output output = Output::discard) const;

    std::chrono::milliseconds limit() const { return limit_; }

private:
    std::chrono::milliseconds limit_;
};

} // namespace Platform
