#include "CorvelleApp/Desktop/DesktopServicesArea.h"

#include "CorvelleApp/Accounts/SurfaceSwitch.h"
#include "CorvelleApp/Desktop/AssistantActions.h"
#include "CorvelleApp/Desktop/CalendarConsent.h"
#include "CorvelleApp/Desktop/EventKitCalendarWriter.h"
#include "CorvelleApp/Desktop/ICSInvite.h"
#include "CorvelleApp/Desktop/NSSharingEmailComposer.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "CorvelleUI/Settings/UpdateAvailableModel.h"
#include "CorvelleUI/Settings/UserEmailStore.h"
#include "CorvelleApp/Updates/UpdateChecker.h"
#include "CorvelleApp/Updates/VantorUpdateEngine.h"
#include "Platform/DesktopHandlerLauncher.h"
#include "Store/ModeStore.h"
#include "Store/SettingsStore.h"
#include "Support/AsyncFlow.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/UserDefaults.h"

#ifndef CORVELLE_WEBSITE_HOST
#define CORVELLE_WEBSITE_HOST "corvelle.app"
#endif
#ifndef CORVELLE_UPDATE_PUBLIC_KEY
#define CORVELLE_UPDATE_PUBLIC_KEY ""
#endif
#ifndef CORVELLE_VERSION
#define CORVELLE_VERSION "0.1 (dev)"
#endif

