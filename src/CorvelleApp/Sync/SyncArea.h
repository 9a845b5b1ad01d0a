#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AccountKit/SupabaseConfig.h"
#include "Support/Executor.h"
#include "Support/Http.h"

namespace AccountKit {
class SupabaseAuthClient;
}
namespace LibrarySync {
class DictationMetricsReporter;
class LibrarySyncClient;
class PresenceHeartbeat;
} // namespace LibrarySync
namespace Store {
class SQLiteStore;
}
namespace Support {
class MainQueue;
class Sleeper;
} // namespace Support

namespace CorvelleApp {

// The library sync, the device presence heartbeat and the dictation metrics of a signed-in user:
// built at launch when a backend is configured (the sync client and the heartbeat only with the
// SQLite store), started and stopped by the accounts area's phase and the signed-in surfaces.
// The library is pushed and pulled, and the device (an id of the library's) reported, only for the
// account that owns it (the settings' "account.cache.owner"): never for another user's account,
// whatever asks for a cycle or a beat.
//
// UI thread only, except where a member says otherwise. Nothing here blocks the UI thread: the
// cycles run on the sync client's own queue, the heartbeat and the metrics posts on the executor.
class SyncArea : public std::enable_shared_from_this<SyncArea> {
public:
    static constexpr double pushIntervalSeconds = 60;
    static constexpr std::chrono::milliseconds signOutWait { 5000 };
    static constexpr std::chrono::milliseconds quitFlushWait { 1000 };

    // Starts `tick` every `seconds` on the UI thread; the result stops it.
    using RepeatingTimer = std::function<std::function<void()>(double seconds, std::function<void()> tick)>;

    struct Dependencies {
        AccountKit::SupabaseConfig config;
        std::shared_ptr<AccountKit::SupabaseAuthClient> authClient;
        // None with the memory-only store: then there is no sync and no heartbeat.
        std::shared_ptr<Store::SQLiteStore> store;
        // The application's one transport.
        Support::HttpTransport http;
        std::string appVersion;
        std::string hostName;
        RepeatingTimer repeatEvery;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Sleeper> sleeper;
    };

    static std::shared_ptr<SyncArea> create(Dependencies dependencies);
    ~SyncArea();
    SyncArea(const SyncArea&) = delete;
    SyncArea& operator=(const SyncArea&) = delete;

    // The switches' operations (run on the executor, one after another; they may block).
    void startPresence();
    void stopPresence();
    void startMetrics();
    // The metrics surface's stop is a flush; its loop keeps running (it posts nothing signed out).
    void flushMetrics();

    // The account phase: signed in runs the initial cycle, then a full one, then a reconciliation,
    // then arms the push timer (once); signed out stops the timer and drops the samples still buffered.
    void signedIn();
    void signedOut();
    // The application became active: a pull, and a heartbeat while signed in.
    void becameActive(bool signedIn);
    // Another account took this computer's library: the client drops its cursors and flags.
    void accountScopeReset();

    // A dictation take's timing, handed over unchanged (the reporter never blocks the caller).
    // Any thread.
    void recordLatency(std::int64_t latencyMs, const std::string& mode, const std::string& rung);

    // Blocking, off the UI thread, while the session is still stored: one metrics flush and one
    // push, together at most `limit`.
    void settleBeforeSignOut(std::chrono::milliseconds limit = signOutWait);
    // Blocking, off the UI thread: the quit's last metrics flush, at most `limit`; then the sync's
    // requests in flight end.
    void flushForQuit(std::chrono::milliseconds limit = quitFlushWait);

    // The push timer's tick, now (the debug probe); and whether the timer is armed.
    void pushNow();
    bool isPushTimerArmed() const { return static_cast<bool>(stopPushTimer_); }

    const std::shared_ptr<LibrarySync::LibrarySyncClient>& librarySync() const { return client_; }
    const std::shared_ptr<LibrarySync::PresenceHeartbeat>& presence() const { return heartbeat_; }
    const std::shared_ptr<LibrarySync::DictationMetricsReporter>& metrics() const { return reporter_; }

private:
    explicit SyncArea(Dependencies dependencies);

    Dependencies dependencies_;
    std::shared_ptr<LibrarySync::LibrarySyncClient> client_;
    std::shared_ptr<LibrarySync::PresenceHeartbeat> heartbeat_;
    std::shared_ptr<LibrarySync::DictationMetricsReporter> reporter_;
    std::function<void()> stopPushTimer_;
};

} // namespace CorvelleApp
