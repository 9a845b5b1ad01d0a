// The launch step of the library sync, device presence and dictation metrics.

#include <QObject>
#include <QTimer>

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/AppController.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/Sync/SyncArea.h"
#include "LibrarySync/DeviceIdentity.h"
#include "Support/AsyncFlow.h"
#include "Support/CurlHttpTransport.h"

#ifndef CORVELLE_VERSION
#error "CORVELLE_VERSION names the project's version"
#endif

namespace CorvelleApp {

void AppController::makeSync()
{
    if (!accounts_) {
        return;
    }
    sync_ = SyncArea::create(SyncArea::Dependencies {
        .config = accounts_->config(),
        .authClient = accounts_->authClient(),
        .store = library_->sqliteStore(),
        .http = http()->transport(),
        .appVersion = CORVELLE_VERSION,
        .hostName = LibrarySync::prettyHostName(),
        .repeatEvery = [](double seconds, std::function<void()> tick) -> std::function<void()> {
            auto timer = std::make_shared<QTimer>();
            timer->setInterval(static_cast<int>(seconds * 1000));
            QObject::connect(timer.get(), &QTimer::timeout, std::move(tick));
            timer->start();
            return [timer] { timer->stop(); };
        },
        .executor = executor_,
        .mainQueue = mainQueue_,
        .sleeper = sleeper_,
    });
    keep("sync", sync_);
    const auto sync = std::weak_ptr<SyncArea>(sync_);
    const auto onSync = [sync](void (SyncArea::*step)()) {
        return [sync, step] {
            if (const auto strong = sync.lock()) {
                (strong.get()->*step)();
            }
        };
    };
    accounts_->setSyncHooks(AccountsArea::SyncHooks {
        .signedIn = onSync(&SyncArea::signedIn),
        .signedOut = onSync(&SyncArea::signedOut),
        .becameActive = Support::weakly(sync, &SyncArea::becameActive),
        .scopeReset = onSync(&SyncArea::accountScopeReset),
        .beforeSignOut = Support::weakly(sync, [](SyncArea& area) { area.settleBeforeSignOut(); }),
    });
}

} // namespace CorvelleApp
