#include "CaptureKit/AudioInputDeviceStore.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include <fmt/format.h>
#include <pthread.h>

#include "Support/Log.h"

namespace CaptureKit {

namespace {

// One read's "finished" signal, shared by the waiting refresh and the read thread.
struct ReadSignal {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

Support::Clock::Duration seconds(double value)
{
    return std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(value));
}

} // namespace

std::shared_ptr<AudioInputDeviceStore> AudioInputDeviceStore::create(Enumerate enumerate, Subscribe subscribe,
    Deliver deliver, double deadline, LogLine log, std::shared_ptr<Support::Clock> clock)
{
    return std::shared_ptr<AudioInputDeviceStore>(new AudioInputDeviceStore(
        std::move(enumerate), std::move(subscribe), std::move(deliver), deadline, std::move(log), std::move(clock)));
}

std::shared_ptr<AudioInputDeviceStore> AudioInputDeviceStore::over(
    std::shared_ptr<AudioDeviceSystem> system, Deliver deliver)
{
    return create([system] { return AudioInputDevices::liveSnapshot(*system); },
        [system](std::function<void()> onChange) {
            auto watch = std::make_shared<Support::Subscription>(
                AudioInputDevices::observeChanges(*system, std::move(onChange)));
            return std::function<void()>([watch] { watch->cancel(); });
        },
        std::move(deliver), deadlineSeconds, [](const std::string& line) { Support::Log::info(line); });
}

AudioInputDeviceStore::AudioInputDeviceStore(Enumerate enumerate, Subscribe subscribe, Deliver deliver, double deadline,
    LogLine log, std::shared_ptr<Support::Clock> clock)
    : enumerate_(std::move(enumerate))
    , subscribe_(std::move(subscribe))
    , deliver_(std::move(deliver))
    , deadline_(deadline)
    , log_(std::move(log))
    , clock_(clock ? std::move(clock) : std::make_shared<Support::SystemClock>())
    , waiter_(std::make_shared<Support::SerialQueue>("com.corvelle.audio.devices.wait", clock_))
{
}

AudioInputDeviceStore::~AudioInputDeviceStore()
{
    stop();
}

void AudioInputDeviceStore::start()
{
    {
        std::lock_guard lock(mutex_);
        if (cancelObservation_) {
            return;
        }
    }
    std::weak_ptr<AudioInputDeviceStore> weak = weak_from_this();
    auto cancel = subscribe_([weak] {
        if (auto self = weak.lock()) {
            self->log_("Corvelle mic-enum path=hw-change");
            self->refresh();
        }
    });
    {
        std::lock_guard lock(mutex_);
        cancelObservation_ = cancel ? std::move(cancel) : [] {};
    }
    refresh();
}

void AudioInputDeviceStore::stop()
{
    std::function<void()> cancel;
    {
        std::lock_guard lock(mutex_);
        cancel = std::exchange(cancelObservation_, nullptr);
    }
    if (cancel) {
        cancel();
    }
}

void AudioInputDeviceStore::refresh(std::function<void()> completion)
{
    bool alreadyRunning = false;
    {
        std::lock_guard lock(mutex_);
        alreadyRunning = refreshing_;
        refreshing_ = true;
    }
    if (alreadyRunning) {
        log_("Corvelle mic-enum path=coalesced");
        deliver_([completion = std::move(completion)] {
            if (completion) {
                completion();
            }
        });
        return;
    }
    std::weak_ptr<AudioInputDeviceStore> weak = weak_from_this();
    waiter_->async([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->read(self->deadline_);
        {
            std::lock_guard lock(self->mutex_);
            self->refreshing_ = false;
        }
        if (completion) {
            self->deliver_(completion);
        }
    });
}

AudioInputSnapshot AudioInputDeviceStore::read(double timeout)
{
    {
        std::unique_lock lock(mutex_);
        if (pending_ >= maxPendingReads) {
            const int pending = pending_;
            AudioInputSnapshot cached = cached_;
            lock.unlock();
            log_(fmt::format("Corvelle mic-enum path=wedged pending={}", pending));
            return cached;
        }
        ++pending_;
    }

    auto signal = std::make_shared<ReadSignal>();
    // The deadline and the clock's jump listener are fixed before the read starts, so a test
    // that sees the read begin can move a manual clock past the deadline.
    const auto deadline = clock_->monotonicNow() + seconds(timeout);
    Support::Subscription jumps = clock_->observeJumps([signal] {
        std::lock_guard lock(signal->mutex);
        signal->finished.notify_all();
    });

    std::weak_ptr<AudioInputDeviceStore> weak = weak_from_this();
    // A thread per read, detached: a read stuck in a driver must not hold up the next one, nor
    // the store's destruction.
    std::thread([weak, signal] {
        pthread_setname_np(pthread_self(), "devices.read");
        if (auto self = weak.lock()) {
            self->apply(self->enumerate_());
        }
        std::lock_guard lock(signal->mutex);
        signal->done = true;
        signal->finished.notify_all();
    }).detach();

    bool finished = false;
    {
        std::unique_lock lock(signal->mutex);
        while (!signal->done && clock_->monotonicNow() < deadline) {
            clock_->waitForDeadline(signal->finished, lock, deadline);
        }
        finished = signal->done;
    }
    jumps.cancel();

    if (!finished) {
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex_);
            count = cached_.devices.size();
        }
        log_(fmt::format(
            "Corvelle mic-enum path=timeout ms={} devices={}", static_cast<long long>(timeout * 1000), count));
    }
    std::lock_guard lock(mutex_);
    return cached_;
}

void AudioInputDeviceStore::apply(AudioInputSnapshot snapshot)
{
    std::vector<std::function<void()>> handlers;
    std::size_t count = 0;
    bool hasDefault = false;
    {
        std::lock_guard lock(mutex_);
        const bool changed = !everRead_ || snapshot != cached_;
        cached_ = std::move(snapshot);
        everRead_ = true;
        pending_ = std::max(pending_ - 1, 0);
        if (!changed) {
            return;
        }
        handlers = handlers_;
        count = cached_.devices.size();
        hasDefault = cached_.defaultInputName.has_value();
    }
    log_(fmt::format("Corvelle mic-enum path=changed devices={} default={}", count, hasDefault ? "y" : "n"));
    if (!handlers.empty()) {
        deliver_([handlers = std::move(handlers)] {
            for (const auto& handler : handlers) {
                handler();
            }
        });
    }
}

AudioInputSnapshot AudioInputDeviceStore::snapshot() const
{
    std::lock_guard lock(mutex_);
    return cached_;
}

std::vector<AppCore::AudioInputDevice> AudioInputDeviceStore::devices() const
{
    std::lock_guard lock(mutex_);
    return cached_.devices;
}

std::optional<std::string> AudioInputDeviceStore::defaultInputName() const
{
    std::lock_guard lock(mutex_);
    return cached_.defaultInputName;
}

bool AudioInputDeviceStore::hasEverRead() const
{
    std::lock_guard lock(mutex_);
    return everRead_;
}

void AudioInputDeviceStore::onChange(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
}

AudioInputSnapshot AudioInputDeviceStore::blockingSnapshot(std::optional<double> timeout)
{
    return read(timeout.value_or(deadline_));
}

} // namespace CaptureKit
