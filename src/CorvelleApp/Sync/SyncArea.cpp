#include "CorvelleApp/Sync/SyncArea.h"

#include <utility>

#include "AccountKit/AccessTokenProviders.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/SurfaceSwitch.h"
#include "LibrarySync/DeviceIdentity.h"
#include "LibrarySync/DictationMetricsReporter.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "LibrarySync/PresenceHeartbeat.h"
#include "Store/SQLiteStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

using LibrarySync::DictationMetricsReporter;
using LibrarySync::LibrarySyncClient;
using LibrarySync::PresenceHeartbeat;

namespace {

// The library goes only to the account it belongs to: after a switch whose copy of the previous
// account's library failed, it is still that account's.
bool ownsLibrary(Store::SQLiteStore& store, const std::string& userID)
{
    try {
        return store.setting(AccountsArea::libraryOwnerKey) == std::optional<std::string>(userID);
    } catch (...) {
        // Unknown ownership sends nothing: the library never goes to the wrong account.
        return false;
    }
}

} // namespace

std::shared_ptr<SyncArea> SyncArea::create(Dependencies dependencies)
{
    return std::shared_ptr<SyncArea>(new SyncArea(std::move(dependencies)));
}

SyncArea::SyncArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    const auto& config = dependencies_.config;
    const auto tokens = AccountKit::accessTokenProvider(dependencies_.authClient);
    reporter_ = DictationMetricsReporter::create({
        .restBaseURL = config.restBaseURL,
        .apikey = config.publishableKey,
        .tokenProvider = tokens,
        .transport = dependencies_.http,
        .sleeper = dependencies_.sleeper,
        .executor = dependencies_.executor,
    });
    const auto store = dependencies_.store;
    if (!store)
        return;
    client_ = std::make_shared<LibrarySyncClient>(LibrarySyncClient::Dependencies {
        .restBaseURL = config.restBaseURL,
        .apikey = config.publishableKey,
        .tokenProvider = [client = dependencies_.authClient, store]() -> std::optional<LibrarySync::SessionToken> {
            try {
                auto session = client->validSession();
                if (!ownsLibrary(*store, session.userID)) {
                    return std::nullopt;
                }
                return LibrarySync::SessionToken { std::move(session.accessToken), std::move(session.userID) };
            } catch (...) {
                // No valid session: this cycle sends nothing and the next one asks again.
                return std::nullopt;
            }
        },
        .localStore = std::make_shared<LibrarySync::LibrarySyncStoreAdapter>(store),
        .persistCursors =
            [store](const std::string& text) {
                try {
                    store->setSetting(text, LibrarySyncClient::cursorsKey);
                } catch (const std::exception& error) {
                    Support::Log::error(
                        "Corvelle sync: cursors not saved, the next pull starts from the last saved ones: {}",
                        error.what());
                }
            },
        .loadCursors = [store]() -> std::optional<std::string> {
            try {
                return store->setting(LibrarySyncClient::cursorsKey);
            } catch (...) {
                // Unread cursors start the sync from the beginning; rows are matched, not duplicated.
                return std::nullopt;
            }
        },
        .transport = dependencies_.http,
    });
    heartbeat_ = PresenceHeartbeat::create({
        // Read at every beat: the account-scope reset removes it for the next account.
        .deviceID =
            [store] {
                using LibrarySync::DeviceIdentity;
                // Unread, the beat goes out under a passing identity and the stored one stays; no
                // library row depends on it.
                return DeviceIdentity::resolve([&] { return store->setting(DeviceIdentity::settingsKey); },
                    [&](const std::string& id) {
                        try {
                            store->setSetting(id, DeviceIdentity::settingsKey);
                        } catch (const std::exception& error) {
                            Support::Log::error("Corvelle sync: device identity not saved: {}", error.what());
                        }
                    },
                    DeviceIdentity::generate);
            },
        .restBaseURL = config.restBaseURL,
        .apikey = config.publishableKey,
        // The device's id is a setting of the library: it is reported only for its owner.
        .tokenProvider = [tokens, store, client = dependencies_.authClient]() -> std::optional<std::string> {
            auto token = tokens();
            const auto session = token ? client->currentSession() : std::nullopt;
            if (!session || !ownsLibrary(*store, session->userID)) {
                return std::nullopt;
            }
            return token;
        },
        .hostName = dependencies_.hostName,
        .appVersion = dependencies_.appVersion,
        .transport = dependencies_.http,
        .sleeper = dependencies_.sleeper,
        .executor = dependencies_.executor,
    });
}

SyncArea::~SyncArea()
{
    if (stopPushTimer_)
        stopPushTimer_();
}

void SyncArea::startPresence()
{
    if (heartbeat_)
        heartbeat_->start(PresenceHeartbeat::defaultInterval);
}

void SyncArea::stopPresence()
{
    if (heartbeat_)
        heartbeat_->stop();
}

void SyncArea::startMetrics()
{
    reporter_->start(DictationMetricsReporter::defaultInterval);
}

void SyncArea::flushMetrics()
{
    reporter_->flush();
}

void SyncArea::signedIn()
{
    if (!client_)
        return;
    client_->initialSyncIfNeeded();
    client_->sync();
    // Rows that reached the backend later than the pull looks back for, since the last one.
    client_->reconcile();
    if (stopPushTimer_ || !dependencies_.repeatEvery)
        return;
    stopPushTimer_
        = dependencies_.repeatEvery(pushIntervalSeconds, Support::weakly(weak_from_this(), &SyncArea::pushNow));
}

void SyncArea::signedOut()
{
    if (auto stop = std::exchange(stopPushTimer_, nullptr))
        stop();
    // Whatever is still buffered was timed for the user who just left.
    reporter_->discardPending();
}

void SyncArea::becameActive(bool signedIn)
{
    if (client_)
        client_->pullAll();
    if (signedIn && heartbeat_) {
        dependencies_.executor->spawn([heartbeat = heartbeat_](std::stop_token stop) { heartbeat->beat(stop); });
    }
}

void SyncArea::accountScopeReset()
{
    if (client_)
        client_->resetForNewAccount();
}

void SyncArea::recordLatency(std::int64_t latencyMs, const std::string& mode, const std::string& rung)
{
    reporter_->record(latencyMs, mode, rung);
}

void SyncArea::settleBeforeSignOut(std::chrono::milliseconds limit)
{
    awaitWithTimeout(
        [reporter = reporter_, client = client_](std::stop_token stop) {
            reporter->flush(stop);
            if (client)
                client->pushAll().wait();
        },
        std::chrono::duration<double>(limit).count(), *dependencies_.executor);
}

void SyncArea::flushForQuit(std::chrono::milliseconds limit)
{
    awaitWithTimeout([reporter = reporter_](std::stop_token stop) { reporter->flush(stop); },
        std::chrono::duration<double>(limit).count(), *dependencies_.executor);
    if (client_)
        client_->shutdown();
}

void SyncArea::pushNow()
{
    if (client_)
        client_->pushAll();
}

} // namespace CorvelleApp
