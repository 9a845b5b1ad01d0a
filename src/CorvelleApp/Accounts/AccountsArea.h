#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountKit/AccessTokenProviders.h"
#include "AccountKit/AuthSession.h"
#include "AccountKit/HandoffStates.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseConfig.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Accounts/DeepLinkRoute.h"
#include "CorvelleApp/ShowNotice.h"
#include "CorvelleUI/Hub/AccountModel.h"
#include "Support/Date.h"
#include "Support/Http.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"
#include "Support/Subscription.h"

namespace AccountKit {
class SupabaseAuthClient;
} // namespace AccountKit
namespace Store {
class SettingsStore;
}
namespace Support {
class Clock;
class Executor;
class MainQueue;
class UserDefaults;
} // namespace Support

namespace CorvelleApp {

class SignedInSurfaces;

// The question a hand-off link asks before it signs anyone in: "Sign in to voxlet as EMAIL?",
// with "EMAIL will be signed out." when another user is signed in, and the buttons "Sign in" and
// "Not now". UI thread only.
class HandoffConfirmation {
public:
    virtual ~HandoffConfirmation() = default;
    // Shows the question, raised and activated; `answer` runs once, on the UI thread, with
    // whether the user chose "Sign in" (closing the window counts as "Not now").
    virtual void ask(const std::string& email, const std::optional<std::string>& signedOutEmail,
        std::function<void(bool signIn)> answer)
        = 0;
    // Closes the question without an answer (`answer` is not called).
    virtual void dismiss() = 0;
};

// The hub's sections the accounts area brings forward.
enum class HubSection { home, current, settingsAccount };

// Accounts and what a signed-in user gets: the backend sign-in client, the account model, the
// session check at launch, the per-account scope of the library, the arming and disarming of
// the signed-in surfaces, the sign-in links the desktop hands over ("voxlet://auth-callback",
// "voxlet://signin") with the hand-off's confirmation, the Google sign-in in the browser, and
// the account entries of the status icon's menu. Exists only when a backend is configured.
//
// UI thread only: every member is called there. Network calls and keyring reads run on the
// executor; their results come back through the main queue to an area held weakly.
class AccountsArea : public std::enable_shared_from_this<AccountsArea> {
public:
    static constexpr double oauthCallbackValiditySeconds = 180;
    static constexpr double confirmationSeconds = 120;
    static constexpr double sessionNudgeIntervalSeconds = 3600;

    struct Dependencies {
        AccountKit::SupabaseConfig config;
        // The session's item in the keyring (the memory store in tests). A session the keyring
        // does not take is kept in memory until quit, and the user told so once.
        std::shared_ptr<AccountKit::SessionSecretStore> sessionStore;
        // The application's one HTTP transport.
        Support::HttpTransport http;
        // The database's settings; none with the memory-only store.
        std::shared_ptr<Store::SettingsStore> settings;
        // Blocking: copies the library to the path given and empties the previous account's
        // data (Store::SQLiteStore::resetAccountScope); none with the memory-only store.
        std::function<void(const std::filesystem::path& copy)> resetLibrary;
        // The data folder ($XDG_DATA_HOME/Corvelle), where "previous-accounts" lives.
        std::filesystem::path dataFolder;
        std::shared_ptr<SignedInSurfaces> surfaces;
        // The timers of the OAuth wait and the confirmation (a manual clock in tests).
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<HandoffConfirmation> confirmation;
        // Opens a web address in the user's browser (off the UI thread).
        std::function<void(const Support::Url& url)> openInBrowser;
        // Whether the ghost is on screen (the session-expired notice shows only beside it).
        std::function<bool()> ghostOnScreen;
        // Shows the session-expired notice beside the ghost; `onOpenSettings` opens the account
        // settings.
        std::function<void(std::function<void()> onOpenSettings)> showSessionExpired;
        // A notice next to the companion (the library that could not be set aside); shown once
        // the ghost is on screen.
        ShowNotice showNotice;
        // The status icon's account entries: the signed-in e-mail, or none when signed out.
        std::function<void(const std::optional<std::string>& signedInEmail)> accountMenu;
        // Brings the hub forward on a section, floating or not; none until the hub exists.
        std::function<void(HubSection section, bool floating)> showHub;
        // Whether Google is set up in this copy (it has a Google client id); without, Google
        // sign-in is not offered.
        bool offersGoogleSignIn = true;
        // The host of the product web site ("Create account…" opens its "/start" page).
        std::string websiteHost;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Clock> clock;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        // How long one backend request may take.
        std::chrono::milliseconds requestTimeout = AccountKit::BackendRequestConventions::defaultTimeout;
    };

