#include "Platform/PulseAudioSystemAudioTap.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "CallCapture/PCM16Mixer.h"
#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioRequest.h"
#include "Platform/PulseAudioServerQueries.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace Platform {

namespace {

using CallCapture::TapError;

constexpr std::uint32_t trackRate = 16000;
// The key of the one stream of a global capture; no sink-input has this index.
constexpr std::uint32_t globalKey = PA_INVALID_INDEX;
// 50 ms per delivery: short enough for live transcription, long enough to stay cheap.
constexpr std::uint32_t fragmentBytes = trackRate / 20 * 2;
// A stream that has fallen this far behind the others (paused or stalled) stops holding them back.
constexpr std::size_t mixerMaxLagFrames = trackRate / 10;

} // namespace

class PulseAudioSystemAudioTap::Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::optional<std::set<std::uint32_t>> scope, ChunkHandler onChunk)
        : scope_(std::move(scope))
        , onChunk_(std::move(onChunk))
    {
    }

    ~Session() { shutdown(); }

    // Throws TapError, leaving nothing running.
    void begin()
    {
        try {
            connection_ = std::make_unique<PulseAudioConnection>("Corvelle", "corvelle-calltap");
        } catch (const CaptureKit::AudioSystemError& error) {
            throw TapError(TapError::Kind::tapCreation, error.code());
        }
        queue_ = std::make_shared<Support::SerialQueue>("com.corvelle.calltap");
        {
            PulseAudioConnection::Lock lock(*connection_);
            pulse().context_set_subscribe_callback(connection_->context(), &Session::onEvent, this);
        }
        std::optional<TapError> failure;
        try {
            // The context's subscribe callback is ours, set above.
            PulseAudioRequest::subscribe(
                *connection_, scope_ ? PA_SUBSCRIPTION_MASK_SINK_INPUT : PA_SUBSCRIPTION_MASK_SERVER);
            // On the queue, so that events arriving meanwhile are handled after it, in order.
            failure = queue_->sync([this] { return scope_ ? attachExistingSinkInputs() : followDefaultSink(); });
        } catch (const CaptureKit::AudioSystemError& error) {
            failure = TapError(TapError::Kind::tapCreation, error.code());
        }
        if (failure) {
            shutdown();
            throw *failure;
        }
    }

    void shutdown()
    {
        if (!connection_) {
            return;
        }
        stopping_ = true;
        {
            PulseAudioConnection::Lock lock(*connection_);
            pulse().context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
        }
        // Lets work that already runs finish; work queued after it sees `stopping_` and does nothing.
        if (queue_ && !queue_->isCurrent()) {
            queue_->sync([] {});
        }
        {
            PulseAudioConnection::Lock lock(*connection_);
            while (!streams_.empty()) {
                release(streams_.begin()->first);
            }
        }
        // Joins the loop thread: no callback runs after this.
        connection_.reset();
    }

