#pragma once

#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "Support/Http.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/ProxyBackend.h"
#include "VoiceClient/VoiceTransport.h"

namespace Support {
class Clock;
class CurlHttpTransport;
class Executor;
class UserDefaults;
} // namespace Support
namespace VoiceClient {
class KeychainKeyStore;
class LiveCallTranscribing;
class RealtimeAuthProviding;
class RealtimeReadyHolder;
class RealtimeSessionPool;
class StreamingTranscribing;
class VoiceTransport;
} // namespace VoiceClient

namespace CorvelleApp {

class SocketEnhancer;

// The speech services every take (and later every call) talks to: the user's key, the transport
// (live with a key, else the mock), and beside the live transport the warm realtime sessions,
// the live transcriber over them and the enhancement over their text session. Built on the UI
// thread once the key store has been read (off it); the services it hands out are shared.
class SpeechServices {
public:
    // The backend's speech functions, for a signed-in user: its functions address and the
    // provider of the user's access token.
    struct ProxyRoute {
        Support::Url functionsBaseURL;
        VoiceClient::AccessTokenProvider tokenProvider;
    };

    struct Dependencies {
        std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore;
        // Whether `keyStore` holds a key (read off the UI thread before).
        bool hasKey = false;
        // "--mock": the mock transport whatever the key store holds.
        bool mockRequested = false;
        std::shared_ptr<Support::UserDefaults> defaults;
        // Reads the process environment ("CORVELLE_SPEECH_TIMEOUT_SECONDS").
        std::function<std::optional<std::string>(const std::string& name)> variable;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::Clock> clock;
        // The proxy route ("LIVE (proxy)") instead of the user's own key, when a backend is
        // configured and "--byok" was not given.
        std::optional<ProxyRoute> proxy;
        // The application's one HTTP transport; none: a transport of its own.
        std::shared_ptr<Support::CurlHttpTransport> http;
    };

    // The user's key in the desktop's secret store; asking it answers over D-Bus, so never on
    // the UI thread.
    static std::shared_ptr<VoiceClient::KeychainKeyStore> openKeyStore();
    // The speech API's REST root: the setting "speech.api.baseURL" when it is an https address
    // (or a loopback one), else the service's own. Never taken from anything but the setting.
    static std::string speechAPIBaseURL(const Support::UserDefaults& defaults);

    // Chooses the transport ("Corvelle transport: LIVE (OpenAI)" or "Corvelle transport: mock")
    // and, beside the live one, starts warming the realtime sessions.
    explicit SpeechServices(Dependencies dependencies);
    ~SpeechServices();
    SpeechServices(const SpeechServices&) = delete;
    SpeechServices& operator=(const SpeechServices&) = delete;

    const std::shared_ptr<VoiceClient::VoiceTransport>& transport() const { return transport_; }
    // The transport chosen, as the settings' privacy section names it: "LIVE (OpenAI)",
    // "LIVE (proxy)" or "mock".
    const std::string& transportStatus() const { return transportStatus_; }
    // The live transport's streamed enhancement and prewarm; none beside the mock.
    const VoiceClient::TransportOffers& transportOffers() const { return transportOffers_; }
    // Live transcription while the key is held: the realtime transcriber beside the live
    // transport, the mock one beside the mock; none when the live service has no realtime address.
    const std::shared_ptr<VoiceClient::StreamingTranscribing>& streamer() const { return streamer_; }
    // Written by the live transcriber's timing report (on its queue), read by the dictation.
    const std::shared_ptr<VoiceClient::RealtimeReadyHolder>& realtimeReady() const { return realtimeReady_; }
    // A transcriber of one side of a recorded call on the realtime transcription address, its
    // finish given 4 seconds; none beside the mock transport or without that address.
    // `glossary` gives the personal dictionary's words, read on the transcriber's queue.
    std::shared_ptr<VoiceClient::LiveCallTranscribing> makeLiveCallTranscriber(
        std::function<std::vector<std::string>()> glossary) const;
    // Warm realtime sessions; none beside the mock transport.
    const std::shared_ptr<VoiceClient::RealtimeSessionPool>& realtimePool() const { return realtimePool_; }
    // Enhancement over the pool's realtime text session; none without the pool. Owned here:
    // whoever calls it from a worker holds it weakly.
    const std::shared_ptr<SocketEnhancer>& socketEnhancer() const { return socketEnhancer_; }

private:
    void chooseTransport(bool live, const std::string& base, const std::optional<ProxyRoute>& proxy,
        const std::function<std::optional<std::string>(const std::string&)>& variable);
    void makeStreamer(bool live);
    void makeSocketEnhancer();

    std::string transportStatus_;
    const std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore_;
    const std::shared_ptr<Support::Executor> executor_;
    const std::shared_ptr<Support::Clock> clock_;
    std::shared_ptr<Support::CurlHttpTransport> http_;
    const std::shared_ptr<VoiceClient::RealtimeReadyHolder> realtimeReady_;
    std::shared_ptr<VoiceClient::VoiceTransport> transport_;
    VoiceClient::TransportOffers transportOffers_;
    std::shared_ptr<VoiceClient::RealtimeAuthProviding> realtimeAuth_;
    std::optional<std::string> realtimeTranscriptionAddress_;
    // One factory for the pool and the transcriber, so the trusted authorities are read once.
    Support::WebSocketFactory sockets_;
    std::shared_ptr<VoiceClient::RealtimeSessionPool> realtimePool_;
    std::shared_ptr<VoiceClient::StreamingTranscribing> streamer_;
    std::shared_ptr<SocketEnhancer> socketEnhancer_;
};

} // namespace CorvelleApp
