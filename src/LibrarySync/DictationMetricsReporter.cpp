#include "LibrarySync/DictationMetricsReporter.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "LibrarySync/RestRequest.h"
#include "Support/Json.h"
#include "Support/Log.h"

namespace LibrarySync {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool isKeptBack(int status)
{
    return status == 0 || status == 401 || status == 408 || status == 429 || status >= 500;
}

} // namespace

std::shared_ptr<DictationMetricsReporter> DictationMetricsReporter::create(Dependencies dependencies)
{
    return std::shared_ptr<DictationMetricsReporter>(new DictationMetricsReporter(std::move(dependencies)));
}

DictationMetricsReporter::DictationMetricsReporter(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , addressAllowed_(dependencies_.restBaseURL.isSecureOrLoopback())
{
}

DictationMetricsReporter::~DictationMetricsReporter() = default;

std::string DictationMetricsReporter::logLine(std::size_t count, int status)
{
    return "Corvelle path=metrics n=" + std::to_string(count) + " status=" + std::to_string(status);
}

void DictationMetricsReporter::trimLocked()
{
    while (buffer_.size() > maxBuffered)
        buffer_.pop_front();
}

void DictationMetricsReporter::record(std::int64_t latencyMs, const std::string& mode, const std::string& rung)
{
    if (mode != "verbatim" && mode != "enhanced")
        return;
    auto word = trimmed(rung);
    Sample sample { mode, word.empty() ? std::string(unknownRung) : std::move(word),
        std::clamp<std::int64_t>(latencyMs, 0, maxLatencyMs), dependencies_.now() };
    std::lock_guard lock(mutex_);
    buffer_.push_back(std::move(sample));
    trimLocked();
    if (!burstArmed_ || burstInFlight_ || buffer_.size() < burstThreshold || !dependencies_.executor)
        return;
    // The take's hand-off never waits for the post.
    burstInFlight_ = true;
    lastBurst_ = dependencies_.executor->spawn([weak = weak_from_this()](std::stop_token stop) {
        if (const auto self = weak.lock()) {
            self->flush(stop);
            std::lock_guard lock(self->mutex_);
            self->burstInFlight_ = false;
        }
    });
}

void DictationMetricsReporter::flush(std::stop_token stop)
{
    {
        std::lock_guard lock(mutex_);
        if (buffer_.empty())
            return;
    }
    if (!addressAllowed_ || !dependencies_.tokenProvider)
        return;
    const auto token = dependencies_.tokenProvider();
    if (!token)
        return;
    std::vector<Sample> batch;
    {
        std::lock_guard lock(mutex_);
        batch.assign(std::make_move_iterator(buffer_.begin()), std::make_move_iterator(buffer_.end()));
        buffer_.clear();
    }
    if (batch.empty())
        return;
    Support::Json::json body = Support::Json::json::array();
    for (const auto& sample : batch) {
        body.push_back({ { "mode", sample.mode }, { "rung", sample.rung }, { "latency_ms", sample.latencyMs },
            { "created_at", sample.createdAt.iso8601() } });
    }
    const auto request = restRequest(dependencies_.restBaseURL.appendingPathComponent(table), "POST",
        dependencies_.apikey, *token, Support::Json::compact(body), std::string("return=minimal"));
    const int status = sendForStatus(dependencies_.transport, request, stop);
    if (status >= 200 && status <= 299) {
        std::lock_guard lock(mutex_);
        burstArmed_ = true;
        return;
    }
    if (dependencies_.log)
        dependencies_.log(logLine(batch.size(), status));
    else
        Support::Log::info(logLine(batch.size(), status));
    std::lock_guard lock(mutex_);
    burstArmed_ = false;
    if (isKeptBack(status)) {
        buffer_.insert(buffer_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        trimLocked();
    }
}

Support::TaskHandle DictationMetricsReporter::lastBurst() const
{
    std::lock_guard lock(mutex_);
    return lastBurst_;
}

void DictationMetricsReporter::start(double intervalSeconds)
{
    loop_.start(*dependencies_.executor, dependencies_.sleeper, intervalSeconds, RepeatingLoop::Order::sleepFirst,
        [weak = weak_from_this()](std::stop_token stop) {
            const auto self = weak.lock();
            if (self)
                self->flush(stop);
            return self != nullptr;
        });
}

void DictationMetricsReporter::stop()
{
    loop_.stop();
}

void DictationMetricsReporter::waitForLoop()
{
    loop_.wait();
}

bool DictationMetricsReporter::isRunning() const
{
    return loop_.isRunning();
}

std::size_t DictationMetricsReporter::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return buffer_.size();
}

std::vector<DictationMetricsReporter::Sample> DictationMetricsReporter::pending() const
{
    std::lock_guard lock(mutex_);
    return { buffer_.begin(), buffer_.end() };
}

void DictationMetricsReporter::discardPending()
{
    std::lock_guard lock(mutex_);
    buffer_.clear();
}

} // namespace LibrarySync
