#include "CaptureKit/FakeMicEngineBuilder.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace CaptureKit {

FakeMicEngineBuilder::FakeMicEngineBuilder(Script script)
    : script_(std::move(script))
{
}

FakeMicEngineBuilder::~FakeMicEngineBuilder()
{
    teardown();
}

void FakeMicEngineBuilder::createEngine()
{
    if (script_.createError) {
        throw *script_.createError;
    }
    std::lock_guard lock(mutex_);
    hasEngine_ = true;
    hasInput_ = !script_.noInputNode;
}

void FakeMicEngineBuilder::bind(DeviceID deviceID)
{
    std::lock_guard lock(mutex_);
    if (hasInput_) {
        bound_ = deviceID;
    }
}

double FakeMicEngineBuilder::installTap(BufferHandler onBuffer)
{
    std::lock_guard lock(mutex_);
    if (!hasInput_) {
        throw MicCaptureError::engineStartFailed("no-input-node");
    }
    onBuffer_ = std::move(onBuffer);
    return script_.sampleRate;
}

void FakeMicEngineBuilder::startEngine()
{
    std::unique_lock lock(mutex_);
    if (!hasEngine_) {
        throw MicCaptureError::engineStartFailed("no-engine");
    }
    const bool first = starts_ == 0 && !startHeld_;
    if (first && script_.holdStart) {
        startHeld_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return startReleased_; });
    }
    // Counted once the attempt is over, so `waitUntilStarts` sees its outcome.
    struct Count {
        FakeMicEngineBuilder& self;
        ~Count()
        {
            ++self.starts_;
            self.changed_.notify_all();
        }
    } count { *this };
    if (first && script_.startError) {
        throw *script_.startError;
    }
    if (!first && script_.restartError) {
        throw *script_.restartError;
    }
    if (hasEngine_) {
        running_ = true;
    }
}

void FakeMicEngineBuilder::watch(ChangeHandler onChange)
{
    std::lock_guard lock(mutex_);
    if (hasEngine_) {
        onChange_ = std::move(onChange);
    }
}

void FakeMicEngineBuilder::teardown()
{
    BufferHandler releasedTap;
    ChangeHandler releasedWatch;
    std::unique_lock lock(mutex_);
    // The tap is never called once teardown has returned.
    changed_.wait(lock, [&] { return emitsInFlight_ == 0; });
    releasedTap = std::exchange(onBuffer_, nullptr);
    releasedWatch = std::exchange(onChange_, nullptr);
    running_ = false;
    hasEngine_ = false;
    hasInput_ = false;
    // A teardown releases a start that is still held, as closing a hung stream would.
    startReleased_ = true;
    ++teardowns_;
    changed_.notify_all();
}

bool FakeMicEngineBuilder::isRunning() const
{
    std::lock_guard lock(mutex_);
    return hasEngine_ && running_;
}

std::optional<DeviceID> FakeMicEngineBuilder::currentDeviceID() const
{
    std::lock_guard lock(mutex_);
    if (!hasInput_) {
        return std::nullopt;
    }
    if (running_ && script_.landsOn) {
        return script_.landsOn;
    }
    return bound_ ? bound_ : std::optional<DeviceID>(script_.defaultDeviceID);
}

bool FakeMicEngineBuilder::emit(std::vector<float> samples)
{
    {
        std::lock_guard lock(mutex_);
        if (!running_ || !onBuffer_) {
            return false;
        }
        ++emitsInFlight_;
    }
    // `onBuffer_` is only released by teardown, which waits for this call to finish.
    onBuffer_(std::move(samples));
    std::lock_guard lock(mutex_);
    --emitsInFlight_;
    changed_.notify_all();
    return true;
}

int FakeMicEngineBuilder::emitTone(double frequency, double amplitude, int buffers, int frames)
{
    int delivered = 0;
    for (int b = 0; b < buffers; ++b) {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        const double step = 2 * std::numbers::pi * frequency / script_.sampleRate;
        for (auto& sample : samples) {
            sample = static_cast<float>(amplitude * std::sin(phase_));
            phase_ = std::fmod(phase_ + step, 2 * std::numbers::pi);
        }
        delivered += emit(std::move(samples)) ? 1 : 0;
    }
    return delivered;
}

