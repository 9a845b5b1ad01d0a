// The sign-in links the desktop hands over: the "voxlet://auth-callback" of a Google sign-in
// started here, and the "voxlet://signin" hand-off from the web site with its confirmation.

#include <future>

#include "AccountKit/SupabaseAuthClient.h"
#include "AccountKit/SupabaseAuthError.h"
#include "AppCore/PKCE.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

using AccountKit::AuthSession;
using CorvelleUI::AccountAuthOutcome;
using CorvelleUI::AccountModel;

namespace {

bool isNetworkError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AccountKit::SupabaseAuthError& authError) {
        return authError.kind() == AccountKit::SupabaseAuthError::Kind::network;
    } catch (...) {
        // Any other failure is not the network's.
    }
    return false;
}

// One answer handed between threads: whoever holds it last and has not answered answers
// `fallback`, so a waiter never waits on work that was dropped (a main queue that stopped at
// quit, an area that is gone).
template <class T> class Answer {
public:
    explicit Answer(T fallback)
        : fallback_(std::move(fallback))
    {
    }
    ~Answer()
    {
        if (!given_) {
            promise_.set_value(std::move(fallback_));
        }
    }
    void give(T value)
    {
        if (!given_) {
            given_ = true;
            promise_.set_value(std::move(value));
        }
    }
    std::future<T> future() { return promise_.get_future(); }

private:
    T fallback_;
    bool given_ = false;
    std::promise<T> promise_;
};

} // namespace

AccountsArea::~AccountsArea()
{
    // A Google sign-in still waiting for its callback ends now, not never.
    if (auto pending = std::move(pendingCallback_)) {
        pending->resume(CallbackEnd::cancelled, {});
    }
}

// Runs on the executor: the browser and the wait are the UI thread's, the exchange is here.
AccountAuthOutcome AccountsArea::googleSignInBlocking(const std::weak_ptr<AccountsArea>& weak,
    const std::shared_ptr<Support::MainQueue>& mainQueue, const std::shared_ptr<AccountKit::SupabaseAuthClient>& client)
{
    const std::string verifier = AppCore::PKCE::makeVerifier(64);
    const std::string challenge = AppCore::PKCE::challenge(verifier);
    struct Callback {
        CallbackEnd end = CallbackEnd::cancelled;
        std::string url;
    };
    auto answer = std::make_shared<Answer<Callback>>(Callback {});
    auto callback = answer->future();
    Support::onMainQueue(mainQueue,
        Support::weakly(weak, [answer, authorize = client->googleAuthorizeURL(challenge)](AccountsArea& self) {
            if (self.dependencies_.openInBrowser) {
                self.dependencies_.openInBrowser(authorize);
            }
            self.awaitOAuthCallback(oauthCallbackValiditySeconds, [answer](CallbackEnd end, const std::string& url) {
                answer->give(Callback { end, url });
            });
        }))();
    answer.reset();
    const Callback result = callback.get();
    if (result.end != CallbackEnd::delivered) {
        return AccountAuthOutcome::failed(AccountModel::googleSignInIncompleteMessage);
    }
    try {
        return AccountAuthOutcome::signedIn(client->completeOAuth(result.url, verifier).email);
    } catch (...) {
        return AccountAuthOutcome::failed(isNetworkError(std::current_exception())
                ? AccountKit::authErrorMessage(std::current_exception())
                : AccountModel::googleSignInIncompleteMessage);
    }
}

void AccountsArea::handleURLEvent(const DeepLinkRoute::Value& route)
{
    if (const auto* callback = std::get_if<DeepLinkRoute::AuthCallback>(&route)) {
        // Delivered at most once: the waiter is taken before it is resumed.
        if (auto pending = std::move(pendingCallback_)) {
            pending->expiry.reset();
            pending->resume(CallbackEnd::delivered, callback->url);
        }
    } else if (const auto* handoff = std::get_if<DeepLinkRoute::Handoff>(&route)) {
        redeemHandoff(handoff->token, handoff->state);
    }
}

bool AccountsArea::handleReopen()
{
    if (!launchComplete_) {
        return false;
    }
    if (model_ && model_->isSignedIn()) {
        showHub(HubSection::current, false);
    } else {
        showHub(HubSection::home, true);
    }
    return false;
}

void AccountsArea::awaitOAuthCallback(double validity, std::function<void(CallbackEnd, const std::string&)> resume)
{
    if (auto older = std::move(pendingCallback_)) {
        older->expiry.reset();
        older->resume(CallbackEnd::cancelled, {});
    }
    auto pending = std::make_unique<PendingCallback>();
    pending->id = nextWaitID_++;
    pending->resume = std::move(resume);
    pending->expiry = dependencies_.timers->schedule(validity, [weak = weak_from_this(), id = pending->id] {
        const auto self = weak.lock();
        if (!self || !self->pendingCallback_ || self->pendingCallback_->id != id) {
            return;
        }
        auto expired = std::move(self->pendingCallback_);
        expired->resume(CallbackEnd::timedOut, {});
    });
    pendingCallback_ = std::move(pending);
}

