// The launch sequence of AppController, in the order its steps run.
#include "CorvelleApp/AppController.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include <QTimer>

#include "AppCore/CharacterState.h"
#include "AppCore/CharacterStateHub.h"
#include "CorvelleApp/AudioRetention.h"
#include "CorvelleApp/NoCorpusSearcher.h"
#include "CorvelleApp/PointOfUsePermission.h"
#include "CorvelleApp/StatusIcon.h"
#include "CorvelleApp/StoreOpener.h"
#include "DictationCore/HoldKey.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/LibsecretSecretStore.h"
#include "Platform/LinuxPermissions.h"
#include "Support/UserDefaults.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/ModeCatalog.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"
#include "Support/BeastWebSocket.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Url.h"
#include "VoiceClient/DirectOpenAIBackend.h"
#include "VoiceClient/KeychainKeyStore.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/MockTransport.h"
#include "VoiceClient/RealtimeAuth.h"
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

void AppController::applicationDidFinishLaunching()
{
    if (launchStarted_) {
        return;
    }
    launchStarted_ = true;
    std::weak_ptr<AppController> weak = weak_from_this();

    // The status icon and its menu stand in for the main menu.
    statusIcon_ = std::make_unique<StatusIcon>([weak] {
        if (const auto self = weak.lock()) {
            self->quit();
        }
    });

    openStores();

    try {
        catalog_ = std::make_shared<Store::ModeCatalog>(flagStore_);
    } catch (const std::exception&) {
        Support::Log::error("Corvelle: ModeCatalog init failed");
        quit();
        return;
    }

    keyStore_ = std::make_shared<VoiceClient::KeychainKeyStore>(
        std::make_shared<Platform::LibsecretSecretStore>(), "com.corvelle.openai", "com.quorrel.openai", loginName());

    if (environment_.arguments.contains("--mock")) {
        chooseTransport(false);
        continueLaunch();
        return;
    }
    // The secret store answers over D-Bus: read the key off the UI thread, go on when it is known.
    executor_->spawn([weak, keys = keyStore_, mainQueue = mainQueue_](std::stop_token) {
        const bool hasKey = keys->apiKey().has_value();
        mainQueue->post([weak, hasKey] {
            if (const auto self = weak.lock()) {
                self->chooseTransport(hasKey);
                self->continueLaunch();
            }
        });
    });
}

void AppController::openStores()
{
    stateHub_ = std::make_shared<AppCore::CharacterStateHub>(
        std::vector<std::shared_ptr<AppCore::CharacterRendering>> {}, [] { return Support::Date::now(); });
    Store::SQLiteStore::migrateLegacyFolder(environment_.dataHome);
    StoreOpener opener;
    const auto databasePath = Store::SQLiteStore::defaultPath(environment_.dataHome);
    sqliteStore_ = opener.openSQLiteStoreWithRetries(databasePath, 3, 0.5);
    if (sqliteStore_) {
        recordingStore_ = sqliteStore_;
        lensStore_ = sqliteStore_;
        flagStore_ = sqliteStore_;
        dictionaryStore_ = sqliteStore_;
        settingsStore_ = sqliteStore_;
        searcher_ = std::make_shared<Store::RecordingSearcher>(sqliteStore_);
        return;
    }
    Support::Log::error(opener.memoryOnlyLine());
    // Said once, at launch; the file is left exactly as it is, for the user to look at.
    showGuardianNotice(StoreOpener::memoryOnlyNotice(databasePath), "externaldrive.badge.exclamationmark");
    AppCore::CharacterState needsYou;
    needsYou.activity = AppCore::Activity::needsYou;
    stateHub_->render(needsYou);
    auto memory = std::make_shared<Store::MemoryStore>();
    flagStore_ = std::make_shared<Store::MemoryModeStore>();
    recordingStore_ = memory;
    lensStore_ = memory;
    dictionaryStore_ = memory;
    settingsStore_ = memory;
    searcher_ = std::make_shared<NoCorpusSearcher>();
}