namespace CorvelleApp {

DesktopServicesArea::DesktopServicesArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , launcher_(std::make_shared<Platform::DesktopHandlerLauncher>())
    , updateAvailable_(std::make_shared<CorvelleUI::UpdateAvailableModel>())
{
    const auto& executor = dependencies_.executor;
    const auto& mainQueue = dependencies_.mainQueue;
    const auto log = [](const std::string& line) { Support::Log::info("Corvelle {}", line); };

    calendar_ = std::make_shared<EventKitCalendarWriter>(EventKitCalendarWriter::Options { .launcher = launcher_,
        .folder = dependencies_.calendarFolder.empty() ? ICSInvite::defaultFolder() : dependencies_.calendarFolder,
        .now = {} });
    // Files an earlier run opened and had no time left to remove.
    executor->spawn([calendar = calendar_](std::stop_token) { calendar->removeUsedFiles(); });
    mail_ = std::make_shared<NSSharingEmailComposer>(launcher_);
    consent_ = std::make_shared<CalendarConsent>(
        [calendar = calendar_] { return calendar->requestWriteAccess(); }, executor);
    assistantActions_ = std::make_shared<AssistantActions>(AssistantActions::Dependencies {
        .calendar = calendar_,
        .mail = mail_,
        .consent = consent_,
        .storedUserEmail =
            // Without the line breaks and white space a hand-edited file may hold around it.
            [defaults = dependencies_.defaults] { return CorvelleUI::UserEmailStore { defaults }.address(); },
        .executor = executor,
        .mainQueue = mainQueue,
    });

    shareVisibility_ = std::make_shared<CorvelleUI::ShareVisibilityModel>(
        [flags = dependencies_.flags](const char* key) {
            try {
                return flags && flags->isFlagSet(key);
            } catch (const std::exception&) {
                // A flag that cannot be read counts as not set.
                return false;
            }
        },
        [flags = dependencies_.flags](const char* key, bool value) {
            try {
                if (flags) {
                    value ? flags->setFlag(key) : flags->clearFlag(key);
                }
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle share visibility: flag {} not saved: {}", key, error.what());
            }
        },
        [](bool visible) { CorvelleUI::ShareVisibility::apply(visible); });
    CorvelleUI::ShareVisibility::setProvider([model = std::weak_ptr(shareVisibility_)] {
        const auto strong = model.lock();
        return !strong || strong->isVisibleInShares();
    });
    CorvelleUI::ShareVisibility::apply(shareVisibility_->isVisibleInShares());
    CorvelleUI::ShareVisibility::installOcclusionObserver();

    const std::string host = CORVELLE_WEBSITE_HOST;
    const auto manifestURL = UpdateChecker::manifestURL(
        dependencies_.defaults ? dependencies_.defaults->stringValue(UpdateChecker::manifestURLSetting) : std::nullopt,
        UpdateChecker::defaultManifestURL(host));
    const auto curl = Support::CurlHttpTransport::create();
    const std::weak_ptr<bool> alive = alive_;
    checker_ = UpdateChecker::create(UpdateChecker::Dependencies {
        .currentVersion = CORVELLE_VERSION,
        .manifestURL = manifestURL,
        .transport = curl->transport(),
        .now = [] { return Support::Date::now(); },
        .readSetting = [settings = dependencies_.settings](const std::string& key) -> std::optional<std::string> {
            try {
                return settings ? settings->setting(key) : std::nullopt;
            } catch (const std::exception&) {
                // An unreadable setting counts as unset: the check runs as on a first launch.
                return std::nullopt;
            }
        },
        .writeSetting =
            [settings = dependencies_.settings](const std::string& key, const std::string& value) {
                try {
                    if (settings) {
                        settings->setSetting(value, key);
                    }
                } catch (const std::exception& error) {
                    Support::Log::error("Corvelle settings: {} not saved: {}", key, error.what());
                }
            },
        .notify =
            [mainQueue, showNotice = dependencies_.showNotice, host](const AvailableUpdate& update) {
                mainQueue->post([showNotice, host, version = update.version] {
                    showNotice("voxlet " + version + " is out — grab it at " + host + "/download.", "arrow.down.circle",
                        nullptr);
                });
            },
        .onAvailable = Support::onMainQueue(mainQueue,
            Support::weakly(std::weak_ptr(updateAvailable_),
                [](CorvelleUI::UpdateAvailableModel& model, const std::optional<AvailableUpdate>& update) {
                    model.publish(update ? std::optional(update->version) : std::nullopt,
                        update ? std::optional(update->url) : std::nullopt);
                })),
        .sleeper = dependencies_.sleeper,
        .log = log,
        .executor = executor,
    });

    updateSwitch_ = std::make_unique<SurfaceSwitch>(
        [checker = checker_] { checker->start(); }, [checker = checker_] { checker->stop(); }, executor);

    // The release key comes from the build alone: no file the user's account can write may
    // choose whose updates are installed.
    const std::string publicKey = CORVELLE_UPDATE_PUBLIC_KEY;
    const auto layout = UpdateInstallLayout::detect(
        UpdateInstallLayout::runningExecutable(), UpdateInstallLayout::defaultRoot(dependencies_.dataHome));
    if (VantorUpdateEngine::shouldEnable(
            dependencies_.variable("CV_DISABLE_VANTOR"), manifestURL.string(), publicKey, layout.has_value())) {
        UpdateInstaller::Options installer { *layout, manifestURL, *UpdateSignature::decodePublicKey(publicKey),
            curl->transport(), curl->streamingTransport(),
            std::make_shared<Platform::DesktopHandlerLauncher>(std::chrono::minutes(5)) };
        engine_ = VantorUpdateEngine::create({
            .installer = std::move(installer),
            .notify = [showNotice = dependencies_.showNotice](
                          const std::string& text, const std::string& symbol) { showNotice(text, symbol, nullptr); },
            .openPage =
                [this, alive](const Support::Url& url) {
                    if (alive.lock()) {
                        openInBrowser(url);
                    }
                },
            .log = log,
            .relaunch = dependencies_.relaunch,
            .executor = executor,
            .mainQueue = mainQueue,
        });
    }
    router_ = std::make_unique<UpdateActionRouter>(UpdateActionRouter::Actions {
        .isEnabled = [this] { return engine_ != nullptr; },
        .isUpdateURL = [this](const Support::Url& url) { return updateAvailable_->offeredURL() == url; },
        .beginInstall =
            [this](const Support::Url& url) {
                if (engine_) {
                    engine_->install(url);
                }
            },
        .openInBrowser = [this](const Support::Url& url) { openInBrowser(url); },
    });
}

DesktopServicesArea::~DesktopServicesArea()
{
    // The loop holds the checker weakly: letting go of it asks the loop to end. An operation of
    // the switch still running keeps it until it returns.
    updateSwitch_.reset();
    checker_.reset();
}

void DesktopServicesArea::startUpdateCheck()
{
    updateSwitch_->start();
}

Support::TaskHandle DesktopServicesArea::stopUpdateCheck()
{
    return updateSwitch_->stop();
}

void DesktopServicesArea::openURL(const Support::Url& url)
{
    router_->open(url);
}

void DesktopServicesArea::openInBrowser(const Support::Url& url)
{
    // Only web addresses go to the browser; the address is one argument, never an option.
    if (url.scheme() != "https" && url.scheme() != "http") {
        return;
    }
    dependencies_.executor->spawn([launcher = launcher_, address = url.string()](std::stop_token) {
        if (!launcher->run("xdg-open", { address }).succeeded()) {
            Support::Log::error("Corvelle open-url: xdg-open failed");
        }
    });
}

std::shared_ptr<EmailComposing> DesktopServicesArea::mail() const
{
    return mail_;
}

} // namespace CorvelleApp
