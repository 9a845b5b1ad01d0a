// The first-run tour's part of the launch: its area over the settings store, the permissions,
// the dictation road's demonstration hooks, the room's naming and the missions board.
#include <QObject>

#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/AppController.h"
#include "CorvelleApp/Companion/CompanionRoom.h"
#include "CorvelleApp/Dictation/DictationRoad.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/Onboarding/OnboardingArea.h"
#include "CorvelleApp/Permissions/PermissionAskLatch.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "CorvelleApp/Permissions/PermissionsArea.h"
#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "Store/CompanionStores.h"
#include "Support/CurlHttpTransport.h"

namespace CorvelleApp {

void AppController::makeOnboarding()
{
    // A library that forgets at quit (its database could not be opened) could not keep the tour
    // done: it would open the hub over the application in front at every start.
    if (!onboardingPresenter_ || !hub_ || !library_ || !library_->lasts()) {
        return;
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    std::shared_ptr<OnboardingProfileClient> profile;
    if (accounts_) {
        profile = std::make_shared<OnboardingProfileClient>(accounts_->config().restBaseURL,
            accounts_->config().publishableKey, accounts_->accessTokenProvider(),
            [http = http()](const Support::HttpRequest& request, std::stop_token stop) {
                return http->perform(request, stop);
            });
    }
    onboarding_ = OnboardingArea::create(OnboardingArea::Dependencies {
        .settings = library_->settingsStore(),
        .executor = executor_,
        .mainQueue = mainQueue_,
        .presenter = onboardingPresenter_,
        .profile = std::move(profile),
        .signedInUserID = [weak]() -> std::optional<std::string> {
            const auto self = weak.lock();
            if (!self || !self->accounts_ || !self->accounts_->model() || !self->accounts_->model()->isSignedIn()) {
                return std::nullopt;
            }
            // The session's copy in memory, read at the launch or kept at the sign-in.
            const auto session = self->accounts_->authClient()->currentSession();
            return session ? std::optional<std::string>(session->userID) : std::nullopt;
        },
        .hubVisible = [weak] {
            const auto self = weak.lock();
            const auto window = self && self->hub_ ? self->hub_->manager()->window() : nullptr;
            return window && window->isVisible();
        },
        .showHub =
            [weak] {
                if (const auto self = weak.lock(); self && self->hub_) {
                    self->hub_->showHub(CorvelleUI::HubSection::home, false);
                }
            },
        .requestPermission =
            [permissions = std::weak_ptr<PermissionsArea>(permissions_)](PermissionAsk ask) {
                const auto strong = permissions.lock();
                if (!strong) {
                    return false;
                }
                // A later point-of-use check shows its balloon instead of asking again.
                return requestFromOnboarding(*strong->askLatch(), *strong->requester(), ask);
            },
        .startDemo =
            [weak](std::function<void(const std::string&)> sink) {
                if (const auto self = weak.lock(); self && self->dictation_) {
                    self->dictation_->startDemo(std::move(sink));
                }
            },
        .stopDemo =
            [weak] {
                if (const auto self = weak.lock(); self && self->dictation_) {
                    self->dictation_->endDemo();
                }
            },
        .routeTalkKey =
            [weak](std::function<void()> down, std::function<void()> up) {
                if (const auto self = weak.lock(); self && self->dictation_) {
                    self->dictation_->routeTalkKey(std::move(down), std::move(up));
                }
            },
        .logEvent =
            [events = library_->eventLog()](const std::string& name) {
                if (events) {
                    events->logEvent(name, {});
                }
            },
        .nameGhost =
            [weak](const std::string& name) {
                if (const auto self = weak.lock(); self && self->room_ && self->room_->room()) {
                    self->room_->room()->baptize(QString::fromStdString(name), false);
                }
            },
        .pinMission =
            [weak](const std::string& missionID) {
                if (const auto self = weak.lock(); self && self->room_ && self->room_->missionsBoard()) {
                    self->room_->missionsBoard()->pin(QString::fromStdString(missionID));
                }
            },
        .talkKeyName = [weak]() -> std::string {
            const auto self = weak.lock();
            return self && self->dictation_ ? self->dictation_->talkKeyName() : std::string("right Super");
        },
    });
    keep("onboarding", onboarding_);
}

void AppController::startOnboarding()
{
    if (!onboarding_) {
        return;
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    if (accounts_ && accounts_->model()) {
        // Each sign-in checks again.
        QObject::connect(accounts_->model().get(), &CorvelleUI::AccountModel::phaseChanged, accounts_->model().get(),
            [weak] {
                const auto self = weak.lock();
                if (self && self->onboarding_ && self->accounts_->model()->isSignedIn()) {
                    self->onboarding_->runSignedInCheck();
                }
            });
    }
    onboarding_->runLaunchCheck();
}

} // namespace CorvelleApp