void AccountsArea::startGoogleSignIn(std::function<void(AccountAuthOutcome)> done)
{
    flow_.run([action = modelActions().googleSignIn](std::stop_token) { return action(); },
        [done = std::move(done)](AccountAuthOutcome outcome) { done(outcome); });
}

// A hand-off link signs this computer in without a question only when the page that issued it
// was opened by this program (it brings back a state held here) and nobody is signed in, or when
// it is for the user already signed in. Any other link asks first, so a web page cannot sign this
// computer into an account of its choosing (and have the local library pushed there).
void AccountsArea::redeemHandoff(const std::string& token, const std::optional<std::string>& state)
{
    const bool stateHeld = state && handoffStates_.redeem(*state);
    struct Redeemed {
        std::optional<AuthSession> session;
        std::exception_ptr error;
        AccountKit::SupabaseAuthClient::StoredSession stored;
    };
    flow_.runWeakly(
        weak_from_this(),
        [client = client_, token](std::stop_token) {
            Redeemed redeemed;
            try {
                redeemed.session = client->redeemHandoffSession(token);
            } catch (...) {
                redeemed.error = std::current_exception();
            }
            // Who is signed in now, read here: a keyring without a copy (locked at launch) is a
            // round trip the UI thread must not wait on.
            if (redeemed.session) {
                redeemed.stored = client->storedSession();
            }
            return redeemed;
        },
        [stateHeld](AccountsArea& self, Redeemed redeemed) {
            if (!redeemed.session) {
                Support::Log::info(
                    "voxlet deep-link path=handoff status={}", DeepLinkRoute::handoffStatusWord(redeemed.error));
                const bool signedIn = self.model_ && self.model_->isSignedIn();
                self.showHub(signedIn ? HubSection::current : HubSection::home, !signedIn);
                return;
            }
            const auto& current = redeemed.stored.session;
            if (current && current->userID == redeemed.session->userID) {
                self.takeHandoff(*redeemed.session, std::nullopt);
            } else if (stateHeld && !current && !redeemed.stored.unreadable) {
                // (A session that could not be read may be another user's: then the user is asked.)
                self.takeHandoff(*redeemed.session, std::nullopt);
            } else {
                self.askToConfirm(*redeemed.session, current);
            }
        });
}

void AccountsArea::askToConfirm(AuthSession pending, std::optional<AuthSession> previous)
{
    if (pendingHandoff_) {
        declinePending();
    }
    auto waiting = std::make_unique<PendingHandoff>();
    waiting->id = nextWaitID_++;
    waiting->session = std::move(pending);
    const auto id = waiting->id;
    waiting->expiry = dependencies_.timers->schedule(confirmationSeconds, [weak = weak_from_this(), id] {
        const auto self = weak.lock();
        if (self && self->pendingHandoff_ && self->pendingHandoff_->id == id) {
            self->declinePending();
        }
    });
    const std::string email = waiting->session.email;
    pendingHandoff_ = std::move(waiting);
    if (!dependencies_.confirmation) {
        declinePending();
        return;
    }
    dependencies_.confirmation->ask(email,
        previous && previous->userID != pendingHandoff_->session.userID ? std::optional(previous->email) : std::nullopt,
        [weak = weak_from_this(), id](bool signIn) {
            const auto self = weak.lock();
            if (!self || !self->pendingHandoff_ || self->pendingHandoff_->id != id) {
                return;
            }
            signIn ? self->answerConfirmation(true) : self->declinePending();
        });
}

void AccountsArea::answerConfirmation(bool signIn)
{
    if (!signIn) {
        declinePending();
        return;
    }
    auto confirmed = std::move(pendingHandoff_);
    // Whoever is signed in now (not when the link came) is the one who goes.
    takeHandoff(std::move(confirmed->session), client_->currentSession());
}

void AccountsArea::takeHandoff(AuthSession session, std::optional<AuthSession> previous)
{
    const bool switching = previous && previous->userID != session.userID;
    if (switching && model_) {
        // The previous user's signed-out road runs first, while that session is still stored.
        model_->markSignedOut();
    }
    const std::string email = session.email;
    flow_.runWeakly(
        weak_from_this(),
        [client = client_, session = std::move(session), previous = switching ? previous : std::nullopt,
            before = syncHooks_.beforeSignOut](std::stop_token) {
            if (previous) {
                if (before) {
                    before();
                }
                client->logout(*previous);
            }
            client->storeSession(session);
        },
        [email](AccountsArea& self) {
            if (!self.model_) {
                return;
            }
            self.model_->markSignedIn(email);
            self.showHub(HubSection::home, false);
        });
}

void AccountsArea::declinePending()
{
    auto declined = std::move(pendingHandoff_);
    if (!declined) {
        return;
    }
    if (dependencies_.confirmation) {
        dependencies_.confirmation->dismiss();
    }
    dependencies_.executor->spawn(
        [client = client_, session = std::move(declined->session)](std::stop_token) { client->logout(session); });
    Support::Log::info("voxlet deep-link path=handoff status=declined");
}

void AccountsArea::quit()
{
    declinePending();
    if (auto pending = std::move(pendingCallback_)) {
        pending->expiry.reset();
        pending->resume(CallbackEnd::cancelled, {});
    }
}

} // namespace CorvelleApp
