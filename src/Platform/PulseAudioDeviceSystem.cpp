#include "Platform/PulseAudioDeviceSystem.h"

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"
#include "Support/CallbackList.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace Platform {

using CaptureKit::AudioSystemError;
using CaptureKit::DeviceID;
using CaptureKit::AudioInputDevices::RawDevice;

PulseAudioDeviceSystem::PulseAudioDeviceSystem() = default;
PulseAudioDeviceSystem::~PulseAudioDeviceSystem() = default;

std::shared_ptr<PulseAudioConnection> PulseAudioDeviceSystem::connection()
{
    // Held while connecting, so that concurrent queries share one attempt; the attempt is
    // bounded by the reply timeout.
    std::lock_guard lock(mutex_);
    if (connection_ && connection_->isReady()) {
        return connection_;
    }
    connection_.reset();
    try {
        connection_ = std::make_shared<PulseAudioConnection>("Corvelle", "corvelle-devices");
    } catch (const AudioSystemError& error) {
        Support::Log::error("Corvelle mic-enum: audio server unavailable err={}", error.reason());
    }
    return connection_;
}

std::vector<RawDevice> PulseAudioDeviceSystem::rawDevices()
{
    const auto server = connection();
    if (!server) {
        return {};
    }
    std::vector<RawDevice> devices;
    try {
        for (const auto& source : server->sources()) {
            if (!source.isMonitor) {
                devices.emplace_back(source.name, source.description, source.channels);
            }
        }
    } catch (const AudioSystemError&) {
        return {};
    }
    return devices;
}

std::optional<std::string> PulseAudioDeviceSystem::defaultInputName()
{
    const auto server = connection();
    if (!server) {
        return std::nullopt;
    }
    try {
        const auto name = server->server().defaultSourceName;
        if (name.empty()) {
            return std::nullopt;
        }
        const auto source = server->source(name);
        if (!source || source->isMonitor) {
            return std::nullopt;
        }
        return source->description;
    } catch (const AudioSystemError&) {
        return std::nullopt;
    }
}

std::optional<DeviceID> PulseAudioDeviceSystem::deviceID(const std::string& uid)
{
    if (uid.empty()) {
        return std::nullopt;
    }
    const auto server = connection();
    if (!server) {
        return std::nullopt;
    }
    try {
        const auto source = server->source(uid);
        if (!source || source->isMonitor) {
            return std::nullopt;
        }
        return source->index;
    } catch (const AudioSystemError&) {
        return std::nullopt;
    }
}

std::optional<std::string> PulseAudioDeviceSystem::uid(DeviceID deviceID)
{
    const auto server = connection();
    if (!server) {
        return std::nullopt;
    }
    try {
        const auto source = server->source(deviceID);
        if (!source) {
            return std::nullopt;
        }
        return source->name;
    } catch (const AudioSystemError&) {
        return std::nullopt;
    }
}

Support::Subscription PulseAudioDeviceSystem::observeChanges(std::function<void()> onChange)
{
    struct Watch {
        Support::Subscription registration;
        std::unique_ptr<PulseAudioConnection> connection;
        std::unique_ptr<Support::SerialQueue> queue;
    };
    // The queue's work holds only the handler list, so whichever thread runs it last never ends
    // up destroying the connection or the queue.
    auto handlers = std::make_shared<Support::CallbackList<>>();
    auto watch = std::make_shared<Watch>();
    watch->registration = handlers->add(std::move(onChange)).subscription;
    watch->queue = std::make_unique<Support::SerialQueue>("com.corvelle.audio.devices.watch");
    try {
        watch->connection = std::make_unique<PulseAudioConnection>("Corvelle", "corvelle-devwatch");
        auto* queue = watch->queue.get();
        watch->connection->subscribe([queue, handlers](PulseAudioConnection::Event, std::uint32_t) {
            queue->async([handlers] { handlers->invokeAll(); });
        });
    } catch (const AudioSystemError& error) {
        Support::Log::error("Corvelle mic-enum: device watch unavailable err={}", error.reason());
        watch->connection.reset();
    }
    return Support::Subscription([watch] {
        // No call starts after this, and a running one (on another thread) has finished.
        watch->registration.cancel();
        // The loop thread is joined before the queue it posts to goes away.
        watch->connection.reset();
        watch->queue.reset();
    });
}

} // namespace Platform
