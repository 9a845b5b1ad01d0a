#include "CaptureKit/MicCapture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "CaptureKit/AudioInputDevices.h"
#include "CaptureKit/VAD.h"
#include "CaptureKit/WAV.h"
#include "Support/Log.h"

namespace CaptureKit {

namespace {

Support::Clock::Duration micSeconds(double value)
{
    return std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(value));
}

// The short reason a failed bring-up reports: the builder's own text, or the audio system's
// "domain:code".
std::string reasonOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MicCaptureError& e) {
        return e.kind() == MicCaptureError::Kind::engineStartFailed ? e.reason() : "deviceTimeout";
    } catch (const AudioSystemError& e) {
        return e.reason();
    } catch (const std::system_error& e) {
        return fmt::format("{}:{}", e.code().category().name(), e.code().value());
    } catch (...) {
        return "unknown:0";
    }
}

// Carries an attempt's answer to the thread that waits for it.
struct ResultBox {
    std::mutex mutex;
    std::condition_variable changed;
    bool stored = false;
    std::optional<MicCaptureError> error;
};

} // namespace

struct MicCapture::Attempt {
    int generation = 0;
    std::optional<std::string> uid;
    std::function<void(const std::string&)> fallback;
    ChunkHandler onChunk;
    std::function<void(std::optional<MicCaptureError>)> completion;
    std::shared_ptr<Support::SerialQueue> queue;

    // Exactly one of the deadline and the build answers the start.
    bool claim()
    {
        std::lock_guard lock(onceMutex);
        return !std::exchange(claimed, true);
    }

private:
    std::mutex onceMutex;
    bool claimed = false;
};

struct MicCapture::Engine {
    std::shared_ptr<MicEngineBuilding> builder;
    double sampleRate = 0;
    std::optional<std::string> boundUID;
    std::optional<DeviceID> boundDeviceID;
};

MicCapture::Platform MicCapture::Platform::over(
    std::shared_ptr<AudioDeviceSystem> system, MicEngineFactory makeBuilder, std::shared_ptr<Support::Clock> clock)
{
    Platform platform;
    platform.makeBuilder = std::move(makeBuilder);
    platform.resolveDeviceID = [system](const std::string& uid) { return system->deviceID(uid); };
    platform.presentInputUIDs = [system] {
        std::vector<std::string> uids;
        for (const auto& device : AudioInputDevices::inputs(*system)) {
            uids.push_back(device.uid);
        }
        return uids;
    };
    platform.clock = std::move(clock);
    return platform;
}

std::shared_ptr<MicCapture> MicCapture::create(Options options)
{
    return std::shared_ptr<MicCapture>(new MicCapture(options.mode, options.accumulate, std::move(options.platform)));
}

MicCapture::MicCapture(CaptureMode mode, bool accumulate, Platform platform)
    : mode_(mode)
    , accumulate_(accumulate)
    , platform_([&] {
        if (!platform.clock) {
            platform.clock = std::make_shared<Support::SystemClock>();
        }
        return std::move(platform);
    }())
    , maxAccumulatedSamples_(platform_.maxTakeSamples)
{
}

MicCapture::~MicCapture()
{
    std::shared_ptr<MicEngineBuilding> builder;
    std::shared_ptr<Support::SerialQueue> queue;
    {
        std::lock_guard lock(mutex_);
        builder = std::move(liveBuilder_);
        queue = std::move(liveQueue_);
    }
    if (builder) {
        tearDownLater(std::move(builder), std::move(queue));
    }
}

void MicCapture::setSelectedDeviceUID(std::function<std::optional<std::string>()> selectedDeviceUID)
{
    std::lock_guard lock(mutex_);
    selectedDeviceUID_ = std::move(selectedDeviceUID);
}

void MicCapture::setPreferredDeviceUID(std::function<std::optional<std::string>()> preferredDeviceUID)
{
    setSelectedDeviceUID(std::move(preferredDeviceUID));
}

