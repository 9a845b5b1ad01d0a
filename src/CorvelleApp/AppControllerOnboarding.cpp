// The first-run tour's part of the launch: its area over the settings store, the permissions,
// the dictation road's demonstration hooks, the room's naming and the missions board.
#include <QObject>

#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/AccountsPort.h"
#include "CorvelleApp/AppController.h"
#include "CorvelleApp/Companion/CompanionRoomPort.h"
#include "CorvelleApp/Dictation/DictationPort.h"
#include "CorvelleApp/Dictation/DictationRoad.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/Hub/HubPort.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/Onboarding/OnboardingArea.h"
#include "CorvelleApp/Permissions/PermissionAskLatch.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "CorvelleApp/Permissions/PermissionsArea.h"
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
        .signedInUserID = through(ports_.accounts, &AccountsPort::signedInUserID),
        .hubVisible = through(ports_.hub, &HubPort::isVisible),
        .showHub = [hub = ports_.hub] { hub->show(CorvelleUI::HubSection::home); },
        .requestPermission =
            [permissions = std::weak_ptr<PermissionsArea>(permissions_)](PermissionAsk ask) {
                const auto strong = permissions.lock();
                if (!strong) {
                    return false;
                }
                // A later point-of-use check shows its balloon instead of asking again.
                return requestFromOnboarding(*strong->askLatch(), *strong->requester(), ask);
            },
        .startDemo = through(ports_.dictation, &DictationPort::startDemo),
        .stopDemo = through(ports_.dictation, &DictationPort::endDemo),
        .routeTalkKey = through(ports_.dictation, &DictationPort::routeTalkKey),
        .logEvent =
            [events = library_->eventLog()](const std::string& name) {
                if (events) {
                    events->logEvent(name, {});
                }
            },
        .nameGhost = through(ports_.room, &CompanionRoomPort::nameGhost),
        .pinMission = through(ports_.room, &CompanionRoomPort::pinMission),
        .talkKeyName = [dictation = ports_.dictation] { return dictation->talkKeyName("right Super"); },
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
