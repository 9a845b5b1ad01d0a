#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CaptureKit/AudioInputDevices.h"
#include "Support/Clock.h"
#include "Support/SerialQueue.h"

namespace CaptureKit {

// Keeps the last list of input devices read, so no caller ever waits on the audio system:
// reads run off the caller's thread, each on a thread of its own (a stuck read does not block
// the next, and at most `maxPendingReads` may be outstanding); refreshes run one at a time on
// the serial queue "com.corvelle.audio.devices.wait", wait at most `deadline` seconds for their
// read, and coalesce when they overlap. Subscribers hear of a real change only (the list or the
// default name differs, or the first read finished), through `deliver`.
//
// Held by std::shared_ptr (`create`); work scheduled on its threads holds it weakly. Every
// member may be called from any thread; its lock is never held while calling out.
class AudioInputDeviceStore : public std::enable_shared_from_this<AudioInputDeviceStore> {
public:
    static constexpr double deadlineSeconds = 3.0;
    static constexpr int maxPendingReads = 3;

    // Reads the devices now; may block for a long time. Called from the store's read threads.
    using Enumerate = std::function<AudioInputSnapshot()>;
    // Starts watching the hardware with the handler; returns the function that ends the watch.
    using Subscribe = std::function<std::function<void()>(std::function<void()> onChange)>;
    // Runs work where subscribers expect it (the application: asynchronously on the UI thread).
    using Deliver = std::function<void(std::function<void()> work)>;
    using LogLine = std::function<void(const std::string& line)>;

    // `deadline` in seconds; the deadlines are measured on `clock` (the system's when none).
    static std::shared_ptr<AudioInputDeviceStore> create(Enumerate enumerate, Subscribe subscribe, Deliver deliver,
        double deadline, LogLine log, std::shared_ptr<Support::Clock> clock = nullptr);
    // The application's store: reads and watches `system`, delivers with `deliver`, waits
    // `deadlineSeconds` and logs to the system log.
    static std::shared_ptr<AudioInputDeviceStore> over(std::shared_ptr<AudioDeviceSystem> system, Deliver deliver);

    ~AudioInputDeviceStore();
    AudioInputDeviceStore(const AudioInputDeviceStore&) = delete;
    AudioInputDeviceStore& operator=(const AudioInputDeviceStore&) = delete;

    // Starts watching the hardware (once) and refreshes.
    void start();
    // Ends the hardware watch; `start` may begin it again.
    void stop();
    // Reads the devices again off the calling thread; `completion`, when given, is handed to
    // `deliver` afterwards (at once when a refresh is already running, which it joins).
    void refresh(std::function<void()> completion = {});

    AudioInputSnapshot snapshot() const;
    std::vector<AppCore::AudioInputDevice> devices() const;
    std::optional<std::string> defaultInputName() const;
    // Whether a read has finished at least once (an empty list then means "no devices", not
    // "not read yet").
    bool hasEverRead() const;
    // Adds a subscriber, called through `deliver` after each real change; never removed.
    void onChange(std::function<void()> handler);
    // Reads and waits at most `timeout` seconds (the store's deadline when none), then returns
    // the cached snapshot. Blocks the caller.
    AudioInputSnapshot blockingSnapshot(std::optional<double> timeout = std::nullopt);

private:
    AudioInputDeviceStore(Enumerate enumerate, Subscribe subscribe, Deliver deliver, double deadline, LogLine log,
        std::shared_ptr<Support::Clock> clock);

    AudioInputSnapshot read(double timeout);
    void apply(AudioInputSnapshot snapshot);

    const Enumerate enumerate_;
    const Subscribe subscribe_;
    const Deliver deliver_;
    const double deadline_;
    const LogLine log_;
    const std::shared_ptr<Support::Clock> clock_;
    std::shared_ptr<Support::SerialQueue> waiter_;

    mutable std::mutex mutex_;
    AudioInputSnapshot cached_;
    int pending_ = 0;
    bool refreshing_ = false;
    std::vector<std::function<void()>> handlers_;
    std::function<void()> cancelObservation_;
    bool everRead_ = false;
};

} // namespace CaptureKit