void MicCapture::setOnFallback(std::function<void(const std::string&)> onFallback)
{
    std::lock_guard lock(mutex_);
    onFallback_ = std::move(onFallback);
}

void MicCapture::setOnDeviceLost(std::function<void()> onDeviceLost)
{
    std::lock_guard lock(mutex_);
    onDeviceLost_ = std::move(onDeviceLost);
}

double MicCapture::bytesPerSecond() const
{
    std::lock_guard lock(mutex_);
    return byteRate_;
}

std::string MicCapture::captureDiag() const
{
    std::lock_guard lock(mutex_);
    return lastStopDiag_;
}

std::shared_ptr<Support::SerialQueue> MicCapture::deadlineQueue()
{
    std::lock_guard lock(mutex_);
    if (!deadlineQueue_) {
        deadlineQueue_ = std::make_shared<Support::SerialQueue>("com.corvelle.miccapture.deadline", platform_.clock);
    }
    return deadlineQueue_;
}

std::shared_ptr<Support::SerialQueue> MicCapture::orphanQueue()
{
    std::lock_guard lock(mutex_);
    if (!orphanQueue_) {
        orphanQueue_ = std::make_shared<Support::SerialQueue>("com.corvelle.miccapture.orphan", platform_.clock);
    }
    return orphanQueue_;
}

void MicCapture::tearDownLater(std::shared_ptr<MicEngineBuilding> builder, std::shared_ptr<Support::SerialQueue> queue)
{
    if (!queue) {
        queue = orphanQueue();
    }
    queue->async([builder = std::move(builder)] { builder->teardown(); });
}

void MicCapture::beginAttempt(ChunkHandler onChunk, std::function<void(std::optional<MicCaptureError>)> completion)
{
    std::function<std::optional<std::string>()> selected;
    auto attempt = std::make_shared<Attempt>();
    {
        std::lock_guard lock(mutex_);
        selected = selectedDeviceUID_;
        attempt->fallback = onFallback_;
    }
    attempt->uid = selected ? selected() : std::nullopt;
    attempt->onChunk = std::move(onChunk);
    attempt->completion = std::move(completion);

    std::shared_ptr<MicEngineBuilding> leftover;
    std::shared_ptr<Support::SerialQueue> leftoverQueue;
    {
        std::lock_guard lock(mutex_);
        attempt->generation = ++generation_;
        frames_.clear();
        accumulatedSamples_ = 0;
        takeCapped_ = false;
        deviceLost_ = false;
        activeToken_ = attempt->generation;
        // An engine still live from a start that was never stopped would keep capturing
        // unseen; it goes before the new attempt brings up its own.
        leftover = std::exchange(liveBuilder_, nullptr);
        leftoverQueue = std::exchange(liveQueue_, nullptr);
        liveBoundUID_.reset();
        liveBoundDeviceID_.reset();
    }
    if (leftover) {
        tearDownLater(std::move(leftover), std::move(leftoverQueue));
    }

    attempt->queue = std::make_shared<Support::SerialQueue>(
        fmt::format("com.corvelle.miccapture.build.{}", attempt->generation), platform_.clock);

    std::weak_ptr<MicCapture> weak = weak_from_this();
    const double deadline = deadlineSeconds_;
    deadlineQueue()->asyncAfter(micSeconds(deadline), [weak, attempt, deadline] {
        if (!attempt->claim()) {
            return;
        }
        Support::Log::info("Corvelle mic: build timeout gen={} deadline={:.1f}s \u2014 attempt abandoned",
            attempt->generation, deadline);
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            if (self->activeToken_ == attempt->generation) {
                self->activeToken_ = 0;
            }
        }
        attempt->completion(MicCaptureError::deviceTimeout());
    });

    attempt->queue->async([weak, attempt] {
        auto self = weak.lock();
        if (!self) {
            if (attempt->claim()) {
                attempt->completion(MicCaptureError::engineStartFailed("released"));
            }
            return;
        }
        self->build(attempt);
    });
}

