#include "Platform/PulseAudioConnection.h"

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "Platform/PulseAudioRequest.h"

namespace Platform {

namespace {

using namespace PulseAudioRequest;

PulseAudioSourceDescription describe(const pa_source_info& info)
{
    PulseAudioSourceDescription source;
    source.index = info.index;
    source.name = info.name != nullptr ? info.name : "";
    source.description = info.description != nullptr ? info.description : "";
    source.rate = info.sample_spec.rate;
    source.channels = info.sample_spec.channels;
    for (int channel = 0; channel < info.channel_map.channels; ++channel) {
        source.channelPositions.push_back(info.channel_map.map[channel]);
    }
    source.isMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    return source;
}

using SourceList = std::vector<PulseAudioSourceDescription>;

constexpr auto collectSources = collectList<pa_source_info, describe>;

} // namespace

PulseAudioConnection::PulseAudioConnection(const std::string& clientName, const std::string& threadName)
{
    mainloop_ = pulse().threaded_mainloop_new();
    if (mainloop_ == nullptr) {
        throw pulseError(PA_ERR_INTERNAL, "main loop");
    }
    pulse().threaded_mainloop_set_name(mainloop_, threadName.c_str());
    context_ = pulse().context_new(pulse().threaded_mainloop_get_api(mainloop_), clientName.c_str());
    if (context_ == nullptr) {
        release();
        throw pulseError(PA_ERR_INTERNAL, "context");
    }

    Answer ready;
    // Until the context is ready, its state callback answers `ready`; afterwards it only watches
    // for the connection to be lost.
    static constexpr auto awaitingReady = [](pa_context* context, void* userdata) {
        auto& reply = *static_cast<Answer*>(userdata);
        switch (pulse().context_get_state(context)) {
        case PA_CONTEXT_READY:
            reply.finish(PA_OK);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            reply.finish(
                pulse().context_errno(context) != PA_OK ? pulse().context_errno(context) : PA_ERR_CONNECTIONREFUSED);
            break;
        default:
            break;
        }
    };
    pulse().context_set_state_callback(context_, awaitingReady, &ready);
    if (pulse().threaded_mainloop_start(mainloop_) < 0) {
        release();
        throw pulseError(PA_ERR_INTERNAL, "main loop thread");
    }
    {
        Lock lock(*this);
        if (pulse().context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            ready.finish(pulse().context_errno(context_));
        }
    }
    ready.wait();
    int error = PA_OK;
    {
        Lock lock(*this);
        // From here on `ready` goes out of scope: the callback must not see it again.
        pulse().context_set_state_callback(context_, &PulseAudioConnection::onContextState, this);
        error = ready.result();
        wasReady_ = error == PA_OK;
    }
    if (error != PA_OK) {
        release();
        throw pulseError(error, "connect");
    }
}

PulseAudioConnection::~PulseAudioConnection()
{
    release();
}

void PulseAudioConnection::release()
{
    if (context_ != nullptr) {
        {
            Lock lock(*this);
            pulse().context_set_state_callback(context_, nullptr, nullptr);
            pulse().context_set_subscribe_callback(context_, nullptr, nullptr);
            handler_ = nullptr;
            pulse().context_disconnect(context_);
        }
        // Stopping the loop joins its thread, so no callback runs once the context is gone.
        pulse().threaded_mainloop_stop(mainloop_);
        pulse().context_unref(context_);
        context_ = nullptr;
    }
    if (mainloop_ != nullptr) {
        pulse().threaded_mainloop_stop(mainloop_);
        pulse().threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

bool PulseAudioConnection::isReady() const
{
    Lock lock(*this);
    return pulse().context_get_state(context_) == PA_CONTEXT_READY;
}

int PulseAudioConnection::lastError() const
{
    Lock lock(*this);
    return pulse().context_errno(context_);
}

std::vector<PulseAudioSourceDescription> PulseAudioConnection::sources() const
{
    Reply<SourceList> reply;
    return await(*this, reply, "list sources",
        [&] { return pulse().context_get_source_info_list(context_, collectSources, &reply); });
}

std::optional<PulseAudioSourceDescription> PulseAudioConnection::source(std::uint32_t index) const
{
    Reply<SourceList> reply;
    return awaitFirst(*this, reply, "source by index",
        [&] { return pulse().context_get_source_info_by_index(context_, index, collectSources, &reply); });
}

std::optional<PulseAudioSourceDescription> PulseAudioConnection::source(const std::string& name) const
{
    Reply<SourceList> reply;
    return awaitFirst(*this, reply, "source by name",
        [&] { return pulse().context_get_source_info_by_name(context_, name.c_str(), collectSources, &reply); });
}

PulseAudioServerDescription PulseAudioConnection::server() const
{
    Reply<PulseAudioServerDescription> reply;
    static constexpr auto collect = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto& reply = *static_cast<Reply<PulseAudioServerDescription>*>(userdata);
        {
            std::lock_guard lock(reply.mutex);
            if (info != nullptr && info->default_source_name != nullptr) {
                reply.value.defaultSourceName = info->default_source_name;
            }
            if (info != nullptr && info->default_sink_name != nullptr) {
                reply.value.defaultSinkName = info->default_sink_name;
            }
        }
        reply.finish(PA_OK);
    };
    return await(
        *this, reply, "server info", [&] { return pulse().context_get_server_info(context_, collect, &reply); });
}

void PulseAudioConnection::subscribe(EventHandler handler)
{
    {
        Lock lock(*this);
        handler_ = std::move(handler);
        static constexpr auto dispatch
            = [](pa_context*, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
                  static_cast<PulseAudioConnection*>(self)->onSubscriptionEvent(event, index);
              };
        pulse().context_set_subscribe_callback(context_, dispatch, this);
    }
    PulseAudioRequest::subscribe(*this, PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
}

void PulseAudioConnection::unsubscribe()
{
    Lock lock(*this);
    pulse().context_set_subscribe_callback(context_, nullptr, nullptr);
    handler_ = nullptr;
}

void PulseAudioConnection::onContextState(pa_context* context, void* userdata)
{
    auto& self = *static_cast<PulseAudioConnection*>(userdata);
    const auto state = pulse().context_get_state(context);
    if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self.wasReady_) {
        self.wasReady_ = false;
        if (self.handler_) {
            self.handler_(Event::connectionLost, PA_INVALID_INDEX);
        }
    }
}

void PulseAudioConnection::onSubscriptionEvent(int facilityAndType, std::uint32_t index)
{
    auto& self = *this;
    if (!self.handler_) {
        return;
    }
    const auto facility = facilityAndType & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto type = facilityAndType & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        self.handler_(Event::serverChanged, index);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (type == PA_SUBSCRIPTION_EVENT_NEW) {
            self.handler_(Event::sourceAdded, index);
        } else if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
            self.handler_(Event::sourceRemoved, index);
        } else {
            self.handler_(Event::sourceChanged, index);
        }
    }
}

PulseAudioConnection::Lock::Lock(const PulseAudioConnection& connection)
    : mainloop_(connection.mainloop_)
{
    pulse().threaded_mainloop_lock(mainloop_);
}

PulseAudioConnection::Lock::~Lock()
{
    pulse().threaded_mainloop_unlock(mainloop_);
}

} // namespace Platform
