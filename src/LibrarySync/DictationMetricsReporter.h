#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "LibrarySync/RepeatingLoop.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Sleeper.h"

namespace LibrarySync {

// Collects the dictation latency samples and posts them in batches to "dictation_metrics": every
// interval while its loop runs, at once (on the executor) when 20 have gathered unless the last
// post failed, and on request. A batch refused with 0, 401, 408, 429 or 500 and above goes back to
// the front of the buffer; any other refusal drops it. At most the 200 newest samples are kept.
// A failed post writes "Corvelle path=metrics n=<count> status=<status>".
//
// The buffer is under one mutex that is never held across a post. `record` never blocks on the
// network; `flush` does (off the UI thread).
class DictationMetricsReporter : public std::enable_shared_from_this<DictationMetricsReporter> {
public:
    static constexpr const char* table = "dictation_metrics";
    static constexpr std::int64_t maxLatencyMs = 120000;
    static constexpr const char* unknownRung = "unknown";
    static constexpr std::size_t maxBuffered = 200;
    static constexpr std::size_t burstThreshold = 20;
    static constexpr double defaultInterval = 30;

    struct Sample {
        std::string mode;
        std::string rung;
        std::int64_t latencyMs = 0;
        Support::Date createdAt;

        bool operator==(const Sample&) const = default;
    };

    struct Dependencies {
        Support::Url restBaseURL;
        std::string apikey;
        // Blocking, never throws; none when nobody is signed in.
        std::function<std::optional<std::string>()> tokenProvider;
        Support::HttpTransport transport;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        std::shared_ptr<Support::Sleeper> sleeper;
        std::shared_ptr<Support::Executor> executor;
        std::function<void(const std::string& line)> log;
    };

    static std::shared_ptr<DictationMetricsReporter> create(Dependencies dependencies);
    ~DictationMetricsReporter();

    // Any thread; returns at once. A mode other than exactly "verbatim" or "enhanced" is ignored;
    // the rung is trimmed ("unknown" when blank); the latency is clamped to 0...120000.
    void record(std::int64_t latencyMs, const std::string& mode, const std::string& rung);
    // Posts the whole buffer once. Blocking. The burst flush's handle, for tests: the one started
    // by the last `record` that crossed the threshold (empty before).
    void flush(std::stop_token stop = {});
    Support::TaskHandle lastBurst() const;

    void start(double intervalSeconds);
    void stop();
    void waitForLoop();
    bool isRunning() const;

    std::size_t pendingCount() const;
    std::vector<Sample> pending() const;
    // Drops what is buffered (the phase became signed out: those samples were another user's).
    void discardPending();

    static std::string logLine(std::size_t count, int status);

private:
    explicit DictationMetricsReporter(Dependencies dependencies);
    void trimLocked();

    Dependencies dependencies_;
    bool addressAllowed_ = false;
    mutable std::mutex mutex_;
    std::deque<Sample> buffer_;
    bool burstArmed_ = true;
    bool burstInFlight_ = false;
    Support::TaskHandle lastBurst_;
    RepeatingLoop loop_;
};

} // namespace LibrarySync