void MicCapture::build(const std::shared_ptr<Attempt>& attempt)
{
    const int g = attempt->generation;
    std::optional<Engine> engine;
    std::string reason;
    try {
        engine = bringUp(*attempt);
        if (engine->boundDeviceID && engine->builder->currentDeviceID() != engine->boundDeviceID) {
            Support::Log::info("Corvelle mic: input bind slipped gen={} \u2014 one rebuild", g);
            auto slipped = std::move(engine->builder);
            engine.reset();
            slipped->teardown();
            engine = bringUp(*attempt);
        }
    } catch (...) {
        engine.reset();
        reason = reasonOf(std::current_exception());
    }

    if (!engine) {
        if (!attempt->claim()) {
            Support::Log::info("Corvelle mic: late build failure gen={} err={}", g, reason);
            return;
        }
        Support::Log::info("Corvelle mic: build failed gen={} err={}", g, reason);
        {
            std::lock_guard lock(mutex_);
            if (activeToken_ == g) {
                activeToken_ = 0;
            }
        }
        attempt->completion(MicCaptureError::engineStartFailed(reason));
        return;
    }

    if (!attempt->claim()) {
        Support::Log::info("Corvelle mic: late build gen={} \u2014 tearing down abandoned engine", g);
        engine->builder->teardown();
        return;
    }
    adopt(std::move(*engine), attempt);
    attempt->completion(std::nullopt);
}

MicCapture::Engine MicCapture::bringUp(const Attempt& attempt)
{
    const int g = attempt.generation;
    Engine engine;
    engine.builder = platform_.makeBuilder ? platform_.makeBuilder() : nullptr;
    if (!engine.builder) {
        throw MicCaptureError::engineStartFailed("no-engine");
    }
    try {
        engine.builder->createEngine();
        if (attempt.uid && !attempt.uid->empty()) {
            const auto deviceID = platform_.resolveDeviceID ? platform_.resolveDeviceID(*attempt.uid) : std::nullopt;
            if (deviceID) {
                engine.builder->bind(*deviceID);
                engine.boundUID = attempt.uid;
                engine.boundDeviceID = deviceID;
            } else {
                Support::Log::info("Corvelle mic: selected device unresolved gen={} \u2014 system default", g);
                if (attempt.fallback) {
                    attempt.fallback(std::string(deviceMissingMessage));
                }
            }
        }
        std::weak_ptr<MicCapture> weak = weak_from_this();
        engine.sampleRate
            = engine.builder->installTap([weak, g, onChunk = attempt.onChunk](std::vector<float> samples) {
                  if (auto self = weak.lock()) {
                      self->handleBuffer(g, std::move(samples), onChunk);
                  }
              });
        engine.builder->startEngine();
    } catch (...) {
        engine.builder->teardown();
        throw;
    }
    if (engine.sampleRate > 0) {
        std::lock_guard lock(mutex_);
        if (activeToken_ == g) {
            byteRate_ = engine.sampleRate * 2;
        }
    }
    return engine;
}

void MicCapture::adopt(Engine engine, const std::shared_ptr<Attempt>& attempt)
{
    const int g = attempt->generation;
    {
        std::unique_lock lock(mutex_);
        if (activeToken_ != g) {
            // A stop (or a newer start) came first.
            lock.unlock();
            engine.builder->teardown();
            return;
        }
        liveBuilder_ = engine.builder;
        liveQueue_ = attempt->queue;
        liveBoundUID_ = engine.boundUID;
        liveBoundDeviceID_ = engine.boundDeviceID;
        restartAttempts_ = 0;
        if (engine.sampleRate > 0) {
            byteRate_ = engine.sampleRate * 2;
        }
    }
    std::weak_ptr<MicCapture> weak = weak_from_this();
    engine.builder->watch([weak, g] {
        if (auto self = weak.lock()) {
            self->routeChanged(g);
        }
    });
}

