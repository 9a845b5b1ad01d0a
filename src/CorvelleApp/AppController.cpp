#include "CorvelleApp/AppController.h"

#include <QTimer>

#include "AppCore/CharacterStateHub.h"
#include "CaptureKit/MicCapture.h"
#include "CorvelleApp/DeepLinkRoute.h"
#include "CorvelleApp/PointOfUsePermission.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleApp/SocketEnhancer.h"
#include "CorvelleApp/StatusIcon.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/AXTextInserter.h"
#include "DictationCore/CGEventTyper.h"
#include "DictationCore/FNDiagLog.h"
#include "DictationCore/HoldKey.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "AppCore/Permissions.h"
#include "Support/UserDefaults.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Store/ModeCatalog.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "Support/Sleeper.h"
#include "Support/Url.h"
#include "VoiceClient/DirectOpenAIBackend.h"
#include "VoiceClient/KeychainKeyStore.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeReadyHolder.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/StreamingTranscribing.h"
#include "VoiceClient/VoiceTransport.h"

namespace CorvelleApp {

std::shared_ptr<AppController> AppController::create(Environment environment)
{
    return std::shared_ptr<AppController>(new AppController(std::move(environment)));
}

AppController::AppController(Environment environment)
    : environment_(std::move(environment))
    , realtimeReady_(std::make_shared<VoiceClient::RealtimeReadyHolder>())
    , permissionAsks_(std::make_shared<PermissionAskLatch>())
    , mainQueue_(std::make_shared<QtMainQueue>())
    , executor_(std::make_shared<Support::ThreadPoolExecutor>())
    , clock_(std::make_shared<Support::SystemClock>())
    , sleeper_(std::make_shared<Support::SystemSleeper>())
    , callsBaseDir_(environment_.dataHome / "Corvelle" / "calls")
{
}

AppController::~AppController()
{
    if (talkKey_) {
        talkKey_->stop();
    }
}

std::string AppController::speechAPIBaseURL(const Support::UserDefaults& defaults)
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

void AppController::handleInstanceRequest(const std::string& request)
{
    if (request.rfind("url ", 0) == 0) {
        handleURLEvent(request.substr(4));
    } else if (request == "reopen") {
        handleReopen();
    } else if (request.rfind("debug ", 0) == 0) {
        runDebugProbe(request.substr(6));
    }
}

void AppController::handleURLEvent(const std::string& url)
{
    const auto route = DeepLinkRoute::parse(url);
    if (std::holds_alternative<DeepLinkRoute::AuthCallback>(route)) {
        // No sign-in of this application waits for a callback: the URL is dropped.
        Support::Log::info("Corvelle deep-link received route=auth-callback outcome=no-waiter");
    } else if (std::holds_alternative<DeepLinkRoute::Handoff>(route)) {
        Support::Log::info("Corvelle deep-link received route=handoff outcome=no-account-service");
    } else {
        Support::Log::info("Corvelle deep-link received route=ignore");
    }
}

bool AppController::handleReopen()
{
    Support::Log::info("Corvelle reopen: nothing to bring forward");
    return false;
}

void AppController::quit()
{
    if (quitting_) {
        return;
    }
    quitting_ = true;
    std::weak_ptr<AppController> weak = weak_from_this();
    flushOnTerminate([weak] {
        const auto self = weak.lock();
        if (self && self->environment_.quitEventLoop) {
            self->environment_.quitEventLoop();
        }
    });
}

void AppController::flushOnTerminate(std::function<void()> then)
{
    if (talkKey_) {
        talkKey_->stop();
    }
    // A held take and every take still waiting for its text are saved now (the text when it is
    // in hand, else the audio, for another transcription after the next start): a quit never
    // loses what was said. The saves and the diagnostic lines are written before the process
    // ends; the waiting happens on the executor, so the UI thread keeps serving its event loop.
    const auto save = coordinator_ ? coordinator_->keepUnfinishedTakes() : Support::TaskHandle();
    executor_->spawn(
        [save, diagLog = diagLog_, mainQueue = mainQueue_, then = std::move(then)](std::stop_token) mutable {
            save.wait();
            if (diagLog) {
                diagLog->waitUntilWritten();
            }
            mainQueue->post([then = std::move(then)] {
                Support::Log::info("Corvelle quit: flushed");
                then();
            });
        });
}

bool AppController::isCaptureBusy() const
{
    return coordinator_ && coordinator_->activity() == AppCore::Activity::listening;
}

bool AppController::progressiveEnabled() const
{
    return environment_.defaults->boolValue("dictation.progressive").value_or(true);
}

bool AppController::enhanceGateEnabled() const
{
    return environment_.defaults->boolValue("dictation.enhanceGate").value_or(true);
}

void AppController::showGuardianNotice(const std::string& text, const std::string&, std::function<void()> onClick)
{
    // Every notice is in the log as well, for a desktop without a tray and for whoever reads
    // the log afterwards.
    Support::Log::info("Corvelle notice: {}", text);
    if (!statusIcon_ || !statusIcon_->canShowNotices()) {
        Support::Log::info("Corvelle mic-notice path=no-anchor");
        return;
    }
    Support::Log::info("Corvelle mic-notice path=shown");
    statusIcon_->showNotice(text, 8000, std::move(onClick));
}

void AppController::runDebugProbe(const std::string& probe)
{
    if (environment_.variable("CORVELLE_DEBUG_HOOKS") != std::optional<std::string>("1") || !inserter_) {
        return;
    }
    if (probe == "insert") {
        const auto outcome = inserter_->insert("voxlet routing check ✓", nullptr);
        Support::Log::info("Corvelle debug.insert outcome={}", DictationCore::toString(outcome.kind));
    } else if (probe == "retranscribe") {
        // What a click on the notice of a failed upload does.
        if (lastFailedTakeID_) {
            retranscribeTake(*lastFailedTakeID_);
        }
    } else if (probe == "dictwatch") {
        const auto outcome = inserter_->insert("send the update to quorrela by friday", nullptr);
        Support::Log::info("Corvelle debug.dictwatch outcome={}", DictationCore::toString(outcome.kind));
    }
}

} // namespace CorvelleApp
