#include "VoiceClient/SonioxTranscriber.h"

#include <limits>
#include <mutex>
#include <variant>

#include "Support/BeastWebSocket.h"
#include "Support/BlockingQueue.h"
#include "VoiceClient/VoiceTransportError.h"

namespace VoiceClient {

namespace {

// What the socket reported to the one thread that runs a transcription: send completions (in
// the order the sends were queued) and received messages, then its end.
struct Inbox {
    struct SendDone {
        std::optional<Support::WebSocketError> error;
    };
    using Event = std::variant<SendDone, Support::WebSocketMessage, Support::WebSocketClosure>;

    Support::BlockingQueue<Event> events;

    void post(Event event) { events.push(std::move(event)); }
    // None once `deadline` has passed with nothing there.
    std::optional<Event> take(std::chrono::steady_clock::time_point deadline) { return events.popUntil(deadline); }
};

// How long a finished transcription waits for the close handshake it started.
constexpr auto closeWait = std::chrono::seconds(5);

std::string describeSonioxEnd(const Support::WebSocketClosure& closure)
{
    if (closure.error)
        return closure.error->description();
    return Support::WebSocketError::describe(Support::HttpErrorCode::networkConnectionLost);
}

} // namespace

SonioxTranscriber::SonioxTranscriber(std::shared_ptr<APIKeyProviding> keyProvider, Support::Url wsURL,
    std::string model, std::optional<int> maxNonFinalMs, Support::WebSocketFactory sockets,
    std::chrono::milliseconds resourceTimeout)
    : keyProvider_(std::move(keyProvider))
    , wsURL_(std::move(wsURL))
    , model_(std::move(model))
    , maxNonFinalMs_(maxNonFinalMs)
    , sockets_(sockets ? std::move(sockets) : Support::BeastWebSocket::factory())
    , resourceTimeout_(resourceTimeout)
{
}

std::vector<SonioxToken> SonioxTranscriber::transcribe(std::span<const std::uint8_t> pcm, int sampleRate,
    const std::optional<std::string>& languageHint, std::stop_token stop) const
{
    auto key = keyProvider_ ? keyProvider_->apiKey() : std::nullopt;
    // The key must not travel in the clear.
    if (!key || !wsURL_.isSecureOrLoopback())
        throw VoiceTransportError::notConfigured();
    if (pcm.empty())
        return {};

    Support::WebSocketRequest request;
    request.url = wsURL_;
    request.timeout = requestTimeout;
    auto socket = sockets_(request);
    if (!socket)
        throw Support::WebSocketError(Support::HttpErrorCode::unknown);

    auto inbox = std::make_shared<Inbox>();
    Support::WebSocket::Handlers handlers;
    handlers.onMessage = [inbox](Support::WebSocketMessage message) { inbox->post(std::move(message)); };
    handlers.onClose = [inbox](const Support::WebSocketClosure& closure) { inbox->post(closure); };
    socket->start(std::move(handlers));
    auto onSent = [inbox](std::optional<Support::WebSocketError> error) { inbox->post(Inbox::SendDone { error }); };
    auto deadline = std::chrono::steady_clock::now() + resourceTimeout_;

    // Closed with 1000 whatever the outcome; the socket is kept until the close handshake has
    // ended (the socket bounds it), so that the close frame goes out.
    bool ended = false;
    struct CloseOnExit {
        std::shared_ptr<Support::WebSocket> socket;
        std::shared_ptr<Inbox> inbox;
        const bool& ended;
        ~CloseOnExit()
        {
            socket->close(Support::WebSocketCloseCode::normalClosure);
            auto limit = std::chrono::steady_clock::now() + closeWait;
            for (bool done = ended; !done;) {
                auto event = inbox->take(limit);
                done = !event || std::holds_alternative<Support::WebSocketClosure>(*event);
            }
        }
    } closer { socket, inbox, ended };
    // A stop ends the socket, which wakes the loop below.
    std::stop_callback onStop(stop, [socket] { socket->close(Support::WebSocketCloseCode::normalClosure); });

    socket->sendText(sonioxConfiguration(*key, model_, sampleRate, languageHint, maxNonFinalMs_), onSent);

    // The configuration first, then the audio frames one at a time, then the end of audio: the
    // next send is queued when the previous one has completed, so only one frame of the audio is
    // ever copied at a time.
    std::size_t offset = 0;
    bool configured = false;
    bool endOfAudioSent = false;
    bool senderDone = false;
    std::optional<std::vector<SonioxToken>> receiverResult;
    std::vector<SonioxToken> finals;
    bool receiving = true;

    while (!senderDone || receiving) {
        auto event = inbox->take(deadline);
        if (stop.stop_requested())
            throw Support::WebSocketError(Support::HttpErrorCode::cancelled);
        if (!event)
            throw Support::WebSocketError(Support::HttpErrorCode::timedOut);

        if (auto* sent = std::get_if<Inbox::SendDone>(&*event)) {
            if (sent->error)
                throw *sent->error;
            if (!configured) {
                configured = true;
            } else if (endOfAudioSent) {
                senderDone = true;
                continue;
            }
            if (offset < pcm.size()) {
                auto length = std::min(sonioxFrameBytes, pcm.size() - offset);
                socket->sendBinary(std::string(reinterpret_cast<const char*>(pcm.data() + offset), length), onSent);
                offset += length;
            } else {
                socket->sendText(std::string(sonioxEndOfAudio), onSent);
                endOfAudioSent = true;
            }
            continue;
        }

        if (std::holds_alternative<Support::WebSocketClosure>(*event))
            ended = true;
        if (!receiving)
            continue;
        if (auto* message = std::get_if<Support::WebSocketMessage>(&*event)) {
            auto parsed = SonioxMessage::parse(message->data);
            finals.insert(finals.end(), parsed.finals.begin(), parsed.finals.end());
            if (parsed.errorMessage)
                throw VoiceTransportError::network("soniox: " + *parsed.errorMessage);
            if (parsed.finished)
                receiving = false;
            continue;
        }
        const auto& closure = std::get<Support::WebSocketClosure>(*event);
        ended = true;
        if (finals.empty())
            throw VoiceTransportError::network("soniox ws closed: " + describeSonioxEnd(closure));
        // A send still outstanding fails now that the socket has ended, and that failure wins.
        receiving = false;
    }
    return finals;
}

} // namespace VoiceClient
