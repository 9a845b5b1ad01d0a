#include "CorvelleApp/Speech/SpeechServices.h"

#include "VoiceClient/LiveOpenAITranscriber.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "CorvelleApp/Speech/RealtimeReadyLatency.h"
#include "CorvelleApp/Speech/SocketEnhancer.h"
#include "Platform/LibsecretSecretStore.h"
#include "Support/BeastWebSocket.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/Url.h"
#include "Support/UserDefaults.h"
#include "VoiceClient/DirectOpenAIBackend.h"
#include "VoiceClient/KeychainKeyStore.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/MockStreamingTranscriber.h"
#include "VoiceClient/MockTransport.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeReadyHolder.h"
#include "VoiceClient/RealtimeSessionPool.h"

namespace CorvelleApp {

namespace {

std::string loginName()
{
    if (const auto* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return std::to_string(::geteuid());
}

// The realtime socket address of the speech API beside its REST root: wss for https (ws for a
// loopback http), the same host and port, the path "/v1/realtime" and the query given.
std::optional<Support::Url> realtimeURL(const std::string& restBase, const std::string& query)
{
    const auto rest = Support::Url::parse(restBase);
    if (!rest) {
        return std::nullopt;
    }
    const std::string scheme = rest->scheme() == "https" ? "wss" : "ws";
    const auto port = rest->port() ? ":" + std::to_string(*rest->port()) : std::string();
    return Support::Url::parse(scheme + "://" + rest->host() + port + "/v1/realtime?" + query);
}

// How long one request to the speech service may take: "CORVELLE_SPEECH_TIMEOUT_SECONDS" when it
// holds a number of seconds from 0.1 to 600 (a local service under test answers in
// milliseconds), else the transport's own limit.
std::optional<double> requestTimeoutSeconds(
    const std::function<std::optional<std::string>(const std::string&)>& variable)
{
    const auto text = variable ? variable("CORVELLE_SPEECH_TIMEOUT_SECONDS") : std::nullopt;
    if (!text || text->empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    if (end != text->c_str() + text->size() || !(seconds >= 0.1 && seconds <= 600)) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

std::shared_ptr<VoiceClient::KeychainKeyStore> SpeechServices::openKeyStore()
{
    return std::make_shared<VoiceClient::KeychainKeyStore>(
        std::make_shared<Platform::LibsecretSecretStore>(), "com.corvelle.openai", "com.quorrel.openai", loginName());
}

std::string SpeechServices::speechAPIBaseURL(const Support::UserDefaults& defaults)
{
    const auto fallback = VoiceClient::DirectOpenAIBackend::defaultBaseURL().string();
    const auto configured = defaults.stringValue("speech.api.baseURL");
    if (!configured || configured->empty()) {
        return fallback;
    }
    const auto url = Support::Url::parse(*configured);
    if (!url || !url->isSecureOrLoopback() || (url->scheme() != "https" && url->scheme() != "http")) {
        Support::Log::error("Corvelle transport: speech.api.baseURL is not an https address — using the default");
        return fallback;
    }
    return url->string();
}

SpeechServices::SpeechServices(Dependencies dependencies)
    : keyStore_(std::move(dependencies.keyStore))
    , executor_(std::move(dependencies.executor))
    , clock_(std::move(dependencies.clock))
    , http_(std::move(dependencies.http))
    , realtimeReady_(std::make_shared<VoiceClient::RealtimeReadyHolder>())
{
    // The proxy route needs no key of the user's: the backend holds the service's.
    const bool live = !dependencies.mockRequested && (dependencies.proxy || dependencies.hasKey);
    chooseTransport(live, speechAPIBaseURL(*dependencies.defaults), dependencies.proxy, dependencies.variable);
    makeStreamer(live);
    makeSocketEnhancer();
}

SpeechServices::~SpeechServices() = default;

void SpeechServices::chooseTransport(bool live, const std::string& base, const std::optional<ProxyRoute>& proxy,
    const std::function<std::optional<std::string>(const std::string&)>& variable)
{
    if (live) {
        if (!http_) {
            http_ = Support::CurlHttpTransport::create();
        }
        const auto& curl = http_;
        std::shared_ptr<VoiceClient::TransportBackend> backend;
        if (proxy) {
            backend = std::make_shared<VoiceClient::ProxyBackend>(proxy->functionsBaseURL, proxy->tokenProvider);
        } else {
            backend = std::make_shared<VoiceClient::DirectOpenAIBackend>(keyStore_, *Support::Url::parse(base));
        }
        VoiceClient::LiveTransport::Options options;
        if (const auto seconds = requestTimeoutSeconds(variable)) {
            options.requestTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(*seconds * 1000));
        }
        auto live = VoiceClient::LiveTransport::create(
            backend, { curl->transport(), curl->streamingTransport() }, executor_, clock_, options);
        transportOffers_ = { .streaming = live, .prewarming = live };
        transport_ = std::move(live);
        if (proxy) {
            realtimeAuth_ = std::make_shared<VoiceClient::ProxyRealtimeAuth>(
                proxy->functionsBaseURL, proxy->tokenProvider, curl->transport());
            transportStatus_ = "LIVE (proxy)";
            Support::Log::info("Corvelle transport: {}", transportStatus_);
        } else {
            realtimeAuth_ = std::make_shared<VoiceClient::DirectKeyRealtimeAuth>(keyStore_);
            transportStatus_ = "LIVE (OpenAI)";
            Support::Log::info("Corvelle transport: {}", transportStatus_);
        }
    } else {
        transport_ = std::make_shared<VoiceClient::MockTransport>(
            std::vector<std::string> {
                "so here's the thing we should ship the aha loop first and keep the build green",
                "let's record this meeting and summarize the action items afterwards",
                "make this a clean email to the team about the launch timeline",
            },
            std::make_shared<VoiceClient::MockChatAgent>());
        transportStatus_ = "mock";
        Support::Log::info("Corvelle transport: {}", transportStatus_);
    }

    // Warm realtime sessions exist only beside the live transport.
    const auto address = realtimeURL(base, "intent=transcription");
    if (live && address) {
        realtimeTranscriptionAddress_ = address->string();
        VoiceClient::RealtimeSessionPool::Config config;
        config.auth = realtimeAuth_;
        config.transcriptionURL = *address;
        config.transcriptionModel
            = [] { return std::string(VoiceClient::LiveRealtimeTranscriber::transcriptionModel); };
        config.textModel = [] { return std::string("gpt-4o-mini-realtime-preview"); };
        sockets_ = Support::BeastWebSocket::factory();
        config.sockets = sockets_;
        config.clock = clock_;
        config.executor = executor_;
        realtimePool_ = VoiceClient::RealtimeSessionPool::create(std::move(config));
        realtimePool_->prewarm();
    }
}

void SpeechServices::makeStreamer(bool live)
{
    if (live && realtimeTranscriptionAddress_) {
        VoiceClient::LiveRealtimeTranscriber::Config config;
        config.wsURL = *Support::Url::parse(*realtimeTranscriptionAddress_);
        config.realtimeAuth = realtimeAuth_;
        config.pool = realtimePool_;
        config.sockets = sockets_;
        config.executor = executor_;
        config.finishTimeout = std::chrono::milliseconds(1200);
        auto transcriber = VoiceClient::LiveRealtimeTranscriber::create(std::move(config));
        // Reported on the transcriber's queue: the holder is shared, not reached through this
        // object, so nothing of it is touched off the UI thread.
        transcriber->setOnTiming([ready = realtimeReady_](const VoiceClient::DictationTiming& timing) {
            if (const auto ms = realtimeReadyMilliseconds(timing.pressToReady)) {
                ready->setMs(*ms);
            }
        });
        streamer_ = transcriber;
    } else if (!live) {
        streamer_ = std::make_shared<VoiceClient::MockStreamingTranscriber>(
            VoiceClient::MockStreamingTranscriber::defaultPhrases(),
            VoiceClient::MockStreamingTranscriber::defaultWordInterval, clock_);
    }
}

std::shared_ptr<VoiceClient::LiveCallTranscribing> SpeechServices::makeLiveCallTranscriber(
    std::function<std::vector<std::string>()> glossary) const
{
    if (!realtimeTranscriptionAddress_ || !realtimeAuth_) {
        return nullptr;
    }
    const auto address = Support::Url::parse(*realtimeTranscriptionAddress_);
    if (!address) {
        return nullptr;
    }
    VoiceClient::LiveOpenAITranscriber::Options options;
    options.sockets = sockets_;
    options.clock = clock_;
    options.executor = executor_;
    return VoiceClient::LiveOpenAITranscriber::create(
        realtimeAuth_, *address, std::chrono::seconds(4), std::move(glossary), std::move(options));
}

void SpeechServices::makeSocketEnhancer()
{
    if (!realtimePool_) {
        return;
    }
    socketEnhancer_ = std::make_shared<SocketEnhancer>(
        [pool = std::weak_ptr<VoiceClient::RealtimeSessionPool>(
             realtimePool_)]() -> std::shared_ptr<VoiceClient::PooledRealtimeSession> {
            const auto strong = pool.lock();
            return strong ? strong->takeText() : nullptr;
        },
        clock_);
}

} // namespace CorvelleApp
