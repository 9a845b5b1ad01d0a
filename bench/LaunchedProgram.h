#pragma once

// What the benchmarks that launch the real program share: its log read back, waits on it, and
// its memory read once it settles.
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
#include <sys/wait.h>

#include "ResidentMemory.h"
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
