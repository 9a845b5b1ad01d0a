#include "CorvelleApp/Speech/SocketEnhancer.h"

#include <chrono>

#include "VoiceClient/RealtimeTextChannel.h"
#include "VoiceClient/RealtimeTextEnhancer.h"
#include "VoiceClient/RealtimeTextStream.h"

namespace CorvelleApp {

SocketEnhancer::SocketEnhancer(TextSessionSource textSession, std::shared_ptr<Support::Clock> clock)
    : textSession_(std::move(textSession))
    , clock_(std::move(clock))
{
}

std::string SocketEnhancer::enhanceInstructions(const AppCore::Mode& mode, const AppCore::RoutingSignals& signals)
{
    return VoiceClient::RealtimeTextEnhancer::instructions(mode.template_, mode.defaultTone, signals.vocabulary);
}

void SocketEnhancer::Held::drop(const VoiceClient::RealtimeTextEnhancer* which)
{
    std::shared_ptr<VoiceClient::RealtimeTextEnhancer> dropped;
    std::lock_guard guard(lock);
    if (enhancer.get() == which) {
        // Released after the lock: the enhancer's last owner may be this notice.
        dropped = std::move(enhancer);
    }
}

std::shared_ptr<VoiceClient::RealtimeTextEnhancer> SocketEnhancer::current() const
{
    std::lock_guard guard(held_->lock);
    return held_->enhancer;
}

std::shared_ptr<VoiceClient::RealtimeTextEnhancer> SocketEnhancer::enhancerForTake()
{
    if (auto existing = current()) {
        if (!existing->channelFailed()) {
            return existing;
        }
        held_->drop(existing.get());
    }
    auto session = textSession_ ? textSession_() : nullptr;
    if (!session) {
        return nullptr;
    }
    auto made = VoiceClient::RealtimeTextEnhancer::create(session,
        std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(stallTimeoutSeconds)),
        clock_);
    made->setOnChannelFailure([held = std::weak_ptr<Held>(held_), which = made.get()] {
        if (const auto strong = held.lock()) {
            strong->drop(which);
        }
    });
    std::lock_guard guard(held_->lock);
    if (!held_->enhancer && !made->channelFailed()) {
        held_->enhancer = made;
    }
    // A take of its own on a session that died meanwhile fails at once, and the next take
    // starts over.
    return held_->enhancer ? held_->enhancer : made;
}

bool SocketEnhancer::enhance(const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals& signals,
    const PieceHandler& onPiece, std::stop_token stop)
{
    const auto instructions = enhanceInstructions(mode, signals);
    // A second try only when the first session turned out dead before any text came.
    for (int attempt = 0;; ++attempt) {
        const auto enhancer = enhancerForTake();
        if (!enhancer) {
            return false;
        }
        auto stream = enhancer->enhance(text, instructions);
        bool delivered = false;
        try {
            while (const auto piece = stream->next(stop)) {
                delivered = true;
                onPiece(*piece);
            }
            return true;
        } catch (const VoiceClient::RealtimeEnhanceError& error) {
            if (error.kind() != VoiceClient::RealtimeEnhanceError::Kind::socketFailed) {
                throw;
            }
            held_->drop(enhancer.get());
            const bool deadSession = error.text() != VoiceClient::RealtimeTextEnhancer::stallReason;
            if (delivered || !deadSession || attempt > 0 || stop.stop_requested()) {
                throw;
            }
        }
    }
}

} // namespace CorvelleApp
