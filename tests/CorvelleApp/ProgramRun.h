#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"
#include "Platform/SingleInstance.h"
#include "Store/SQLiteStore.h"
#include "Platform/TestServicesEnvironment.h"
#include "SpawnWithLog.h"
#include "Support/UiThread.h"

namespace CorvelleAppTests {

// The private services the whole program runs on in the end-to-end suites (those whose names
// begin with "EndToEnd"): the desktop with sound and secrets.
inline PlatformTests::TestServicesEnvironment::Service programDesktop()
{
    return { .name = "keyring desktop pulse systembus",
        .description = "the private desktop with sound, secrets and a system bus",
        .suitePrefixes = { "EndToEnd" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "DBUS_SYSTEM_BUS_ADDRESS" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } };
}

// Makes a program run's own configuration, data and runtime folders under `folder` and gives the
// environment that points it at them (leak checks off: the program draws on Mesa), with `more`.
inline std::vector<std::string> scratchProgramEnvironment(
    const std::filesystem::path& folder, const std::vector<std::string>& more = {})
{
    for (const char* name : { "config/Corvelle", "data/Corvelle", "runtime" }) {
        std::filesystem::create_directories(folder / name);
    }
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    std::vector<std::string> environment { "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        "ASAN_OPTIONS=detect_leaks=0" };
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// How many times `fragment` stands in `text` (a log's lines of one kind, say), overlaps counted.
inline std::size_t occurrences(const std::string& text, const std::string& fragment)
{
    std::size_t count = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) {
        ++count;
    }
    return count;
}

// Every thread's stack of the running process `pid`, one short line a frame ("#3 Class::method at
// File.cpp:120"), read by attaching gdb; for the failure message of a wait that timed out, so a
// hang says where it hangs. What went wrong instead when gdb could not attach.
inline std::string threadStacks(pid_t pid)
{
    const std::string command = "timeout 90 gdb -batch -nx -p " + std::to_string(pid)
        + " -ex 'set print frame-arguments presence' -ex 'set print address off' -ex 'thread apply all bt' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    // gdb's lines: `Thread 2 (Thread 0x7f… (LWP 812) "corvelle.insert"):`, then
    // `#4  Class::method (...) at /path/File.cpp:120` or `#5  ?? () from /lib/…/libQt6Core.so.6`.
    std::string stacks;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Thread ")) {
            const auto lwp = line.find("(LWP ");
            const auto name = line.find(" \"");
            stacks += line.substr(0, line.find(' ', 7))
                + (lwp == std::string::npos ? "" : " " + line.substr(lwp, line.find(')', lwp) + 1 - lwp))
                + (name == std::string::npos ? "" : line.substr(name, line.rfind('"') + 1 - name)) + "\n";
            continue;
        }
        if (!line.starts_with("#")) {
            continue;
        }
        const auto space = line.find(' ');
        auto call = line.substr(line.find_first_not_of(' ', space));
        std::string place;
        for (const std::string where : { " at ", " from " }) {
            if (const auto at = call.rfind(where); at != std::string::npos && place.empty()) {
                const auto file = call.substr(at + where.size());
                place = where + file.substr(file.rfind('/') + 1);
                call.erase(at);
            }
        }
        for (const std::string arguments : { " (...)", " ()" }) {
            if (call.ends_with(arguments)) {
                call.erase(call.size() - arguments.size());
            }
        }
        call += place;
        // The plumbing between a thread's start and its work, and the insides of a wait, say
        // nothing about where the program is.
        static const std::vector<std::string> plumbing { " at invoke.h:", " at std_thread.h:", " at std_function.h:",
            " at futex-internal.c:", " at pthread_cond_wait.c:", " at pthread_create.c:", " at clone3.S:" };
        if (std::any_of(
                plumbing.begin(), plumbing.end(), [&](const std::string& file) { return place.starts_with(file); })) {
            continue;
        }
        if (call.size() > 200) {
            call = call.substr(0, 100) + "…" + call.substr(call.size() - 99);
        }
        stacks += "  " + line.substr(0, space) + " " + call + "\n";
    }
    return stacks.empty() ? "(no stacks: " + output.substr(0, 2000) + ")\n" : stacks;
}

// Writes the threads of `pid` to standard error, beside the failure that follows, after `what`
// did not come in time.
inline void reportHang(pid_t pid, const std::string& what)
{
    if (pid <= 0) {
        return;
    }
    std::cerr << "---- the program (pid " << pid << ") did not get to " << what << " in time; its threads:\n"
              << threadStacks(pid) << "---- end of the threads\n";
}

// One run of the program with its standard error in a file. Killed and reaped by the destructor
// when it is still running.
class ProgramRun {
public:
    // The environment entry of a run that meets the first-run tour as a new user does; without
    // it, the data folder's tour is marked finished before the program starts, so that the cases
    // of other areas meet the program as a returning user does.
    static constexpr const char* freshTour = "CORVELLE_TEST_FRESH_TOUR=1";

    ProgramRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::filesystem::path& log)
        : log_(log)
    {
        // A case may start the program again into the same log: this run's lines begin here.
        std::error_code noLogYet;
        const auto logSize = std::filesystem::file_size(log, noLogYet);
        ownLogFrom_ = noLogYet ? 0 : static_cast<std::size_t>(logSize);
        seedFinishedTour(environment);
        // CORVELLE_TEST_PROGRAM runs the cases against another build of the program (the release
        // one, for its timings); the test build's otherwise.
        const char* other = std::getenv("CORVELLE_TEST_PROGRAM");
        std::vector<std::string> args { other != nullptr && *other != '\0' ? other : CORVELLE_EXECUTABLE };
        args.insert(args.end(), arguments.begin(), arguments.end());
        // Every run shows its event loop's turns (a case may ask for its own period).
        auto withProbe = environment;
        if (std::none_of(withProbe.begin(), withProbe.end(),
                [](const std::string& entry) { return entry.starts_with("CORVELLE_EVENT_LOOP_PROBE_MS="); })) {
            withProbe.push_back("CORVELLE_EVENT_LOOP_PROBE_MS=" + std::to_string(probePeriodMs));
        }
        // The test build compiles its views when they are loaded, and Qt then writes each one to
        // its disk cache with a sync to the disk, on its loader thread while the UI thread waits
        // for the view: on a busy disk that held the UI thread up to a second at a view, with the
        // processor idle. A build that ships carries its views compiled and writes no such cache,
        // so the runs write none either. A case that gives the program a cache folder of its own
        // (the full disk's) still has the cache written there, as it asks for it.
        if (std::none_of(withProbe.begin(), withProbe.end(), [](const std::string& entry) {
                return entry.starts_with("QML_DISABLE_DISK_CACHE=") || entry.starts_with("XDG_CACHE_HOME=");
            })) {
            withProbe.push_back("QML_DISABLE_DISK_CACHE=1");
        }
        for (const auto& entry : environment) {
            if (entry.starts_with("XDG_RUNTIME_DIR=")) {
                runtimeFolder_ = entry.substr(std::string_view("XDG_RUNTIME_DIR=").size());
            }
        }
        pid_ = spawnWithLog(std::move(args), withProbe, log, LogWrite::append, StandardOutput::discard);
    }
    ~ProgramRun()
    {
        // CORVELLE_TEST_KEEP_PROGRAM_LOGS=<folder>: each run's log kept there, to read its turns.
        if (std::getenv("CORVELLE_TEST_KEEP_PROGRAM_LOGS") != nullptr) {
            std::ofstream(std::filesystem::path(std::getenv("CORVELLE_TEST_KEEP_PROGRAM_LOGS"))
                / (std::to_string(pid_) + ".log"))
                << log();
        }
        expectTheUIThreadNeverBlocked();
        expectTheEventLoopKeptTurning();
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    static void seedFinishedTour(const std::vector<std::string>& environment)
    {
        if (std::find(environment.begin(), environment.end(), freshTour) != environment.end()) {
            return;
        }
        const std::string prefix = "XDG_DATA_HOME=";
        for (const auto& entry : environment) {
            if (entry.rfind(prefix, 0) != 0) {
                continue;
            }
            const std::filesystem::path folder = std::filesystem::path(entry.substr(prefix.size())) / "Corvelle";
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            // A database a case planted unreadable is left as it is, for the program to find.
            try {
                Store::SQLiteStore store((folder / "quorrel.sqlite").string());
                if (!store.setting("onboarding.done.local")) {
                    store.setSetting("1", "onboarding.done.local");
                }
            } catch (const std::exception&) {
            }
            return;
        }
    }

    // The program's UI thread ran no blocking operation (the store, a D-Bus round trip) beyond
    // the sites still listed in fixtures/ui-thread-blocking-sites.txt: in the test build each one
    // writes "Corvelle UI thread blocked: <what> at <function>". A site moved off the UI thread
    // leaves the list; a new one fails the suite.
    void expectTheUIThreadNeverBlocked() const
    {
        const auto unknown = unknownBlockingSites(log());
        if (!unknown.empty()) {
            std::string lines;
            for (const auto& line : unknown) {
                lines += "  " + line + "\n";
            }
            ADD_FAILURE() << "the program's UI thread ran blocking operations at sites not in "
                          << CORVELLE_UI_THREAD_BLOCKING_SITES << ":\n"
                          << lines;
        }
    }
    // The probe's period, the launch (the first turns, while the views are compiled and first
    // drawn) and how late a turn after it may come. The goal is 50 ms. Measured on the sanitized
    // program on a loaded machine (the end-to-end suites four at a time beside other builds, load
    // 13 to 31 on 11 processors; 36 walks, 200 runs, 40 000 turns after the launch): about one turn
    // in a thousand came more than 50 ms late. Without Qt's disk cache of compiled views (below)
    // the latest came 195 ms late, each while the UI thread ran: the hub's first pages and its
    // room's ceremony drawn in software (up to 195 ms), the first balloon with the views library
    // loaded (up to 102), the store's writes after a take (up to 68). With that cache the UI
    // thread also waited, off the processor, for the views' cache files to reach the disk (up to
    // 604 ms at a balloon). So every run is held to 500 ms, and the cases that measure a window of
    // their own (the sound server that stops answering) to 50 ms. A turn's lateness counts without
    // the time the UI thread was ready but waited for a processor (the probe's `waited`): on a
    // machine busier than it has processors (load 40 on 13, every suite beside seven builds)
    // turns came up to 5.7 s late while the UI thread had nothing of its own to do, and a busy
    // machine is no fault of the program.
    static constexpr int probePeriodMs = 20;
    static constexpr long long launchMs = 5000;
    static constexpr long long lateLimitMs = 500;

    // No turn of this run's event loop that began after its launch came more than `lateLimitMs`
    // late. A run started again into a case's log has a launch of its own: the turns of the run
    // before it were that run's to check.
    void expectTheEventLoopKeptTurning() const
    {
        const std::string marker = "Corvelle event loop: turn at=";
        const auto whole = log();
        const auto text = ownLogFrom_ <= whole.size() ? whole.substr(ownLogFrom_) : whole;
        std::istringstream lines(text);
        long long first = -1;
        long long previous = -1;
        for (std::string line; std::getline(lines, line);) {
            const auto turn = line.find(marker);
            if (turn == std::string::npos) {
                continue;
            }
            const auto at = std::stoll(line.substr(turn + marker.size()));
            const auto lateAt = line.find("late=", turn);
            const auto late = lateAt == std::string::npos ? 0 : std::stoll(line.substr(lateAt + 5));
            const auto waitedAt = line.find("waited=", turn);
            const auto waited = waitedAt == std::string::npos ? 0 : std::stoll(line.substr(waitedAt + 7));
            const auto ranAt = line.find("ran=", turn);
            const auto ran = ranAt == std::string::npos ? 0 : std::stoll(line.substr(ranAt + 4));
            if (first < 0) {
                first = at;
            }
            // A wait that began during the launch is the launch's.
            if (previous - first > launchMs && late - waited > lateLimitMs) {
                ADD_FAILURE() << "the program's event loop stopped for " << late << " ms (the UI thread ran " << ran
                              << " ms of it and waited " << waited << " ms for a processor), from "
                              << (previous - first) << " ms after its first turn";
                return;
            }
            previous = at;
        }
    }

    static std::set<std::string> unknownBlockingSites(const std::string& log)
    {
        std::set<std::string> listed;
        std::istringstream list(readFile(CORVELLE_UI_THREAD_BLOCKING_SITES));
        for (std::string line; std::getline(list, line);) {
            if (!line.empty() && line.front() != '#') {
                listed.insert(line);
            }
        }
        std::set<std::string> unknown;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find(Support::UiThread::blockedLine);
            if (at != std::string::npos) {
                const auto site = line.substr(at + Support::UiThread::blockedLine.size());
                if (!listed.contains(site)) {
                    unknown.insert(site);
                }
            }
        }
        return unknown;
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
    // Waits until the log holds `fragment`; when it does not in time, the program's threads go
    // to standard error.
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        if (PlatformTests::waitUntil([&] { return logContains(fragment); }, timeout)) {
            return true;
        }
        reportHang(pid_, "\"" + fragment + "\"");
        return false;
    }
    // The threads of the running program, for a failure message after another wait timed out:
    // `EXPECT_…(…) << app.stacks()`.
    std::string stacks() const { return "\nthe program's threads:\n" + threadStacks(pid_); }
    void terminate() const { ::kill(pid_, SIGTERM); }
    // Moves the program's clock forward by `seconds`, so that what its timers and deadlines wait
    // for comes due at once instead of in that much real time: the test build's
    // "debug skip-clock", answered with CORVELLE_DEBUG_HOOKS=1 in the run's environment. True
    // once the program has taken the skip; false from a build without the hook (a release
    // program under CORVELLE_TEST_PROGRAM), whose time then passes as it always does, so a case
    // goes on to wait for what it expects in real time.
    bool skipClock(double seconds) const
    {
        static const std::string taken = "Corvelle DEBUG: clock skipped seconds=";
        const auto before = occurrences(log(), taken);
        const auto socket = std::filesystem::path(runtimeFolder_) / "corvelle" / "instance.socket";
        if (runtimeFolder_.empty()
            || Platform::SingleInstance::handOff(socket, { "debug skip-clock " + std::to_string(seconds) })
                != Platform::SingleInstance::HandOff::delivered) {
            return false;
        }
        return PlatformTests::waitUntil(
            [&] { return occurrences(log(), taken) > before; }, std::chrono::seconds(2));
    }
    bool started() const { return pid_ > 0; }
    pid_t processId() const { return pid_; }

private:
    std::filesystem::path log_;
    std::size_t ownLogFrom_ = 0;
    std::string runtimeFolder_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

} // namespace CorvelleAppTests
