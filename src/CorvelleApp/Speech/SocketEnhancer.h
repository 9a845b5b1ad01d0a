#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "Support/Clock.h"

namespace VoiceClient {
class RealtimeTextChannel;
class RealtimeTextEnhancer;
} // namespace VoiceClient

namespace CorvelleApp {

// Enhancement of a take's text over the realtime text session of the session pool: keeps one
// RealtimeTextEnhancer on a pooled text session, made on the first take that asks and reused by
// the later ones. The enhancer is let go as soon as its session fails (its server closed it, the
// connection broke, or a quiet session did not answer its liveness check), so the next take
// builds one on a fresh session instead of waiting on a dead one. A take whose session turns
// out dead before any text came is tried once more on a fresh session; with none ready it
// answers "no stream" and the take is enhanced another way.
//
// `enhance` is the dictation coordinator's socket route: it runs on an executor thread and blocks
// there while the rewrite streams in. The mutex guards only the current enhancer and is never
// held while the pool or the enhancer is called.
class SocketEnhancer {
public:
    // Hands out the pool's ready text session, or none; called on the thread of `enhance`.
    using TextSessionSource = std::function<std::shared_ptr<VoiceClient::RealtimeTextChannel>()>;
    using PieceHandler = std::function<void(std::string_view piece)>;

    static constexpr double stallTimeoutSeconds = 2.5;

    SocketEnhancer(TextSessionSource textSession, std::shared_ptr<Support::Clock> clock);

    // False when no enhancer can be had (no ready text session). Otherwise every delta of the
    // rewrite goes to `onPiece` in order, and the result is true when the rewrite completed (or
    // the stop request ended the reading); a failed rewrite throws its RealtimeEnhanceError.
    bool enhance(const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals& signals,
        const PieceHandler& onPiece, std::stop_token stop);

    // The instructions of one take: the mode's template, its tone when it has one (even empty),
    // and the canonical spellings of the take's vocabulary.
    static std::string enhanceInstructions(const AppCore::Mode& mode, const AppCore::RoutingSignals& signals);

    // The enhancer in use, none before the first take or once its session has failed.
    std::shared_ptr<VoiceClient::RealtimeTextEnhancer> current() const;

private:
    // The enhancer in use; shared with the failure notices of the enhancers, which may come
    // after this object is gone.
    struct Held {
        mutable std::mutex lock;
        std::shared_ptr<VoiceClient::RealtimeTextEnhancer> enhancer;
        // Lets go of `enhancer` when it is that one.
        void drop(const VoiceClient::RealtimeTextEnhancer* which);
    };

    std::shared_ptr<VoiceClient::RealtimeTextEnhancer> enhancerForTake();

    const TextSessionSource textSession_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

} // namespace CorvelleApp