private:
    struct Stream {
        Session* session = nullptr;
        std::uint32_t key = 0;
        std::uint32_t sink = PA_INVALID_INDEX;
        // Tells this stream from a later one of the same key.
        std::uint64_t serial = 0;
        pa_stream* stream = nullptr;

        // Whether the stream got ready, answered by its state callback.
        PulseAudioRequest::Answer connected;
    };

    bool inScope(std::uint32_t processID) const { return processID != 0 && scope_ && scope_->contains(processID); }

    // Runs `work` on the queue unless the capture has ended by then.
    void post(std::function<void(Session&)> work)
    {
        queue_->async([weak = weak_from_this(), work = std::move(work)] {
            if (auto session = weak.lock(); session && !session->stopping_) {
                work(*session);
            }
        });
    }

    // --- On the loop thread, with the loop locked. ---

    static void onEvent(pa_context*, pa_subscription_event_type_t event, std::uint32_t index, void* userdata)
    {
        auto& self = *static_cast<Session*>(userdata);
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT && self.scope_) {
            if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
                self.post([index](Session& session) { session.close(index, std::nullopt); });
            } else {
                self.post([index](Session& session) { session.logged(session.attachSinkInput(index)); });
            }
        } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER && !self.scope_) {
            self.post([](Session& session) { session.logged(session.followDefaultSink()); });
        }
    }

    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto& entry = *static_cast<Stream*>(userdata);
        switch (pulse().stream_get_state(stream)) {
        case PA_STREAM_READY:
            entry.connected.settle(PA_OK);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: {
            const int error = pulse().context_errno(pulse().stream_get_context(stream));
            entry.connected.settle(error != PA_OK ? error : PA_ERR_KILLED);
            auto& session = *entry.session;
            // What the stream still held is mixed out; the stream itself is released on the queue.
            session.mixer_.removeInput(entry.key);
            session.post([key = entry.key, serial = entry.serial](Session& self) { self.close(key, serial); });
            break;
        }
        default:
            break;
        }
    }

    static void onStreamReadable(pa_stream* stream, std::size_t, void* userdata)
    {
        auto& entry = *static_cast<Stream*>(userdata);
        auto& session = *entry.session;
        PulseAudioRequest::drainReadable(stream, [&](const void* data, std::size_t bytes) {
            const auto mixed = session.mixer_.push(entry.key, { static_cast<const std::uint8_t*>(data), bytes });
            if (!mixed.empty() && session.onChunk_) {
                session.onChunk_(mixed);
            }
        });
    }

    // Ends the stream of `key` (only if it is still the one of `serial`, when given). Loop locked.
    void release(std::uint32_t key, std::optional<std::uint64_t> serial = std::nullopt)
    {
        auto found = streams_.find(key);
        if (found == streams_.end() || (serial && found->second->serial != *serial)) {
            return;
        }
        PulseAudioRequest::releaseStream(found->second->stream);
        mixer_.removeInput(key);
        streams_.erase(found);
    }

    // --- On the queue. ---

    void close(std::uint32_t key, std::optional<std::uint64_t> serial)
    {
        PulseAudioConnection::Lock lock(*connection_);
        release(key, serial);
    }

    void logged(const std::optional<TapError>& failure)
    {
        if (failure) {
            Support::Log::error("Corvelle calltap: could not follow the system audio err={}", failure->what());
        }
    }

    // Opens a record stream on `source` (limited to one sink-input when given) and waits until it
    // runs or fails; returns the failure.
    std::optional<TapError> open(
        std::uint32_t key, const std::string& source, std::optional<std::uint32_t> sinkInput, std::uint32_t sink)
    {
        auto entry = std::make_unique<Stream>();
        entry->session = this;
        entry->key = key;
        entry->sink = sink;
        Stream* raw = entry.get();
        {
            PulseAudioConnection::Lock lock(*connection_);
            if (stopping_) {
                return std::nullopt;
            }
            release(key);
            raw->serial = ++nextSerial_;
            pa_sample_spec spec {};
            spec.format = PA_SAMPLE_S16LE;
            spec.rate = trackRate;
            spec.channels = 1;
            auto* stream = pulse().stream_new(connection_->context(), "System audio", &spec, nullptr);
            if (stream == nullptr) {
                return TapError(TapError::Kind::ioProc, pulse().context_errno(connection_->context()));
            }
            if (sinkInput && pulse().stream_set_monitor_stream(stream, *sinkInput) < 0) {
                const int error = pulse().context_errno(connection_->context());
                pulse().stream_unref(stream);
                return TapError(TapError::Kind::ioProc, error);
            }
            entry->stream = stream;
            pulse().stream_set_state_callback(stream, &Session::onStreamState, raw);
            pulse().stream_set_read_callback(stream, &Session::onStreamReadable, raw);
            const auto attributes = PulseAudioRequest::recordBufferAttributes(fragmentBytes);
            // We follow devices ourselves; a stream the server moved would tap the wrong sink.
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
            streams_[key] = std::move(entry);
            mixer_.addInput(key);
            if (pulse().stream_connect_record(stream, source.c_str(), &attributes, flags) < 0) {
                raw->connected.settle(pulse().context_errno(connection_->context()));
            }
        }
        raw->connected.wait();
        const int error = raw->connected.result();
        if (error == PA_OK) {
            return std::nullopt;
        }
        close(key, raw->serial);
        return TapError(TapError::Kind::ioProc, error);
    }

    std::optional<TapError> attachExistingSinkInputs()
    {
        std::vector<PulseAudioServerQueries::SinkInput> inputs;
        try {
            inputs = PulseAudioServerQueries::sinkInputs(*connection_);
        } catch (const CaptureKit::AudioSystemError& error) {
            return TapError(TapError::Kind::tapCreation, error.code());
        }
        for (const auto& input : inputs) {
            if (!inScope(input.stream.processID)) {
                continue;
            }
            if (auto failure = attach(input)) {
                return failure;
            }
        }
        return std::nullopt;
    }

    std::optional<TapError> attachSinkInput(std::uint32_t index)
    {
        std::optional<PulseAudioServerQueries::SinkInput> input;
        try {
            input = PulseAudioServerQueries::sinkInput(*connection_, index);
        } catch (const CaptureKit::AudioSystemError& error) {
            return TapError(TapError::Kind::tapCreation, error.code());
        }
        if (!input || !inScope(input->stream.processID)) {
            return std::nullopt;
        }
        return attach(*input);
    }

    // Taps one sink-input of the scope, unless it is tapped on its sink already.
    std::optional<TapError> attach(const PulseAudioServerQueries::SinkInput& input)
    {
        {
            PulseAudioConnection::Lock lock(*connection_);
            auto found = streams_.find(input.stream.index);
            if (found != streams_.end() && found->second->sink == input.sink) {
                return std::nullopt;
            }
        }
        std::optional<PulseAudioServerQueries::Sink> sink;
        try {
            sink = PulseAudioServerQueries::sink(*connection_, input.sink);
        } catch (const CaptureKit::AudioSystemError& error) {
            return TapError(TapError::Kind::aggregate, error.code());
        }
        if (!sink) {
            return TapError(TapError::Kind::aggregate, PA_ERR_NOENTITY);
        }
        return open(input.stream.index, sink->monitorSourceName, input.stream.index, sink->index);
    }

    std::optional<TapError> followDefaultSink()
    {
        std::string name;
        try {
            name = connection_->server().defaultSinkName;
        } catch (const CaptureKit::AudioSystemError& error) {
            return TapError(TapError::Kind::tapCreation, error.code());
        }
        {
            PulseAudioConnection::Lock lock(*connection_);
            if (name == followedSink_ && streams_.contains(globalKey)) {
                return std::nullopt;
            }
        }
        std::optional<PulseAudioServerQueries::Sink> sink;
        try {
            sink = name.empty() ? std::nullopt : PulseAudioServerQueries::sink(*connection_, name);
        } catch (const CaptureKit::AudioSystemError& error) {
            return TapError(TapError::Kind::aggregate, error.code());
        }
        if (!sink) {
            return TapError(TapError::Kind::aggregate, PA_ERR_NOENTITY);
        }
        auto failure = open(globalKey, sink->monitorSourceName, std::nullopt, sink->index);
        if (!failure) {
            followedSink_ = name;
        }
        return failure;
    }

    const std::optional<std::set<std::uint32_t>> scope_;
    const ChunkHandler onChunk_;
    std::unique_ptr<PulseAudioConnection> connection_;
    std::shared_ptr<Support::SerialQueue> queue_;
    std::atomic<bool> stopping_ { false };
    // With the loop locked.
    std::map<std::uint32_t, std::unique_ptr<Stream>> streams_;
    CallCapture::PCM16Mixer mixer_ { mixerMaxLagFrames };
    std::uint64_t nextSerial_ = 0;
    // On the queue.
    std::string followedSink_;
};

PulseAudioSystemAudioTap::PulseAudioSystemAudioTap() = default;

PulseAudioSystemAudioTap::~PulseAudioSystemAudioTap()
{
    stop();
}

void PulseAudioSystemAudioTap::setScope(std::optional<std::vector<std::uint32_t>> scope)
{
    scope_ = std::move(scope);
}

void PulseAudioSystemAudioTap::start(ChunkHandler onChunk)
{
    stop();
    std::optional<std::set<std::uint32_t>> scope;
    if (scope_) {
        scope.emplace(scope_->begin(), scope_->end());
    }
    auto session = std::make_shared<Session>(std::move(scope), std::move(onChunk));
    session->begin();
    session_ = std::move(session);
}

void PulseAudioSystemAudioTap::stop()
{
    if (session_) {
        session_->shutdown();
        session_.reset();
    }
}

} // namespace Platform
