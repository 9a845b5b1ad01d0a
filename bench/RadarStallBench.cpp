// The UI thread's longest stall while the call radar ticks every 3 s against a PulseAudio server
// that answers each request 500 ms late, beside the floor: the same event loop, idle. The server is
// the private one of scripts/test-services, reached through a proxy on its native socket that
// holds back everything the server sends for 500 ms. A precise 5 ms timer on the UI thread
// measures how much later than its period each turn came. CORVELLE_RADAR_BENCH_SECONDS shortens
// the run (default 60 s each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include "CallCapture/AudioProcessScanner.h"
#include "CallCapture/CallRadar.h"
#include "CorvelleApp/QtMainQueue.h"
#include "FailingRuns.h"
#include "Platform/PulseAudioClientListing.h"
#include "PrivateServices.h"
#include "Support/Executor.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds answerDelay { 500 };
constexpr milliseconds probePeriod { 5 };

int runSeconds()
{
    const char* text = std::getenv("CORVELLE_RADAR_BENCH_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 60;
    return seconds > 0 ? seconds : 60;
}

int unixSocket(const std::string& path, bool listen)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    const bool ok = listen ? ::bind(fd, raw, sizeof address) == 0 && ::listen(fd, 16) == 0
                           : ::connect(fd, raw, sizeof address) == 0;
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One client's connection through the proxy: what the client sends goes on at once, what the
// server sends reaches the client `answerDelay` later.
class DelayedConnection {
public:
    DelayedConnection(int client, int server)
        : client_(client)
        , server_(server)
    {
        threads_.emplace_back([this] { forward(client_, server_); });
        threads_.emplace_back([this] { readServer(); });
        threads_.emplace_back([this] { writeClient(); });
    }
    ~DelayedConnection()
    {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
            changed_.notify_all();
        }
        ::shutdown(client_, SHUT_RDWR);
        ::shutdown(server_, SHUT_RDWR);
        for (auto& thread : threads_) {
            thread.join();
        }
        ::close(client_);
        ::close(server_);
    }

private:
    static void forward(int from, int to)
    {
        char buffer[65536];
        for (ssize_t n; (n = ::read(from, buffer, sizeof buffer)) > 0;) {
            if (::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                break;
            }
        }
        ::shutdown(to, SHUT_WR);
    }
    void readServer()
    {
        char buffer[65536];
        for (ssize_t n; (n = ::read(server_, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            pending_.push_back({ Clock::now() + answerDelay, std::string(buffer, static_cast<std::size_t>(n)) });
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        serverDone_ = true;
        changed_.notify_all();
    }
    void writeClient()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [this] { return closing_ || !pending_.empty() || serverDone_; });
            if (closing_ || (pending_.empty() && serverDone_)) {
                break;
            }
            auto chunk = std::move(pending_.front());
            pending_.pop_front();
            if (changed_.wait_until(lock, chunk.due, [this] { return closing_; })) {
                break;
            }
            lock.unlock();
            const bool sent = ::send(client_, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL)
                == static_cast<ssize_t>(chunk.bytes.size());
            lock.lock();
            if (!sent) {
                break;
            }
        }
        ::shutdown(client_, SHUT_WR);
    }

    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    int client_;
    int server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> pending_;
    bool serverDone_ = false;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// A listening socket in front of the server's native socket; every connection is delayed.
class DelayingProxy {
public:
    DelayingProxy(std::string server, std::string path)
        : server_(std::move(server))
        , path_(std::move(path))
        , listener_(unixSocket(path_, true))
    {
        accepter_ = std::thread([this] { acceptLoop(); });
    }
    ~DelayingProxy()
    {
        stopping_ = true;
        accepter_.join();
        connections_.clear();
        ::close(listener_);
        std::filesystem::remove(path_);
    }
    bool listening() const { return listener_ >= 0; }

private:
    void acceptLoop()
    {
        while (!stopping_ && listener_ >= 0) {
            pollfd ready { listener_, POLLIN, 0 };
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int upstream = client >= 0 ? unixSocket(server_, false) : -1;
            if (client >= 0 && upstream >= 0) {
                connections_.push_back(std::make_unique<DelayedConnection>(client, upstream));
            } else if (client >= 0) {
                ::close(client);
            }
        }
    }

    std::string server_;
    std::string path_;
    int listener_;
    std::atomic<bool> stopping_ = false;
    std::vector<std::unique_ptr<DelayedConnection>> connections_;
    std::thread accepter_;
};

struct SlowServer {
    std::string folder;
    std::unique_ptr<DelayingProxy> proxy;
};

// Started once for the whole run: the private server, then the proxy, which the radar's listing
// reaches through PULSE_SERVER.
SlowServer& slowServer()
{
    static SlowServer server = [] {
        SlowServer made;
        made.folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "pulse");
        const char* address = std::getenv("PULSE_SERVER");
        if (made.folder.empty() || address == nullptr || std::string(address).rfind("unix:", 0) != 0) {
            return made;
        }
        const auto proxyPath = made.folder + "/slow-native";
        made.proxy = std::make_unique<DelayingProxy>(std::string(address).substr(5), proxyPath);
        ::setenv("PULSE_SERVER", ("unix:" + proxyPath).c_str(), 1);
        return made;
    }();
    return server;
}