void AppController::chooseTransport(bool hasKey)
{
    const auto base = speechAPIBaseURL(*environment_.defaults);
    transportIsLive_ = !environment_.arguments.contains("--mock") && hasKey;
    if (transportIsLive_) {
        auto curl = Support::CurlHttpTransport::create();
        auto backend = std::make_shared<VoiceClient::DirectOpenAIBackend>(keyStore_, *Support::Url::parse(base));
        VoiceClient::LiveTransport::Options options;
        if (const auto seconds = requestTimeoutSeconds(environment_.variable)) {
            options.requestTimeout = std::chrono::milliseconds(static_cast<std::int64_t>(*seconds * 1000));
        }
        transport_ = VoiceClient::LiveTransport::create(
            backend, { curl->transport(), curl->streamingTransport() }, executor_, clock_, options);
        realtimeAuth_ = std::make_shared<VoiceClient::DirectKeyRealtimeAuth>(keyStore_);
        Support::Log::info("Corvelle transport: LIVE (OpenAI)");
    } else {
        transport_ = std::make_shared<VoiceClient::MockTransport>(
            std::vector<std::string> {
                "so here's the thing we should ship the aha loop first and keep the build green",
                "let's record this meeting and summarize the action items afterwards",
                "make this a clean email to the team about the launch timeline",
            },
            std::make_shared<VoiceClient::MockChatAgent>());
        Support::Log::info("Corvelle transport: mock");
    }

    // Warm realtime sessions exist only beside the live transport.
    const auto address = realtimeURL(base, "intent=transcription");
    if (transportIsLive_ && address) {
        realtimeTranscriptionAddress_ = address->string();
        VoiceClient::RealtimeSessionPool::Config config;
        config.auth = realtimeAuth_;
        config.transcriptionURL = *address;
        config.transcriptionModel
            = [] { return std::string(VoiceClient::LiveRealtimeTranscriber::transcriptionModel); };
        config.textModel = [] { return std::string("gpt-4o-mini-realtime-preview"); };
        config.sockets = Support::BeastWebSocket::factory();
        config.clock = clock_;
        config.executor = executor_;
        realtimePool_ = VoiceClient::RealtimeSessionPool::create(std::move(config));
        realtimePool_->prewarm();
    }
}

void AppController::continueLaunch()
{
    if (sqliteStore_) {
        scheduleAudioRetention();
    }

    auto permissions = std::make_shared<Platform::LinuxPermissions>(executor_);
    permissions->refresh();
    permissions_ = permissions;
    std::weak_ptr<AppController> weak = weak_from_this();
    pointOfUse_ = std::make_shared<PointOfUsePermission>(
        permissions_, permissionAsks_, executor_, [weak](const std::string& text, const std::string& symbol) {
            if (const auto self = weak.lock()) {
                self->showGuardianNotice(text, symbol);
            }
        });

    buildDictation();
    buildTalkKey();

    QTimer::singleShot(3000, [weak] {
        const auto self = weak.lock();
        if (!self || !self->accessibility_) {
            return;
        }
        self->executor_->spawn([tree = self->accessibility_](std::stop_token) {
            Support::Log::info("Corvelle accessibility trusted={} (recheck)", tree->isTrusted() ? "YES" : "NO");
        });
    });

    for (const auto& url : environment_.arguments.urls) {
        handleURLEvent(url);
    }
    armSurfaces();
    checkFullTextIndexInBackground();
}

void AppController::checkFullTextIndexInBackground()
{
    if (!sqliteStore_) {
        return;
    }
    // The check reads every recording's index entry and holds the store meanwhile: it starts
    // once the talk key is armed, so the launch's own store reads never wait behind it.
    executor_->spawn([store = sqliteStore_](std::stop_token) {
        try {
            store->checkFullTextIndex();
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle store: full-text index check failed: {}", error.what());
        }
    });
}

void AppController::scheduleAudioRetention()
{
    const auto sweep = [store = sqliteStore_, root = environment_.dataHome / "Corvelle"](std::stop_token) {
        // Only rows the sweep can act on are read: decoding the whole table would hold the
        // store's connection for seconds with a large library, and the UI thread's own store
        // reads would wait behind it.
        const auto now = Support::Date::now();
        std::vector<AppCore::Recording> recordings;
        try {
            recordings = store->recordingsWithAudioBefore(now.addingSeconds(-AudioRetention::retentionSeconds));
        } catch (const std::exception&) {
        }
        const auto summary = AudioRetention::sweep(recordings, now, root,
            AudioRetention::fileSystem(
                [store](const std::string& id) {
                    try {
                        store->clearAudioRef(id);
                    } catch (const std::exception&) {
                    }
                },
                [](const std::string& line) { Support::Log::info("Corvelle {}", line); }));
        if (summary.deleted + summary.reconciled + summary.failed >= 1) {
            Support::Log::info("Corvelle audio_retention: deleted={} reconciled={} failed={}", summary.deleted,
                summary.reconciled, summary.failed);
        }
    };
    executor_->spawn(sweep);
    audioRetentionTimer_ = std::make_unique<QTimer>();
    audioRetentionTimer_->setInterval(43'200 * 1000);
    std::weak_ptr<AppController> weak = weak_from_this();
    QObject::connect(audioRetentionTimer_.get(), &QTimer::timeout, [weak, sweep] {
        if (const auto self = weak.lock()) {
            self->executor_->spawn(sweep);
        }
    });
    audioRetentionTimer_->start();
}

void AppController::armSurfaces()
{
    // Without accounts on this desktop the surfaces that wait for a signed-in user start now.
    if (talkKey_) {
        talkKey_->start();
        Support::Log::info("Corvelle talk key armed key={}", DictationCore::toString(talkKey_->key()));
        if (statusIcon_) {
            statusIcon_->setStatus(idleStatus());
        }
    }
    launchComplete_ = true;
}

} // namespace CorvelleApp
