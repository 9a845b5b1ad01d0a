#include "CorvelleApp/Accounts/AccountsArea.h"

#include <chrono>

#include <pwd.h>
#include <unistd.h>

#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/MemoryBackedSessionStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "AccountKit/SupabaseAuthError.h"
#include "CorvelleApp/Accounts/SignedInSurfaces.h"
#include "CorvelleApp/Onboarding/OnboardingProfileClient.h"
#include "Platform/LibsecretSecretStore.h"
#include "Store/SettingsStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"
#include "Support/UserDefaults.h"

namespace CorvelleApp {

using AccountKit::AuthSession;
using CorvelleUI::AccountAuthOutcome;
using CorvelleUI::AccountModel;

namespace {

constexpr const char* ownerKey = AccountsArea::libraryOwnerKey;
constexpr const char* onboardingDoneKey = "onboarding.done";

std::string loginName()
{
    if (const auto* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return std::to_string(::geteuid());
}

std::string errorText()
{
    return AccountKit::authErrorMessage(std::current_exception());
}

} // namespace

std::optional<AccountKit::SupabaseConfig> AccountsArea::configuration(const Support::UserDefaults& defaults)
{
    return AccountKit::SupabaseConfig::fromDefaults(defaults);
}

std::shared_ptr<AccountKit::SessionSecretStore> AccountsArea::openSessionStore()
{
    return std::make_shared<AccountKit::KeychainSessionStore>(std::make_shared<Platform::LibsecretSecretStore>(),
        AccountKit::KeychainSessionStore::programService, loginName());
}

std::filesystem::path AccountsArea::previousAccountCopy(
    const std::filesystem::path& dataFolder, const std::string& owner)
{
    return dataFolder / "previous-accounts" / (AccountKit::accountFileName(owner) + ".sqlite");
}

std::shared_ptr<AccountsArea> AccountsArea::create(Dependencies dependencies)
{
    return std::shared_ptr<AccountsArea>(new AccountsArea(std::move(dependencies)));
}

namespace {

// The area's store: the keyring's, and the session in memory while the keyring refuses it.
AccountsArea::Dependencies keepingRefusedSessions(AccountsArea::Dependencies dependencies)
{
    dependencies.sessionStore = std::make_shared<AccountKit::MemoryBackedSessionStore>(
        std::move(dependencies.sessionStore),
        [mainQueue = dependencies.mainQueue, showNotice = dependencies.showNotice] {
            if (mainQueue && showNotice)
                mainQueue->post([showNotice] { showNotice(AccountsArea::sessionUnsavedNotice, "lock.fill", nullptr); });
        });
    return dependencies;
}

} // namespace

AccountsArea::AccountsArea(Dependencies dependencies)
    : dependencies_(keepingRefusedSessions(std::move(dependencies)))
    , config_(dependencies_.config)
    , client_(std::make_shared<AccountKit::SupabaseAuthClient>(config_.authBaseURL, config_.publishableKey,
          dependencies_.sessionStore, dependencies_.clock, dependencies_.http, dependencies_.executor,
          dependencies_.requestTimeout))
    , handoffStates_(dependencies_.clock)
    , flow_(dependencies_.executor, dependencies_.mainQueue)
{
}

std::optional<AuthSession> AccountsArea::readStoredSession() const
{
    auto stored = client_->storedSession();
    sessionUnread_->store(stored.unreadable);
    return std::move(stored.session);
}

namespace {

// A provider that, when it got a token while the area still counts the session as unread (the
// keyring was locked at launch and has answered since), has the area read it again.
AccountKit::AccessTokenProvider noticingReadableSession(AccountKit::AccessTokenProvider provider,
    std::shared_ptr<std::atomic<bool>> unread, std::shared_ptr<Support::MainQueue> mainQueue,
    std::function<void()> reread)
{
    return [provider = std::move(provider), unread = std::move(unread), mainQueue = std::move(mainQueue),
               reread = std::move(reread)]() -> std::optional<std::string> {
        auto token = provider();
        if (token && unread->load()) {
            mainQueue->post(reread);
        }
        return token;
    };
}

} // namespace

AccountKit::AccessTokenProvider AccountsArea::accessTokenProvider()
{
    return noticingReadableSession(AccountKit::accessTokenProvider(client_), sessionUnread_, dependencies_.mainQueue,
        Support::weakly(weak_from_this(), &AccountsArea::rereadUnreadSession));
}

AccountKit::AccessTokenProvider AccountsArea::refreshingAccessTokenProvider()
{
    auto provider = AccountKit::refreshingAccessTokenProvider(client_,
        Support::onMainQueue(
            dependencies_.mainQueue, Support::weakly(weak_from_this(), &AccountsArea::showSessionExpiredNudge)));
    return noticingReadableSession(std::move(provider), sessionUnread_, dependencies_.mainQueue,
        Support::weakly(weak_from_this(), &AccountsArea::rereadUnreadSession));
}

namespace {

ChannelsKit::ChannelsIdentity channelsIdentityOf(const std::function<AccountKit::AuthSession()>& session)
{
    using Kind = ChannelsKit::ChannelsError::Kind;
    try {
        const auto current = session();
        return { current.accessToken, current.userID, current.email };
    } catch (const AccountKit::SupabaseAuthError& error) {
        if (error.kind() == AccountKit::SupabaseAuthError::Kind::network)
            throw ChannelsKit::ChannelsError(Kind::network);
        if (error.kind() == AccountKit::SupabaseAuthError::Kind::sessionExpired)
            throw ChannelsKit::ChannelsError(Kind::sessionExpired);
        throw ChannelsKit::ChannelsError(Kind::notSignedIn);
    } catch (...) {
        // An unreadable keyring included.
        throw ChannelsKit::ChannelsError(Kind::notSignedIn);
    }
}

} // namespace

ChannelsKit::ChannelsIdentityProvider AccountsArea::channelsIdentityProvider() const
{
    return [client = client_](std::stop_token stop) {
        return channelsIdentityOf([&] { return client->validSession(stop); });
    };
}

ChannelsKit::ChannelsIdentityProvider AccountsArea::channelsForcedIdentityProvider() const
{
    return [client = client_](std::stop_token stop) {
        return channelsIdentityOf([&] { return client->forceRefresh(stop); });
    };
}

void AccountsArea::rereadUnreadSession()
{
    if (!sessionUnread_->load() || rereading_ || !model_ || model_->isSignedIn()) {
        return;
    }
    rereading_ = true;
    flow_.runWeakly(
        weak_from_this(), [client = client_](std::stop_token) { return client->storedSession(); },
        [](AccountsArea& self, AccountKit::SupabaseAuthClient::StoredSession stored) {
            self.rereading_ = false;
            if (stored.unreadable) {
                // Still locked: the next activation or token asks again.
                return;
            }
            self.sessionUnread_->store(false);
            if (!stored.session || !self.model_ || self.model_->isSignedIn()) {
                return;
            }
            Support::Log::info("Corvelle session store: the session was read once the keyring answered");
            self.model_->markSignedIn(stored.session->email);
            self.model_->validateSession();
        });
}

CorvelleUI::AccountModel::Actions AccountsArea::modelActions()
{
    AccountModel::Actions actions;
    actions.signIn = [client = client_](const std::string& email, const std::string& password) {
        try {
            return AccountAuthOutcome::signedIn(client->signIn(email, password).email);
        } catch (...) {
            return AccountAuthOutcome::failed(errorText());
        }
    };
    actions.createAccount = [client = client_](const std::string& email, const std::string& password) {
        try {
            const auto outcome = client->signUp(email, password);
            if (const auto* signedIn = std::get_if<AccountKit::SignUpOutcome::SignedIn>(&outcome.value)) {
                return AccountAuthOutcome::signedIn(signedIn->session.email);
            }
            const auto& confirm = std::get<AccountKit::SignUpOutcome::ConfirmationRequired>(outcome.value);
            return AccountAuthOutcome::needsConfirmation(
                "We sent a confirmation link to " + confirm.email + ". Confirm it, then sign in.");
        } catch (...) {
            return AccountAuthOutcome::failed(errorText());
        }
    };
    actions.signOut = [client = client_, before = syncHooks_.beforeSignOut] {
        if (before) {
            before();
        }
        client->signOut();
    };
    actions.recover = [client = client_](const std::string& email) -> std::optional<std::string> {
        try {
            client->recoverPassword(email);
            return std::nullopt;
        } catch (...) {
            return errorText();
        }
    };
    // validateAccountSession: the backend's word, else (offline) the session still stored.
    actions.validate = [client = client_]() -> std::optional<std::string> {
        try {
            return client->fetchUserEmail();
        } catch (...) {
            // Offline or refused: the session still stored answers below.
        }
        if (const auto stored = client->currentSession()) {
            return stored->email;
        }
        Support::Log::info("Corvelle launch-validate outcome=signed-out reason=session-cleared");
        return std::nullopt;
    };
    // Runs on the executor: the browser and the wait are the UI thread's, the exchange is here.
    if (dependencies_.offersGoogleSignIn) {
        actions.googleSignIn = [weak = weak_from_this(), mainQueue = dependencies_.mainQueue, client = client_] {
            return googleSignInBlocking(weak, mainQueue, client);
        };
    }
    return actions;
}

void AccountsArea::launch(const std::optional<AuthSession>& stored)
{
    // Launch step 13: the scope of the stored session's user (nothing without one).
    invalidateAccountScope(stored ? std::optional(stored->userID) : std::nullopt);

    model_ = AccountModel::create(stored ? std::optional(stored->email) : std::nullopt, modelActions(),
        dependencies_.executor, dependencies_.mainQueue);
    if (stored) {
        dependencies_.mainQueue->post(
            Support::weakly(std::weak_ptr<AccountModel>(model_), &AccountModel::validateSession));
    }
    // The current phase arrives at once, during the launch; later ones as they change.
    accountPhaseSink_
        = model_->phasePublisher().subscribe(Support::weakly(weak_from_this(), &AccountsArea::applyAccountPhase));
}

void AccountsArea::finishLaunch()
{
    if (model_ && model_->isSignedIn()) {
        armSignedInSurfaces();
    }
    launchComplete_ = true;
}

void AccountsArea::applyAccountPhase(const AccountModel::Phase& phase)
{
    if (dependencies_.accountMenu) {
        dependencies_.accountMenu(
            phase.kind == AccountModel::Phase::Kind::signedIn ? std::optional(phase.email) : std::nullopt);
    }
    if (phase.kind == AccountModel::Phase::Kind::signedIn) {
        const auto session = client_->currentSession();
        invalidateAccountScope(session ? std::optional(session->userID) : std::nullopt, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                // A library still the previous account's is never synced into this one.
                if (self->syncHooks_.signedIn && self->model_ && self->model_->isSignedIn() && !self->libraryHeld_) {
                    self->syncHooks_.signedIn();
                }
                self->continueSignedIn();
            }
        });
        return;
    }
    if (syncHooks_.signedOut) {
        syncHooks_.signedOut();
    }
    armAfterReset_ = false;
    if (launchComplete_ && dependencies_.surfaces) {
        dependencies_.surfaces->disarm();
        Support::Log::info("Corvelle signed-in surfaces disarmed: ghost hidden + hotkeys stopped + radar stopped");
        showHub(HubSection::home, true);
    }
}