// A scanner that counts the scans and times them, around the real one.
class TimedScanner final : public CallCapture::AudioProcessScanning {
public:
    explicit TimedScanner(std::shared_ptr<CallCapture::AudioProcessScanning> inner)
        : inner_(std::move(inner))
    {
    }
    std::vector<CallCapture::AudioProcessInfo> scan() override
    {
        const auto start = Clock::now();
        auto snapshot = inner_->scan();
        const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard lock(mutex_);
        ++scans_;
        totalMilliseconds_ += took;
        return snapshot;
    }
    int scans() const
    {
        std::lock_guard lock(mutex_);
        return scans_;
    }
    double meanMilliseconds() const
    {
        std::lock_guard lock(mutex_);
        return scans_ > 0 ? totalMilliseconds_ / scans_ : 0;
    }

private:
    std::shared_ptr<CallCapture::AudioProcessScanning> inner_;
    mutable std::mutex mutex_;
    int scans_ = 0;
    double totalMilliseconds_ = 0;
};

// Runs the UI thread's event loop for the run's length with the probe on it; the longest time a
// turn came later than its period, in milliseconds.
double longestStallWhileRunning()
{
    double longest = 0;
    auto last = Clock::now();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(static_cast<int>(probePeriod.count()));
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last - probePeriod).count());
        last = now;
    });
    probe.start();
    QTimer::singleShot(runSeconds() * 1000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    return longest;
}

void BM_RadarTicksAgainstASlowSoundServer(benchmark::State& state)
{
    auto& server = slowServer();
    if (!server.proxy || !server.proxy->listening()) {
        state.SkipWithError("the private PulseAudio server or its delaying proxy did not start");
        return;
    }
    double longest = 0;
    int scans = 0;
    double scanMilliseconds = 0;
    for (auto _ : state) {
        auto scanner = std::make_shared<TimedScanner>(
            std::make_shared<CallCapture::AudioProcessScanner>(std::make_shared<Platform::PulseAudioClientListing>()));
        auto executor = std::make_shared<Support::ThreadPoolExecutor>();
        auto radar = std::make_shared<CallCapture::CallRadar>(
            scanner, [] { return CallCapture::RadarPrefs {}; }, [] { return CallCapture::CallRadar::LiveState {}; },
            [] { return Support::Date::now(); }, 3.0, std::make_shared<CorvelleApp::QtMainQueue>(), executor);
        radar->start();
        longest = longestStallWhileRunning();
        radar->stop();
        scans = scanner->scans();
        scanMilliseconds = scanner->meanMilliseconds();
        state.SetIterationTime(longest / 1000);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["scans"] = scans;
    state.counters["mean_scan_ms"] = scanMilliseconds;
}
BENCHMARK(BM_RadarTicksAgainstASlowSoundServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleEventLoopFloor(benchmark::State& state)
{
    double longest = 0;
    for (auto _ : state) {
        longest = longestStallWhileRunning();
        state.SetIterationTime(longest / 1000);
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_IdleEventLoopFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Keeps each benchmark's longest stall, to print the radar's beside the floor once both ran, and
// whether any case stopped with an error.
class StallCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            failed = failed || run.error_occurred;
            if (const auto found = run.counters.find("longest_stall_ms"); found != run.counters.end()) {
                stalls[run.run_name.function_name] = found->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> stalls;
    bool failed = false;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    StallCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto radar = reporter.stalls.find("BM_RadarTicksAgainstASlowSoundServer");
    const auto floor = reporter.stalls.find("BM_IdleEventLoopFloor");
    if (radar != reporter.stalls.end() && floor != reporter.stalls.end()) {
        std::printf(
            "longest UI-thread stall: radar %.1f ms, idle floor %.1f ms, difference %.1f ms (goal: at most 5)\n",
            radar->second, floor->second, radar->second - floor->second);
    }
    benchmark::Shutdown();
    auto& server = slowServer();
    server.proxy.reset();
    stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, server.folder);
    return Bench::exitStatus(ran, reporter.failed);
}
