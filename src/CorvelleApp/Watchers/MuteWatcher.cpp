#include "CorvelleApp/Watchers/MuteWatcher.h"

#include "AppCore/CharacterStateHub.h"
#include "Store/CompanionStores.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

MuteWatcher::MuteWatcher(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

MuteWatcher::~MuteWatcher() = default;

void MuteWatcher::start()
{
    if (started_ || !dependencies_.source) {
        return;
    }
    started_ = true;
    using Support::onMainQueue;
    using Support::weakly;
    AppCore::DefaultInputMute::Listener listener {
        .attached = onMainQueue(dependencies_.mainQueue,
            weakly(weak_from_this(), [](MuteWatcher& self, bool muted) { self.lastDeviceState_ = muted; })),
        .changed = onMainQueue(dependencies_.mainQueue, weakly(weak_from_this(), &MuteWatcher::changed)),
    };
    dependencies_.executor->spawn(
        [source = dependencies_.source, listener = std::move(listener)](std::stop_token) { source->start(listener); });
}

void MuteWatcher::changed(bool muted, Instant noted)
{
    const auto previous = std::exchange(lastDeviceState_, muted);
    if (previous == muted || !dependencies_.isCallActive || !dependencies_.isCallActive()) {
        return;
    }
    dependencies_.hub->setMuted(muted);
    const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(dependencies_.now() - noted).count();
    try {
        dependencies_.events->logEvent("ev_mute_toggled",
            { { "muted", muted ? "true" : "false" }, { "ui_latency_ms", std::to_string(latency < 0 ? 0 : latency) } });
    } catch (const std::exception& error) {
        Support::Log::error("MuteWatcher: event log failed: {}", error.what());
    }
}

} // namespace CorvelleApp
