#include "Platform/PulseAudioEngineBuilder.h"

#include <cstring>

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioRequest.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace Platform {

namespace {

constexpr std::size_t framesPerBuffer = 1024;

using PulseAudioRequest::pulseError;

} // namespace

// One record stream and the answer to its connection, shared by the driving thread (which waits
// for the answer) and the loop thread (whose callbacks give it).
struct PulseAudioEngineBuilder::Stream {
    PulseAudioEngineBuilder* owner = nullptr;
    pa_stream* stream = nullptr;
    int channels = 1;

    // Whether the stream got ready, answered by its state callback.
    PulseAudioRequest::Answer connected;

    static void onState(pa_stream* stream, void* userdata)
    {
        auto& self = *static_cast<Stream*>(userdata);
        auto& owner = *self.owner;
        switch (pulse().stream_get_state(stream)) {
        case PA_STREAM_READY: {
            {
                std::lock_guard lock(owner.deviceMutex_);
                owner.currentDeviceID_ = pulse().stream_get_device_index(stream);
            }
            owner.running_ = true;
            self.connected.settle(PA_OK);
            break;
        }
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: {
            const bool wasRunning = owner.running_.exchange(false);
            const int error = pulse().context_errno(pulse().stream_get_context(stream));
            self.connected.settle(error != PA_OK ? error : PA_ERR_KILLED);
            if (wasRunning) {
                owner.notifyChange();
            }
            break;
        }
        default:
            break;
        }
    }

    static void onReadable(pa_stream* stream, std::size_t, void* userdata)
    {
        auto& self = *static_cast<Stream*>(userdata);
        auto& owner = *self.owner;
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(self.channels);
        PulseAudioRequest::drainReadable(stream, [&](const void* data, std::size_t bytes) {
            const auto* frames = static_cast<const unsigned char*>(data);
            const std::size_t count = bytes / frameBytes;
            for (std::size_t frame = 0; frame < count; ++frame) {
                float sample = 0;
                std::memcpy(&sample, frames + frame * frameBytes, sizeof sample);
                owner.pending_.push_back(sample);
                if (owner.pending_.size() == framesPerBuffer) {
                    std::vector<float> buffer;
                    buffer.reserve(framesPerBuffer);
                    buffer.swap(owner.pending_);
                    if (owner.onBuffer_) {
                        owner.onBuffer_(std::move(buffer));
                    }
                }
            }
        });
    }
};

CaptureKit::MicEngineFactory PulseAudioEngineBuilder::factory()
{
    return [] { return std::make_shared<PulseAudioEngineBuilder>(); };
}

PulseAudioEngineBuilder::PulseAudioEngineBuilder() = default;

PulseAudioEngineBuilder::~PulseAudioEngineBuilder()
{
    teardown();
    // Joins the watch thread after the change calls already queued have run.
    watchQueue_.reset();
}

void PulseAudioEngineBuilder::createEngine()
{
    if (connection_) {
        return;
    }
    auto connection = std::make_unique<PulseAudioConnection>("Corvelle", "corvelle-mic");
    std::optional<CaptureKit::DeviceID> defaultID;
    try {
        if (auto source = connection->source(connection->server().defaultSourceName)) {
            defaultID = source->index;
        }
    } catch (const CaptureKit::AudioSystemError&) {
        // The default input is only what `currentDeviceID` reports before a start; `installTap`
        // reads it again and reports its failure there.
    }
    std::lock_guard lock(deviceMutex_);
    currentDeviceID_ = defaultID;
    connection_ = std::move(connection);
}

void PulseAudioEngineBuilder::bind(CaptureKit::DeviceID deviceID)
{
    if (!connection_) {
        return;
    }
    boundDeviceID_ = deviceID;
    if (!running_) {
        std::lock_guard lock(deviceMutex_);
        currentDeviceID_ = deviceID;
    }
}

std::optional<CaptureKit::DeviceID> PulseAudioEngineBuilder::inputDevice() const
{
    if (boundDeviceID_) {
        return boundDeviceID_;
    }
    auto source = connection_->source(connection_->server().defaultSourceName);
    if (!source) {
        return std::nullopt;
    }
    return source->index;
}

double PulseAudioEngineBuilder::installTap(BufferHandler onBuffer)
{
    if (!connection_) {
        throw CaptureKit::MicCaptureError::engineStartFailed("no-input-node");
    }
    const auto source = boundDeviceID_ ? connection_->source(*boundDeviceID_)
                                       : connection_->source(connection_->server().defaultSourceName);
    if (!source) {
        throw pulseError(PA_ERR_NOENTITY, "input source");
    }
    {
        PulseAudioConnection::Lock lock(*connection_);
        onBuffer_ = std::move(onBuffer);
        rate_ = source->rate;
    }
    if (!running_) {
        std::lock_guard lock(deviceMutex_);
        currentDeviceID_ = source->index;
    }
    return source->rate;
}

void PulseAudioEngineBuilder::startEngine()
{
    if (!connection_) {
        throw CaptureKit::MicCaptureError::engineStartFailed("no-engine");
    }
    if (stream_ && running_) {
        return;
    }
    closeStream();
    if (!connection_->isReady()) {
        throw pulseError(connection_->lastError(), "connection");
    }
    const auto deviceID = inputDevice();
    const auto source = deviceID ? connection_->source(*deviceID) : std::nullopt;
    if (!source) {
        throw pulseError(PA_ERR_NOENTITY, "input source");
    }

    // The rate stays the one the tap reported, so a restart never changes what the samples mean;
    // the channel layout is the source's own, so the server does not mix channels down.
    pa_sample_spec spec {};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = rate_ > 0 ? static_cast<std::uint32_t>(rate_) : source->rate;
    spec.channels = static_cast<std::uint8_t>(source->channels);
    pa_channel_map map {};
    map.channels = spec.channels;
    for (std::size_t channel = 0; channel < source->channelPositions.size() && channel < PA_CHANNELS_MAX; ++channel) {
        map.map[channel] = static_cast<pa_channel_position_t>(source->channelPositions[channel]);
    }
    if (!pulse().sample_spec_valid(&spec)) {
        throw pulseError(PA_ERR_INVALID, "sample spec");
    }
    if (!pulse().channel_map_valid(&map) || map.channels != spec.channels) {
        pulse().channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    }

    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->channels = spec.channels;
    {
        PulseAudioConnection::Lock lock(*connection_);
        stream->stream = pulse().stream_new(connection_->context(), "Microphone", &spec, &map);
        if (stream->stream == nullptr) {
            throw pulseError(pulse().context_errno(connection_->context()), "new stream");
        }
        pulse().stream_set_state_callback(stream->stream, &Stream::onState, stream.get());
        pulse().stream_set_read_callback(stream->stream, &Stream::onReadable, stream.get());
        const auto attributes = PulseAudioRequest::recordBufferAttributes(
            static_cast<std::uint32_t>(framesPerBuffer * pulse().frame_size(&spec)));
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
        pending_.clear();
        stream_ = std::move(stream);
        if (pulse().stream_connect_record(stream_->stream, source->name.c_str(), &attributes, flags) < 0) {
            stream_->connected.settle(pulse().context_errno(connection_->context()));
        }
    }

    stream_->connected.wait();
    if (const int error = stream_->connected.result(); error != PA_OK) {
        closeStream();
        throw pulseError(error, "record stream");
    }
}

void PulseAudioEngineBuilder::closeStream()
{
    if (!stream_) {
        return;
    }
    {
        PulseAudioConnection::Lock lock(*connection_);
        PulseAudioRequest::releaseStream(stream_->stream);
        pending_.clear();
    }
    running_ = false;
    stream_.reset();
}

void PulseAudioEngineBuilder::watch(ChangeHandler onChange)
{
    if (!connection_ || watchQueue_) {
        return;
    }
    auto queue = std::make_shared<Support::SerialQueue>("com.corvelle.miccapture.devicewatch");
    std::optional<CaptureKit::DeviceID> watched = boundDeviceID_;
    if (!watched) {
        watched = currentDeviceID();
    }
    {
        PulseAudioConnection::Lock lock(*connection_);
        watchQueue_ = std::move(queue);
        onChange_ = std::move(onChange);
        watchedDeviceID_ = watched;
    }
    try {
        connection_->subscribe([this](PulseAudioConnection::Event event, std::uint32_t index) {
            if (event == PulseAudioConnection::Event::sourceChanged && index != watchedDeviceID_) {
                return;
            }
            notifyChange();
        });
    } catch (const CaptureKit::AudioSystemError& error) {
        // The stream's own failure still reports a vanished device; only device-list and
        // default changes go unseen.
        Support::Log::error("Corvelle mic: device watch unavailable err={}", error.reason());
    }
}

// On the loop thread, with the loop locked.
void PulseAudioEngineBuilder::notifyChange()
{
    if (onChange_ && watchQueue_) {
        watchQueue_->async(onChange_);
    }
}

void PulseAudioEngineBuilder::teardown()
{
    if (!connection_) {
        return;
    }
    connection_->unsubscribe();
    closeStream();
    {
        PulseAudioConnection::Lock lock(*connection_);
        onChange_ = nullptr;
        onBuffer_ = nullptr;
    }
    connection_.reset();
    running_ = false;
    std::lock_guard lock(deviceMutex_);
    currentDeviceID_.reset();
}

bool PulseAudioEngineBuilder::isRunning() const
{
    return running_;
}

std::optional<CaptureKit::DeviceID> PulseAudioEngineBuilder::currentDeviceID() const
{
    std::lock_guard lock(deviceMutex_);
    return currentDeviceID_;
}

} // namespace Platform
