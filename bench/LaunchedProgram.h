#pragma once

// What the benchmarks that launch the real program share: its log read back, waits on it, and
// its memory read once it settles.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <cstdlib>
#include <stdlib.h>
#include <sys/wait.h>

#include "ResidentMemory.h"
#include "ReturningUser.h"
#include "SpawnWithLog.h"

namespace LaunchedProgram {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string readFile(const fs::path& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

inline std::size_t occurrences(const std::string& text, const std::string& fragment)
{
    std::size_t count = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++count;
    }
    return count;
}

inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Reads a process's memory every half second until two readings in a row are within half a
// megabyte of each other (at least `least` after the call, at most 30 s).
inline ProcessMemory settledMemory(pid_t pid, std::chrono::milliseconds least)
{
    std::this_thread::sleep_for(least);
    ProcessMemory last = processMemory(pid);
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(500ms);
        const ProcessMemory now = processMemory(pid);
        const bool steady = std::abs(now.residentMB - last.residentMB) < 0.5 && std::abs(now.pssMB - last.pssMB) < 0.5;
        last = now;
        if (steady) {
            break;
        }
    }
    return last;
}

// The number of runs given as "--runs N" (at least one), else `otherwise`.
inline int runsAsked(int argc, char** argv, int otherwise)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs") {
            return std::max(1, std::atoi(argv[i + 1]));
        }
    }
    return otherwise;
}

// A scratch home for one launch of the program as a returning user (the first-run tour done, so
// the figures are of a program idling at its talk key), with its debug hooks; removed at the
// destructor. `name` begins the folder's name under $TMPDIR.
struct ReturningUserHome {
    fs::path folder;
    explicit ReturningUserHome(const std::string& name)
    {
        std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
        folder = ::mkdtemp(pattern.data());
        for (const char* part : { "config", "data", "runtime" }) {
            fs::create_directories(folder / part);
        }
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        Bench::seedReturningUser(folder / "data");
    }
    ~ReturningUserHome()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    ReturningUserHome(const ReturningUserHome&) = delete;
    ReturningUserHome& operator=(const ReturningUserHome&) = delete;
    std::vector<std::string> environment() const
    {
        return { "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
            "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "CORVELLE_DEBUG_HOOKS=1" };
    }
};

// A child process whose standard error and output go to `log`; ended at the destructor.
struct Child {
    pid_t pid = -1;
    fs::path log;
    Child(std::vector<std::string> arguments, const std::vector<std::string>& environment, fs::path logFile)
        : log(std::move(logFile))
    {
        pid = spawnWithLog(std::move(arguments), environment, log, LogWrite::truncate, StandardOutput::discard);
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
    std::string text() const { return readFile(log); }
    bool waitForLog(const std::string& fragment, std::size_t count = 1, std::chrono::milliseconds timeout = 20s) const
    {
        return waitUntil([&] { return occurrences(text(), fragment) >= count; }, timeout);
    }
};

} // namespace LaunchedProgram