    // What the library sync hears of the account (all optional; none without a backend). Set
    // before `launch`.
    struct SyncHooks {
        // The phase became signed in (once the account scope is settled) or signed out.
        std::function<void()> signedIn;
        std::function<void()> signedOut;
        // The application became active.
        std::function<void(bool signedIn)> becameActive;
        // Another account's library was emptied out of the way.
        std::function<void()> scopeReset;
        // Blocking, on the executor, while the leaving user's session is still stored.
        std::function<void()> beforeSignOut;
    };
    void setSyncHooks(SyncHooks hooks) { syncHooks_ = std::move(hooks); }

    // Builds the sign-in client (`accountAuthClient`); reads nothing yet.
    static std::shared_ptr<AccountsArea> create(Dependencies dependencies);
    ~AccountsArea();
    AccountsArea(const AccountsArea&) = delete;
    AccountsArea& operator=(const AccountsArea&) = delete;

    // The backend's configuration from the settings ("backend.baseURL", "backend.publishableKey"
    // and their build defaults); none when accounts are off.
    static std::optional<AccountKit::SupabaseConfig> configuration(const Support::UserDefaults& defaults);
    // The session item in the desktop's keyring: service "com.corvelle.supabase.session", the
    // login name as account.
    static std::shared_ptr<AccountKit::SessionSecretStore> openSessionStore();

    const std::shared_ptr<AccountKit::SupabaseAuthClient>& authClient() const { return client_; }
    const AccountKit::SupabaseConfig& config() const { return config_; }
    // The first read of the stored session: a keyring round trip. Blocking; off the UI thread.
    // A keyring that could not be read (locked) gives none here, but it is not taken for "no
    // session": the session is read again when the application becomes active or a backend
    // client gets a token, and found then once the keyring answers.
    std::optional<AccountKit::AuthSession> readStoredSession() const;
    // Whether the last read of the stored session could not be read and none was found since.
    bool isSessionUnread() const { return sessionUnread_->load(); }

    // The providers of the backend clients (blocking, off the UI thread). The refreshing one
    // shows the session-expired notice when the user turns out to be signed out.
    AccountKit::AccessTokenProvider accessTokenProvider();
    AccountKit::AccessTokenProvider refreshingAccessTokenProvider();
    // The channel client's two identity providers (blocking, off the UI thread, no notice): the
    // valid session (refreshed when about to expire), and one refreshed unconditionally. A failure
    // is `network` or `sessionExpired` as the sign-in client's, anything else `notSignedIn`.
    ChannelsKit::ChannelsIdentityProvider channelsIdentityProvider() const;
    ChannelsKit::ChannelsIdentityProvider channelsForcedIdentityProvider() const;

    // Launch: the account scope for the stored session's user, the account model with its
    // e-mail, the session check (when one is stored) and the phase subscription.
    void launch(const std::optional<AccountKit::AuthSession>& stored);
    // The end of the launch: arms the surfaces when signed in, then counts the launch complete.
    void finishLaunch();
    bool launchComplete() const { return launchComplete_; }

    const std::shared_ptr<CorvelleUI::AccountModel>& model() const { return model_; }
    bool offersGoogleSignIn() const { return dependencies_.offersGoogleSignIn; }

    // The hooks of a phase change, and of the application becoming active or its screens
    // changing.
    void applyAccountPhase(const CorvelleUI::AccountModel::Phase& phase);
    void armSignedInSurfaces();
    void reArmIfPartial();
    void refreshOnActivation();

    // The account-scope decision for a user: keeps, adopts or resets (off the UI thread) the
    // local state; `then` runs on the UI thread once it is settled.
    void invalidateAccountScope(const std::optional<std::string>& userID, std::function<void()> then = nullptr);
    bool isResettingScope() const { return scopeResets_ > 0; }

    // Shows the session-expired notice at most once an hour, and only beside the ghost.
    void showSessionExpiredNudge();

    // A URL the desktop handed over (an auth callback or a hand-off link).
    void handleURLEvent(const DeepLinkRoute::Value& route);
    // A second start without a URL: the hub, when it exists.
    bool handleReopen();

