#include "Platform/PulseAudioInputMute.h"

#include <optional>

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"
#include "Support/Log.h"

namespace Platform {

// Touched only on the loop thread, with the loop locked.
struct PulseAudioInputMute::State {
    pa_context* context = nullptr;
    Listener listener;
    // The default source's name last read; none before the first read or after it vanished.
    std::optional<std::string> sourceName;
    std::uint32_t sourceIndex = PA_INVALID_INDEX;
    std::optional<bool> lastMute;

    void readServer()
    {
        if (pa_operation* operation = pulse().context_get_server_info(context, onServer, this)) {
            pulse().operation_unref(operation);
        }
    }

    static void onServer(pa_context* context, const pa_server_info* info, void* data)
    {
        auto& state = *static_cast<State*>(data);
        const std::string name = info && info->default_source_name ? info->default_source_name : "";
        // Server changes come for every server property: only a new default source counts.
        if (name == state.sourceName) {
            return;
        }
        state.sourceName = name;
        state.sourceIndex = PA_INVALID_INDEX;
        state.lastMute.reset();
        if (name.empty()) {
            Support::Log::error(
                "MuteWatcher: no default input device ({})", info ? PA_ERR_NOENTITY : pulse().context_errno(context));
            return;
        }
        if (pa_operation* operation = pulse().context_get_source_info_by_name(context, name.c_str(), onAttach, data)) {
            pulse().operation_unref(operation);
        }
    }

    static void onAttach(pa_context* context, const pa_source_info* info, int eol, void* data)
    {
        auto& state = *static_cast<State*>(data);
        if (eol < 0) {
            Support::Log::error("MuteWatcher: no default input device ({})", pulse().context_errno(context));
            return;
        }
        if (info == nullptr || info->name == nullptr || state.sourceName != std::string(info->name)) {
            return;
        }
        if (info->monitor_of_sink != PA_INVALID_INDEX) {
            Support::Log::error("MuteWatcher: no default input device ({})", PA_ERR_NOENTITY);
            return;
        }
        state.sourceIndex = info->index;
        state.lastMute = info->mute != 0;
        if (state.listener.attached) {
            state.listener.attached(*state.lastMute);
        }
    }

    void readSource(std::uint32_t index)
    {
        if (pa_operation* operation = pulse().context_get_source_info_by_index(context, index, onSource, this)) {
            pulse().operation_unref(operation);
        }
    }

    static void onSource(pa_context* context, const pa_source_info* info, int eol, void* data)
    {
        auto& state = *static_cast<State*>(data);
        if (eol < 0) {
            Support::Log::error("MuteWatcher: mute read failed ({})", pulse().context_errno(context));
            return;
        }
        if (info == nullptr || info->index != state.sourceIndex) {
            return;
        }
        const bool muted = info->mute != 0;
        if (state.lastMute == muted) {
            return;
        }
        state.lastMute = muted;
        if (state.listener.changed) {
            state.listener.changed(muted, std::chrono::steady_clock::now());
        }
    }
};

PulseAudioInputMute::PulseAudioInputMute()
    : state_(std::make_shared<State>())
{
}

PulseAudioInputMute::~PulseAudioInputMute()
{
    if (connection_) {
        connection_->unsubscribe();
    }
    connection_.reset();
}

void PulseAudioInputMute::start(Listener listener)
{
    if (connection_) {
        return;
    }
    try {
        connection_ = std::make_unique<PulseAudioConnection>("Corvelle mute watcher", "corvelle.mutewatcher");
    } catch (const CaptureKit::AudioSystemError& error) {
        Support::Log::error("MuteWatcher: default-device listener failed ({})", error.code());
        return;
    }
    {
        const PulseAudioConnection::Lock lock(*connection_);
        state_->context = connection_->context();
        state_->listener = std::move(listener);
    }
    // Not under the loop's lock: the subscription waits for the server's answer.
    try {
        connection_->subscribe([state = state_.get()](PulseAudioConnection::Event event, std::uint32_t index) {
            switch (event) {
            case PulseAudioConnection::Event::serverChanged:
                state->readServer();
                break;
            case PulseAudioConnection::Event::sourceChanged:
                if (index == state->sourceIndex) {
                    state->readSource(index);
                }
                break;
            case PulseAudioConnection::Event::sourceRemoved:
                if (index == state->sourceIndex) {
                    state->sourceIndex = PA_INVALID_INDEX;
                    state->sourceName.reset();
                    state->readServer();
                }
                break;
            case PulseAudioConnection::Event::sourceAdded:
            case PulseAudioConnection::Event::connectionLost:
                break;
            }
        });
    } catch (const CaptureKit::AudioSystemError& error) {
        Support::Log::error("MuteWatcher: default-device listener failed ({})", error.code());
    }
    const PulseAudioConnection::Lock lock(*connection_);
    state_->readServer();
}

} // namespace Platform