void MicCapture::handleBuffer(int generation, std::vector<float> samples, const ChunkHandler& onChunk)
{
    // Converted before taking the lock, so the capture thread holds it only to compare and
    // append.
    AudioChunk chunk = AudioChunk::fromCaptureBuffer(samples);
    bool capped = false;
    {
        std::lock_guard lock(mutex_);
        if (activeToken_ != generation) {
            return;
        }
        if (accumulate_ && !takeCapped_) {
            if (accumulatedSamples_ + samples.size() <= maxAccumulatedSamples_) {
                accumulatedSamples_ += samples.size();
                frames_.push_back(std::move(samples));
            } else {
                takeCapped_ = true;
                capped = true;
            }
        }
    }
    if (capped) {
        Support::Log::info("Corvelle mic: take reached the longest WAV length gen={} samples={} \u2014 later audio "
                           "streams but is not kept",
            generation, maxAccumulatedSamples_);
    }
    if (onChunk) {
        onChunk(chunk);
    }
}

void MicCapture::routeChanged(int generation)
{
    std::shared_ptr<Support::SerialQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (activeToken_ != generation || !liveBuilder_) {
            return;
        }
        queue = liveQueue_;
    }
    // Handled on the attempt's queue, where a stop's or a loss's teardown of this engine also
    // runs, so a restart never overlaps a teardown.
    std::weak_ptr<MicCapture> weak = weak_from_this();
    (queue ? queue : orphanQueue())->async([weak, generation] {
        if (auto self = weak.lock()) {
            self->handleRouteChange(generation);
        }
    });
}

void MicCapture::handleRouteChange(int g)
{
    std::shared_ptr<MicEngineBuilding> builder;
    std::optional<std::string> boundUID;
    std::optional<DeviceID> boundDeviceID;
    std::function<void()> onDeviceLost;
    {
        std::lock_guard lock(mutex_);
        if (activeToken_ != g || !liveBuilder_) {
            return;
        }
        builder = liveBuilder_;
        boundUID = liveBoundUID_;
        boundDeviceID = liveBoundDeviceID_;
        onDeviceLost = onDeviceLost_;
    }
    const auto lost = [&] {
        markDeviceLost(g);
        if (onDeviceLost) {
            onDeviceLost();
        }
    };

    // Read before the presence check, which may block: the state that prompted this change.
    const bool running = builder->isRunning();
    const auto present = platform_.presentInputUIDs ? platform_.presentInputUIDs() : std::vector<std::string> {};
    if (boundUID && !boundUID->empty() && std::find(present.begin(), present.end(), *boundUID) == present.end()) {
        Support::Log::info("Corvelle mic: input lost mid-capture gen={} bound=uid \u2014 stopping cleanly", g);
        lost();
        return;
    }
    if (running) {
        return;
    }

    int attempt = 0;
    {
        std::lock_guard lock(mutex_);
        if (activeToken_ != g) {
            // Stopped meanwhile: the engine is no longer this capture's, and nothing was lost.
            return;
        }
        attempt = ++restartAttempts_;
    }
    if (attempt > maxRestartAttempts) {
        Support::Log::info("Corvelle mic: path=restart-exhausted gen={} attempts={}", g, attempt);
        lost();
        return;
    }
    try {
        if (boundDeviceID) {
            builder->bind(*boundDeviceID);
        }
        builder->startEngine();
        Support::Log::info("Corvelle mic: path=route-restart gen={} attempt={}", g, attempt);
    } catch (...) {
        Support::Log::info("Corvelle mic: path=restart-failed gen={} attempt={}", g, attempt);
        lost();
    }
}