    // The Google sign-in through the backend: the browser, the callback, the exchange;
    // `done` gets the outcome on the UI thread.
    void startGoogleSignIn(std::function<void(CorvelleUI::AccountAuthOutcome)> done);
    // Waits on the UI thread for the one "voxlet://auth-callback" address: the newest wait wins,
    // an older one ends as cancelled; after `validity` seconds it ends as timed out.
    enum class CallbackEnd { delivered, cancelled, timedOut };
    void awaitOAuthCallback(double validity, std::function<void(CallbackEnd end, const std::string& url)> resume);
    bool isWaitingForOAuthCallback() const { return pendingCallback_ != nullptr; }

    // The hand-off sign-in of a "voxlet://signin" link (see the .cpp for when it asks).
    void redeemHandoff(const std::string& token, const std::optional<std::string>& state);
    bool isAskingToConfirm() const { return pendingHandoff_ != nullptr; }

    // The status icon's account entries.
    void signInWithGoogle();
    // Opens the web site's "/start" page with a state this program holds for 30 minutes.
    void createAccountOnWebsite();
    void signOut();
    // The address "Create account…" opens for a state.
    Support::Url startPageURL(const std::string& state) const;

    // A quit: a pending hand-off is logged out at the backend (best effort) and dropped.
    void quit();

    // Whether the library still belongs to the previous account because setting it aside failed:
    // no sync runs for the user signed in until a later sign-in or launch sets it aside.
    bool isLibraryHeld() const { return libraryHeld_; }
    // The notice of a library that could not be set aside.
    static constexpr const char* libraryHeldNotice
        = "Couldn't set the previous account's library aside — syncing waits until your next sign-in or launch.";
    // The notice of a sign-in the keyring did not take.
    static constexpr const char* sessionUnsavedNotice
        = "Your keyring is locked \u2014 this sign-in lasts until you quit.";
    // The setting that names the account whose library this is.
    static constexpr const char* libraryOwnerKey = "account.cache.owner";

    // Where the library of a previous account is copied.
    static std::filesystem::path previousAccountCopy(const std::filesystem::path& dataFolder, const std::string& owner);

private:
    explicit AccountsArea(Dependencies dependencies);

    // The one sign-in waiting for its callback, and the one hand-off waiting for its answer.
    struct PendingCallback {
        std::uint64_t id = 0;
        std::function<void(CallbackEnd, const std::string&)> resume;
        std::unique_ptr<Support::OneShotTimer> expiry;
    };
    struct PendingHandoff {
        std::uint64_t id = 0;
        AccountKit::AuthSession session;
        std::unique_ptr<Support::OneShotTimer> expiry;
    };

    CorvelleUI::AccountModel::Actions modelActions();
    // The whole Google sign-in, blocking (the model's action, on the executor).
    static CorvelleUI::AccountAuthOutcome googleSignInBlocking(const std::weak_ptr<AccountsArea>& weak,
        const std::shared_ptr<Support::MainQueue>& mainQueue,
        const std::shared_ptr<AccountKit::SupabaseAuthClient>& client);
    void continueSignedIn();
    // Reads the session again, off the UI thread, after a read that failed; signs the model in
    // when one is found then.
    void rereadUnreadSession();
    void askToConfirm(AccountKit::AuthSession pending, std::optional<AccountKit::AuthSession> previous);
    void answerConfirmation(bool signIn);
    void takeHandoff(AccountKit::AuthSession session, std::optional<AccountKit::AuthSession> previous);
    void declinePending();
    void showHub(HubSection section, bool floating) const;
    // Shows the held-library notice once the ghost is on screen.
    void showHeldNoticeWhenSeen();

    Dependencies dependencies_;
    SyncHooks syncHooks_;
    AccountKit::SupabaseConfig config_;
    std::shared_ptr<AccountKit::SupabaseAuthClient> client_;
    AccountKit::HandoffStates handoffStates_;
    const Support::AsyncFlow flow_;
    std::shared_ptr<CorvelleUI::AccountModel> model_;
    Support::Subscription accountPhaseSink_;
    bool launchComplete_ = false;
    int scopeResets_ = 0;
    std::optional<std::string> resettingFor_;
    std::vector<std::function<void()>> afterReset_;
    bool armAfterReset_ = false;
    bool libraryHeld_ = false;
    bool heldNoticePending_ = false;
    std::optional<Support::Date> lastSessionNudge_;
    std::unique_ptr<PendingCallback> pendingCallback_;
    std::unique_ptr<PendingHandoff> pendingHandoff_;
    std::uint64_t nextWaitID_ = 1;
    // Set by a failed read on any thread; shared with the token providers.
    std::shared_ptr<std::atomic<bool>> sessionUnread_ = std::make_shared<std::atomic<bool>>(false);
    bool rereading_ = false;
};

} // namespace CorvelleApp