void AccountsArea::continueSignedIn()
{
    // The phase may have moved on while the scope was reset.
    if (!launchComplete_ || !model_ || !model_->isSignedIn()) {
        return;
    }
    armSignedInSurfaces();
    showHub(HubSection::home, false);
}

void AccountsArea::armSignedInSurfaces()
{
    const auto& surfaces = dependencies_.surfaces;
    if (!surfaces || surfaces->isFullyArmed()) {
        return;
    }
    // Nothing of a signed-in user runs before the previous user's data is out of the way.
    if (scopeResets_ > 0) {
        armAfterReset_ = true;
        return;
    }
    surfaces->armAndLog();
    showHeldNoticeWhenSeen();
}

void AccountsArea::reArmIfPartial()
{
    const auto& surfaces = dependencies_.surfaces;
    if (!launchComplete_ || !surfaces || surfaces->isFullyArmed() || !model_ || !model_->isSignedIn()
        || surfaces->live().empty()) {
        return;
    }
    armSignedInSurfaces();
}

void AccountsArea::refreshOnActivation()
{
    rereadUnreadSession();
    showHeldNoticeWhenSeen();
    if (syncHooks_.becameActive) {
        syncHooks_.becameActive(model_ && model_->isSignedIn());
    }
    reArmIfPartial();
}

