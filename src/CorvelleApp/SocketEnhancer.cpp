#include "CorvelleApp/SocketEnhancer.h"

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

std::shared_ptr<VoiceClient::RealtimeTextEnhancer> SocketEnhancer::current() const
{
    std::lock_guard guard(lock_);
    return textEnhancer_;
}

std::shared_ptr<VoiceClient::RealtimeTextEnhancer> SocketEnhancer::enhancerForTake()
{
    if (auto existing = current()) {
        return existing;
    }
    auto session = textSession_ ? textSession_() : nullptr;
    if (!session) {
        return nullptr;
    }
    auto made = VoiceClient::RealtimeTextEnhancer::create(session,
        std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(stallTimeoutSeconds)),
        clock_);
    std::lock_guard guard(lock_);
    if (!textEnhancer_) {
        textEnhancer_ = std::move(made);
    }
    return textEnhancer_;
}

bool SocketEnhancer::enhance(const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals& signals,
    const PieceHandler& onPiece, std::stop_token stop)
{
    const auto enhancer = enhancerForTake();
    if (!enhancer) {
        return false;
    }
    auto stream = enhancer->enhance(text, enhanceInstructions(mode, signals));
    try {
        while (const auto piece = stream->next(stop)) {
            onPiece(*piece);
        }
    } catch (const VoiceClient::RealtimeEnhanceError& error) {
        if (error.kind() == VoiceClient::RealtimeEnhanceError::Kind::socketFailed) {
            std::lock_guard guard(lock_);
            if (textEnhancer_ == enhancer) {
                textEnhancer_.reset();
            }
        }
        throw;
    }
    return true;
}

} // namespace CorvelleApp
