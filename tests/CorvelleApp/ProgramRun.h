#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Platform/DesktopTestTools.h"
#include "Platform/TestServicesEnvironment.h"
#include "SpawnWithLog.h"

namespace CorvelleAppTests {

// The private services the whole program runs on in the end-to-end suites (those whose names
// begin with "EndToEnd"): the desktop with sound and secrets.
inline PlatformTests::TestServicesEnvironment::Service programDesktop()
{
    return { .name = "keyring desktop pulse",
        .description = "the private desktop with sound and secrets",
        .suitePrefixes = { "EndToEnd" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } };
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// One run of the program with its standard error in a file. Killed and reaped by the destructor
// when it is still running.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::filesystem::path& log)
        : log_(log)
    {
        std::vector<std::string> args { CORVELLE_EXECUTABLE };
        args.insert(args.end(), arguments.begin(), arguments.end());
        pid_ = spawnWithLog(std::move(args), environment, log, LogWrite::append, StandardOutput::discard);
    }
    ~ProgramRun()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit status, or -1 when it did not end within the time.
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string log() const { return readFile(log_); }
    bool logContains(const std::string& fragment) const { return log().find(fragment) != std::string::npos; }
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        return PlatformTests::waitUntil([&] { return logContains(fragment); }, timeout);
    }
    void terminate() const { ::kill(pid_, SIGTERM); }
    bool started() const { return pid_ > 0; }
    pid_t processId() const { return pid_; }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

} // namespace CorvelleAppTests