void AccountsArea::invalidateAccountScope(const std::optional<std::string>& userID, std::function<void()> then)
{
    const auto settings = dependencies_.settings;
    const auto finish = [&then] {
        if (then) {
            then();
        }
    };
    if (!settings) {
        finish();
        return;
    }
    std::optional<std::string> owner;
    try {
        owner = settings->setting(ownerKey);
    } catch (...) {
        Support::Log::error("Corvelle account-scope path=owner-unread: {}", errorText());
    }
    // Whose library the local one is: kept for its owner (or when no user is known), adopted by
    // the first account on this computer, reset for another one.
    switch (OnboardingProfileClient::accountScopeChange(owner, userID)) {
    case OnboardingProfileClient::ScopeChange::keep:
        // Signed in again as the library's owner, or signed out: nothing is held for anyone.
        libraryHeld_ = false;
        heldNoticePending_ = false;
        finish();
        return;
    case OnboardingProfileClient::ScopeChange::adopt:
        // The first account on this computer takes the library it finds.
        try {
            settings->removeSetting(onboardingDoneKey);
            settings->setSetting(*userID, ownerKey);
        } catch (...) {
            Support::Log::error("Corvelle account-scope path=owner-not-saved: {}", errorText());
        }
        finish();
        return;
    case OnboardingProfileClient::ScopeChange::reset:
        break;
    }
    // The launch and the first phase ask for the same user: one reset (and one copy) serves both.
    if (scopeResets_ > 0 && resettingFor_ == userID) {
        if (then) {
            afterReset_.push_back(std::move(then));
        }
        return;
    }
    ++scopeResets_;
    resettingFor_ = userID;
    const auto copy = previousAccountCopy(dependencies_.dataFolder, *owner);
    flow_.runWeakly(
        weak_from_this(),
        [reset = dependencies_.resetLibrary, settings, copy, user = *userID](std::stop_token) {
            bool reset_ok = true;
            if (reset) {
                try {
                    reset(copy);
                    Support::Log::info("Corvelle account-scope path=copied folder=previous-accounts");
                } catch (const std::exception& error) {
                    reset_ok = false;
                    Support::Log::error(
                        "Corvelle account-scope path=copy-failed — the library is kept: {}", error.what());
                }
            }
            if (reset_ok) {
                try {
                    settings->removeSetting(onboardingDoneKey);
                    settings->setSetting(user, ownerKey);
                } catch (...) {
                    Support::Log::error("Corvelle account-scope path=owner-not-saved: {}", errorText());
                }
            }
            return reset_ok;
        },
        [then = std::move(then)](AccountsArea& self, bool reset_ok) {
            const bool wasHeld = std::exchange(self.libraryHeld_, !reset_ok);
            if (reset_ok) {
                self.heldNoticePending_ = false;
                Support::Log::info("Corvelle account-scope path=invalidated");
                if (self.syncHooks_.scopeReset) {
                    self.syncHooks_.scopeReset();
                }
            } else {
                // Kept as it is, the library is still the previous account's: it stays out of the
                // sync until a later sign-in or launch sets it aside.
                Support::Log::error("Corvelle account-scope path=held — no sync until the library is set aside");
                // Told once per sign-in: the launch's attempt and its first phase's are one.
                self.heldNoticePending_ = self.heldNoticePending_ || !wasHeld;
            }
            if (--self.scopeResets_ == 0) {
                self.resettingFor_.reset();
            }
            if (then) {
                then();
            }
            for (auto& waiting : std::exchange(self.afterReset_, {})) {
                waiting();
            }
            if (self.scopeResets_ == 0 && std::exchange(self.armAfterReset_, false) && self.model_
                && self.model_->isSignedIn()) {
                self.armSignedInSurfaces();
            }
            self.showHeldNoticeWhenSeen();
        });
}