void MicCapture::markDeviceLost(int generation)
{
    std::shared_ptr<MicEngineBuilding> builder;
    std::shared_ptr<Support::SerialQueue> queue;
    {
        std::lock_guard lock(mutex_);
        if (activeToken_ != generation) {
            return;
        }
        activeToken_ = 0;
        deviceLost_ = true;
        builder = std::exchange(liveBuilder_, nullptr);
        queue = std::exchange(liveQueue_, nullptr);
        liveBoundUID_.reset();
        liveBoundDeviceID_.reset();
    }
    if (builder) {
        tearDownLater(std::move(builder), std::move(queue));
    }
}

void MicCapture::start(ChunkHandler onChunk)
{
    auto box = std::make_shared<ResultBox>();
    const auto& clock = platform_.clock;
    // The wait is measured on the clock, so a manual clock drives it as it drives the deadline.
    const auto waitLimit = clock->monotonicNow() + micSeconds(deadlineSeconds_ + 0.5);
    Support::Subscription jumps = clock->observeJumps([box] {
        std::lock_guard lock(box->mutex);
        box->changed.notify_all();
    });
    beginAttempt(std::move(onChunk), [box](std::optional<MicCaptureError> error) {
        std::lock_guard lock(box->mutex);
        box->error = std::move(error);
        box->stored = true;
        box->changed.notify_all();
    });

    bool stored = false;
    std::optional<MicCaptureError> error;
    {
        std::unique_lock lock(box->mutex);
        while (!box->stored && clock->monotonicNow() < waitLimit) {
            clock->waitForDeadline(box->changed, lock, waitLimit);
        }
        stored = box->stored;
        error = box->error;
    }
    jumps.cancel();

    if (!stored) {
        Support::Log::info("Corvelle mic: start wait expired \u2014 treating as deviceTimeout");
        throw MicCaptureError::deviceTimeout();
    }
    if (error) {
        throw *error;
    }
}

void MicCapture::startAsync(ChunkHandler onChunk)
{
    auto box = std::make_shared<ResultBox>();
    beginAttempt(std::move(onChunk), [box](std::optional<MicCaptureError> error) {
        std::lock_guard lock(box->mutex);
        box->error = std::move(error);
        box->stored = true;
        box->changed.notify_all();
    });
    std::unique_lock lock(box->mutex);
    box->changed.wait(lock, [&] { return box->stored; });
    if (box->error) {
        throw *box->error;
    }
}

CaptureResult MicCapture::stop()
{
    std::vector<std::vector<float>> frames;
    int rate = 0;
    std::shared_ptr<MicEngineBuilding> builder;
    std::shared_ptr<Support::SerialQueue> queue;
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        activeToken_ = 0;
        frames = std::exchange(frames_, {});
        accumulatedSamples_ = 0;
        takeCapped_ = false;
        rate = static_cast<int>(byteRate_ / 2);
        builder = std::exchange(liveBuilder_, nullptr);
        queue = std::exchange(liveQueue_, nullptr);
        liveBoundUID_.reset();
        liveBoundDeviceID_.reset();
        lost = deviceLost_;
    }
    const bool engineRunning = builder && builder->isRunning();
    if (builder) {
        tearDownLater(std::move(builder), std::move(queue));
    }

    VAD vad(6);
    const auto [first, last] = vad.trimmedRange(frames);
    {
        std::lock_guard lock(mutex_);
        lastStopDiag_ = fmt::format("frames={} trimmed={} rate={} engine={} lost={}", frames.size(), last - first, rate,
            engineRunning ? "y" : "n", lost ? "y" : "n");
    }

    double estimate = vad.snrEstimate();
    if (estimate == 0) {
        estimate = 0.9;
    }

    Bytes pcm;
    std::size_t samples = 0;
    for (std::size_t i = first; i < last; ++i) {
        samples += frames[i].size();
    }
    pcm.reserve(samples * 2);
    for (std::size_t i = first; i < last; ++i) {
        PCM16::append(pcm, frames[i]);
    }
    if (pcm.empty()) {
        return { {}, estimate };
    }
    return { WAV::wrap(pcm, rate), estimate };
}

} // namespace CaptureKit