int FakeMicEngineBuilder::emitSilence(int buffers, int frames)
{
    int delivered = 0;
    for (int b = 0; b < buffers; ++b) {
        delivered += emit(std::vector<float>(static_cast<std::size_t>(frames), 0.0F)) ? 1 : 0;
    }
    return delivered;
}

int FakeMicEngineBuilder::emitNoise(double amplitude, int buffers, int frames)
{
    int delivered = 0;
    for (int b = 0; b < buffers; ++b) {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (auto& sample : samples) {
            // xorshift32: a fixed sequence, so tests of noisy takes repeat exactly.
            noiseState_ ^= noiseState_ << 13;
            noiseState_ ^= noiseState_ >> 17;
            noiseState_ ^= noiseState_ << 5;
            const double unit = static_cast<double>(noiseState_) / 4294967295.0 * 2.0 - 1.0;
            sample = static_cast<float>(amplitude * unit);
        }
        delivered += emit(std::move(samples)) ? 1 : 0;
    }
    return delivered;
}

void FakeMicEngineBuilder::notifyChange()
{
    ChangeHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = onChange_;
    }
    if (handler) {
        handler();
    }
}

void FakeMicEngineBuilder::simulateRouteChange()
{
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    notifyChange();
}

void FakeMicEngineBuilder::simulateDeviceLoss()
{
    simulateRouteChange();
}

void FakeMicEngineBuilder::simulateDefaultChange()
{
    notifyChange();
}

void FakeMicEngineBuilder::releaseStart()
{
    std::lock_guard lock(mutex_);
    startReleased_ = true;
    changed_.notify_all();
}

void FakeMicEngineBuilder::waitUntilStartHeld() const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return startHeld_; });
}

void FakeMicEngineBuilder::waitUntilTornDown() const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return teardowns_ > 0; });
}

void FakeMicEngineBuilder::waitUntilStarts(int count) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return starts_ >= count; });
}

int FakeMicEngineBuilder::startCount() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

int FakeMicEngineBuilder::teardownCount() const
{
    std::lock_guard lock(mutex_);
    return teardowns_;
}

bool FakeMicEngineBuilder::isWatching() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(onChange_);
}

bool FakeMicEngineBuilder::isTapInstalled() const
{
    std::lock_guard lock(mutex_);
    return static_cast<bool>(onBuffer_);
}

std::optional<DeviceID> FakeMicEngineBuilder::boundDeviceID() const
{
    std::lock_guard lock(mutex_);
    return bound_;
}

std::shared_ptr<FakeMicEngineFactory> FakeMicEngineFactory::create(FakeMicEngineBuilder::Script defaultScript)
{
    return std::shared_ptr<FakeMicEngineFactory>(new FakeMicEngineFactory(std::move(defaultScript)));
}

FakeMicEngineFactory::FakeMicEngineFactory(FakeMicEngineBuilder::Script defaultScript)
    : default_(std::move(defaultScript))
{
}

MicEngineFactory FakeMicEngineFactory::factory()
{
    return [self = shared_from_this()] { return self->make(); };
}

std::shared_ptr<MicEngineBuilding> FakeMicEngineFactory::make()
{
    std::lock_guard lock(mutex_);
    FakeMicEngineBuilder::Script script = default_;
    if (!queued_.empty()) {
        script = std::move(queued_.front());
        queued_.pop_front();
    }
    auto builder = std::make_shared<FakeMicEngineBuilder>(std::move(script));
    builders_.push_back(builder);
    changed_.notify_all();
    return builder;
}

void FakeMicEngineFactory::setDefaultScript(FakeMicEngineBuilder::Script script)
{
    std::lock_guard lock(mutex_);
    default_ = std::move(script);
}

void FakeMicEngineFactory::enqueueScript(FakeMicEngineBuilder::Script script)
{
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(script));
}

std::size_t FakeMicEngineFactory::builderCount() const
{
    std::lock_guard lock(mutex_);
    return builders_.size();
}

std::shared_ptr<FakeMicEngineBuilder> FakeMicEngineFactory::waitForBuilder(std::size_t index) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return builders_.size() > index; });
    return builders_[index];
}

std::shared_ptr<FakeMicEngineBuilder> FakeMicEngineFactory::latest() const
{
    std::lock_guard lock(mutex_);
    return builders_.empty() ? nullptr : builders_.back();
}

} // namespace CaptureKit