void AccountsArea::showSessionExpiredNudge()
{
    const auto now = dependencies_.now();
    if (lastSessionNudge_
        && (now.secondsSince1970() - lastSessionNudge_->secondsSince1970()) < sessionNudgeIntervalSeconds) {
        return;
    }
    if (!dependencies_.ghostOnScreen || !dependencies_.ghostOnScreen()) {
        return;
    }
    lastSessionNudge_ = now;
    if (dependencies_.showSessionExpired) {
        dependencies_.showSessionExpired([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->showHub(HubSection::settingsAccount, false);
            }
        });
    }
}

void AccountsArea::showHeldNoticeWhenSeen()
{
    if (!heldNoticePending_ || !libraryHeld_ || !dependencies_.showNotice || !dependencies_.ghostOnScreen
        || !dependencies_.ghostOnScreen()) {
        return;
    }
    heldNoticePending_ = false;
    dependencies_.showNotice(libraryHeldNotice, "exclamationmark.icloud", nullptr);
}

void AccountsArea::signInWithGoogle()
{
    if (model_) {
        model_->signInWithGoogle();
    }
}

void AccountsArea::createAccountOnWebsite()
{
    if (dependencies_.openInBrowser) {
        dependencies_.openInBrowser(startPageURL(handoffStates_.issue()));
    }
}

void AccountsArea::signOut()
{
    if (model_) {
        model_->signOut();
    }
}

Support::Url AccountsArea::startPageURL(const std::string& state) const
{
    return Support::Url::parse("https://" + dependencies_.websiteHost + "/start")
        ->withQueryItems({ { "state", state } });
}

void AccountsArea::showHub(HubSection section, bool floating) const
{
    if (dependencies_.showHub) {
        dependencies_.showHub(section, floating);
    }
}

} // namespace CorvelleApp
