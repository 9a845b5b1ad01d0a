#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AccountKit/AccessTokenProviders.h"
#include "AccountKit/AuthTestFixture.h"
#include "AccountKit/KeychainSessionStore.h"
#include "Support/MemorySecretStore.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace SessionRefreshTests {

using AccountKit::AuthSession;
using AccountKit::SupabaseAuthError;
using AccountKitTests::AuthFixture;
using Kind = SupabaseAuthError::Kind;

namespace {

template <class F> std::optional<SupabaseAuthError> failureOf(F&& operation)
{
    try {
        operation();
    } catch (const SupabaseAuthError& error) {
        return error;
    }
    return std::nullopt;
}

// A session store that calls a hook once, after the first read it answers.
class HookedStore final : public AccountKit::SessionSecretStore {
public:
    explicit HookedStore(std::shared_ptr<AccountKit::SessionSecretStore> inner)
        : inner_(std::move(inner))
    {
    }
    std::function<void()> afterFirstRead;
    // Called once, as the first compare-and-write begins.
    std::function<void()> beforeReplace;

    std::optional<Blob> read() override { return readReporting().blob; }
    Reading readReporting() override
    {
        auto reading = inner_->readReporting();
        if (auto hook = std::exchange(afterFirstRead, nullptr))
            hook();
        return reading;
    }
    void write(const Blob& blob) override { inner_->write(blob); }
    void remove() override { inner_->remove(); }
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override
    {
        if (auto hook = std::exchange(beforeReplace, nullptr))
            hook();
        return inner_->replaceIf(condition, replacement);
    }

private:
    std::shared_ptr<AccountKit::SessionSecretStore> inner_;
};

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct SignedIn : AuthFixture {
    SignedIn()
    {
        backend.addUser("ada@example.com", "pw-of-ada");
        original = client->signIn("ada@example.com", "pw-of-ada");
    }
    AuthSession original;
};

} // namespace

TEST(SessionRefresh, RenewsOnlyWithinTheLastMinute)
{
    SignedIn f;
    f.storeExpiringIn(61);
    const auto untouched = f.stored().value();
    EXPECT_EQ(f.client->validSession(), untouched);
    EXPECT_EQ(f.backend.countRefreshGrants(), 0u);

    f.storeExpiringIn(60);
    const auto renewed = f.client->validSession();
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
    EXPECT_NE(renewed.refreshToken, f.original.refreshToken);
    EXPECT_EQ(renewed.email, "ada@example.com");
    EXPECT_EQ(f.stored(), renewed);

    EXPECT_EQ(f.client->forceRefresh().userID, f.original.userID) << "a forced renewal of a fresh session";
    EXPECT_EQ(f.backend.countRefreshGrants(), 2u);

    f.store->remove();
    EXPECT_EQ(failureOf([&] { f.client->validSession(); }), SupabaseAuthError(Kind::notSignedIn));
    EXPECT_EQ(failureOf([&] { f.client->forceRefresh(); }), SupabaseAuthError(Kind::notSignedIn));
    EXPECT_EQ(f.backend.countRefreshGrants(), 2u);
}

TEST(SessionRefresh, TenCallersNearExpiryShareOneRefresh)
{
    SignedIn f;
    f.storeExpiringIn(30);
    f.backend.holdRefreshes(true);
    std::vector<std::future<AuthSession>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(std::async(std::launch::async, [&] { return f.client->validSession(); }));
    ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
    ASSERT_TRUE(eventually([&] { return f.client->refreshWaiters() == 10; }));
    f.backend.releaseHeldRefreshes();
    std::vector<AuthSession> results;
    for (auto& caller : callers)
        results.push_back(caller.get());
    for (const auto& result : results)
        EXPECT_EQ(result, results.front());
    EXPECT_NE(results.front().refreshToken, f.original.refreshToken);
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
    EXPECT_EQ(f.stored(), results.front());
}

TEST(SessionRefresh, FindsTheSessionAnotherCallerRenewedWithoutARequest)
{
    SignedIn f;
    f.storeExpiringIn(30);
    auto hooked = std::make_shared<HookedStore>(f.store);
    auto late = f.makeClient(hooked, std::chrono::seconds(30));
    // After the late caller read the expiring session, another caller renews it.
    AuthSession renewedMeanwhile;
    hooked->afterFirstRead = [&] { renewedMeanwhile = f.client->validSession(); };
    const auto result = late->validSession();
    EXPECT_EQ(result, renewedMeanwhile);
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
}

TEST(SessionRefresh, AForcedRefreshJoinsTheOneRunning)
{
    SignedIn f;
    f.storeExpiringIn(10);
    f.backend.holdRefreshes(true);
    auto first = std::async(std::launch::async, [&] { return f.client->validSession(); });
    ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
    auto forced = std::async(std::launch::async, [&] { return f.client->forceRefresh(); });
    ASSERT_TRUE(eventually([&] { return f.client->refreshWaiters() == 2; }));
    f.backend.releaseHeldRefreshes();
    EXPECT_EQ(forced.get(), first.get());
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
}

TEST(SessionRefresh, ARefusedRefreshSignsEveryWaiterOut)
{
    SignedIn f;
    auto forged = f.stored().value();
    forged.refreshToken = "a refresh token the backend never issued";
    forged.expiresAt = f.clock->now().addingSeconds(20);
    f.store->write(AccountKit::encodeSession(forged));
    f.backend.delayReplies(std::chrono::milliseconds(200));
    std::vector<std::future<std::optional<SupabaseAuthError>>> callers;
    for (int i = 0; i < 5; ++i)
        callers.push_back(std::async(std::launch::async, [&] { return failureOf([&] { f.client->validSession(); }); }));
    for (auto& caller : callers)
        EXPECT_EQ(caller.get(), SupabaseAuthError(Kind::sessionExpired));
    EXPECT_EQ(f.client->currentSession(), std::nullopt);
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
}

TEST(SessionRefresh, ARotatedTokenPresentedAgainSignsOut)
{
    SignedIn f;
    const auto before = f.stored().value();
    f.client->forceRefresh();
    // Another device (or a copy) presents the old refresh token.
    f.store->write(AccountKit::encodeSession(before));
    EXPECT_EQ(failureOf([&] { f.client->forceRefresh(); }), SupabaseAuthError(Kind::sessionExpired));
    EXPECT_EQ(f.client->currentSession(), std::nullopt);
}

TEST(SessionRefresh, KeepsTheSessionWhenTheRefreshFailsForOtherReasons)
{
    SignedIn f;
    f.storeExpiringIn(5);
    const auto kept = f.stored().value();
    const struct {
        const char* label;
        std::function<void()> fault;
        SupabaseAuthError expected;
    } cases[] = {
        { "rate limit", [&] { f.backend.failNext(1, 429); }, SupabaseAuthError(Kind::rateLimited) },
        { "server", [&] { f.backend.failNext(1, 500, R"({"msg":"boom"})"); }, SupabaseAuthError::server("boom") },
        { "2xx without tokens", [&] { f.backend.failNext(1, 200, R"({"user":{}})"); },
            SupabaseAuthError::server("token response missing access_token") },
        { "cut", [&] { f.backend.cutNextReply(); }, SupabaseAuthError(Kind::network) },
        { "no network", [&] { f.backend.stop(); }, SupabaseAuthError(Kind::network) },
    };
    for (const auto& c : cases) {
        c.fault();
        EXPECT_EQ(failureOf([&] { f.client->validSession(); }), c.expected) << c.label;
        EXPECT_EQ(f.stored(), kept) << c.label;
    }
}

TEST(SessionRefresh, AStoppedWaiterLeavesTheRefreshToFinishAndStore)
{
    SignedIn f;
    f.storeExpiringIn(10);
    f.backend.holdRefreshes(true);
    std::stop_source stop;
    auto waiter
        = std::async(std::launch::async, [&] { return failureOf([&] { f.client->validSession(stop.get_token()); }); });
    ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
    stop.request_stop();
    EXPECT_EQ(waiter.get(), SupabaseAuthError(Kind::network));
    EXPECT_EQ(f.stored()->refreshToken, f.original.refreshToken);
    f.backend.releaseHeldRefreshes();
    ASSERT_TRUE(eventually([&] { return f.stored()->refreshToken != f.original.refreshToken; }));
    EXPECT_EQ(f.client->validSession(), f.stored()) << "the stored session is fresh: no second refresh";
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
}

TEST(SessionRefresh, NeverWritesTheOldUsersSessionOverASignOutOrAnotherSignIn)
{
    for (const bool otherUserSignsIn : { false, true }) {
        SignedIn f;
        f.backend.addUser("bob@example.com", "pw-of-bob");
        f.storeExpiringIn(10);
        f.backend.holdRefreshes(true);
        auto refreshing = std::async(std::launch::async, [&] {
            try {
                return std::optional(f.client->validSession());
            } catch (const SupabaseAuthError& error) {
                EXPECT_EQ(error, SupabaseAuthError(Kind::notSignedIn));
                return std::optional<AuthSession>();
            }
        });
        ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
        std::optional<AuthSession> bob;
        f.client->clearSession();
        if (otherUserSignsIn)
            bob = f.client->signIn("bob@example.com", "pw-of-bob");
        f.backend.releaseHeldRefreshes();
        EXPECT_EQ(refreshing.get(), bob);
        EXPECT_EQ(f.client->currentSession(), bob);
    }
}

TEST(SessionRefresh, ARefusalAfterAnotherSignInDeletesNothing)
{
    SignedIn f;
    f.backend.addUser("bob@example.com", "pw-of-bob");
    f.storeExpiringIn(10);
    auto hooked = std::make_shared<HookedStore>(f.store);
    auto client = f.makeClient(hooked, std::chrono::seconds(30));
    // The refusal arrives after bob signed in on the same store: he signs in just as the refused
    // refresh goes to delete the session it presented.
    f.backend.failNext(1, 400, R"({"error_code":"refresh_token_not_found"})");
    std::optional<AccountKit::AuthSession> bob;
    hooked->beforeReplace = [&] { bob = f.client->signIn("bob@example.com", "pw-of-bob"); };
    const auto answered = client->forceRefresh();
    ASSERT_TRUE(bob);
    EXPECT_EQ(answered, *bob);
    EXPECT_EQ(f.client->currentSession(), *bob);
}

TEST(AccessTokenProviders, YieldATokenOrNoneAndTellTheProgramWhenSignedOut)
{
    SignedIn f;
    int signedOutCalls = 0;
    const auto plain = AccountKit::accessTokenProvider(f.client);
    const auto refreshing = AccountKit::refreshingAccessTokenProvider(f.client, [&] { ++signedOutCalls; });
    EXPECT_EQ(plain(), f.original.accessToken);
    EXPECT_EQ(refreshing(), f.original.accessToken);

    // validSession fails for lack of network once, the forced refresh then succeeds.
    f.storeExpiringIn(5);
    f.backend.failNext(1, 503);
    const auto renewed = refreshing();
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, f.original.accessToken);
    EXPECT_EQ(f.backend.subjectOf(*renewed), f.original.userID);

    f.backend.failNext(2, 503);
    f.storeExpiringIn(5);
    EXPECT_EQ(plain(), std::nullopt);
    EXPECT_EQ(signedOutCalls, 0);

    f.store->remove();
    EXPECT_EQ(plain(), std::nullopt);
    EXPECT_EQ(refreshing(), std::nullopt);
    EXPECT_EQ(signedOutCalls, 1);
}

// A launch while the keyring is locked: the session is there but cannot be read. The callers
// are not told they are signed out (no session-expired notice), no request goes out and nothing
// is written; once the keyring answers, the same client finds the session and renews it.
TEST(SessionRefresh, ALockedKeyringIsNotASignedOutUserAndTheSessionIsFoundOnceItAnswers)
{
    SignedIn f;
    f.storeExpiringIn(30);
    const auto blob = f.store->read().value();
    auto keyring = std::make_shared<Support::MemorySecretStore>();
    keyring->write(AccountKit::KeychainSessionStore::programService, "ada", blob);
    keyring->setFailing(true);
    auto store = std::make_shared<AccountKit::KeychainSessionStore>(
        keyring, AccountKit::KeychainSessionStore::programService, "ada");
    const auto client = f.makeClient(store, std::chrono::seconds(5));
    int signedOutCalls = 0;
    const auto refreshing = AccountKit::refreshingAccessTokenProvider(client, [&] { ++signedOutCalls; });

    const auto atLaunch = client->storedSession();
    EXPECT_TRUE(atLaunch.unreadable);
    EXPECT_EQ(atLaunch.session, std::nullopt);
    EXPECT_EQ(failureOf([&] { client->validSession(); }), SupabaseAuthError(Kind::network));
    EXPECT_EQ(failureOf([&] { client->forceRefresh(); }), SupabaseAuthError(Kind::network));
    EXPECT_EQ(refreshing(), std::nullopt);
    EXPECT_EQ(AccountKit::accessTokenProvider(client)(), std::nullopt);
    EXPECT_EQ(signedOutCalls, 0);
    EXPECT_EQ(f.backend.countRefreshGrants(), 0u);

    keyring->setFailing(false);
    EXPECT_EQ(keyring->read(AccountKit::KeychainSessionStore::programService, "ada"), blob) << "written over";
    const auto found = client->storedSession();
    EXPECT_FALSE(found.unreadable);
    EXPECT_EQ(found.session, AccountKit::decodeSession(blob));
    const auto renewed = refreshing();
    ASSERT_TRUE(renewed);
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
    EXPECT_EQ(client->currentSession().value().accessToken, *renewed);
    EXPECT_EQ(signedOutCalls, 0);
}

// The keyring stops answering while a refresh is out: the renewed session cannot be compared
// with what is stored, so it is not written, and the callers hear of a failure, not a sign-out.
TEST(SessionRefresh, ARefreshThatCannotReadTheStoreWritesNothing)
{
    SignedIn f;
    auto keyring = std::make_shared<Support::MemorySecretStore>();
    auto store = std::make_shared<AccountKit::KeychainSessionStore>(
        keyring, AccountKit::KeychainSessionStore::programService, "ada");
    auto hooked = std::make_shared<HookedStore>(store);
    const auto client = f.makeClient(hooked, std::chrono::seconds(5));
    auto session = f.original;
    session.expiresAt = f.clock->now().addingSeconds(30);
    const auto blob = AccountKit::encodeSession(session);
    store->write(blob);
    // The store's copy is dropped (a failed call) and the keyring then stays locked.
    hooked->beforeReplace = [&] {
        keyring->setFailing(true);
        store->write("dropping the copy");
    };
    EXPECT_EQ(failureOf([&] { client->validSession(); }), SupabaseAuthError(Kind::network));
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
    keyring->setFailing(false);
    EXPECT_EQ(keyring->read(AccountKit::KeychainSessionStore::programService, "ada"), blob);
}

// Callers of two kinds: plain threads, and background work of the program's kind (spawned on an
// executor, with no stop token of their own), whose first caller sends the request itself.
TEST(SessionRefresh, CallersOfEitherKindShareOneRequestAndItsResultWhetherRenewedOrRefused)
{
    for (const bool asSpawnedWork : { false, true }) {
        for (const bool refused : { false, true }) {
            SCOPED_TRACE(std::string(asSpawnedWork ? "spawned work" : "threads") + (refused ? ", refused" : ""));
            SignedIn f;
            std::mutex seenLock;
            std::set<std::thread::id> callerThreads;
            std::vector<std::thread::id> requestThreads;
            auto transport = f.curl->transport();
            // The request waits at this gate until every caller waits on it.
            std::promise<void> gate;
            auto opened = gate.get_future().share();
            auto client = std::make_shared<AccountKit::SupabaseAuthClient>(
                f.backend.authURL(), f.backend.publishableKey(), f.store, f.clock,
                [&, transport](const Support::HttpRequest& request, std::stop_token stop) {
                    {
                        std::lock_guard guard(seenLock);
                        requestThreads.push_back(std::this_thread::get_id());
                    }
                    opened.wait();
                    return transport(request, stop);
                },
                f.executor);
            if (refused) {
                auto forged = f.stored().value();
                forged.refreshToken = "a refresh token the backend never issued";
                f.store->write(AccountKit::encodeSession(forged));
            }
            f.storeExpiringIn(30);
            constexpr int count = 10;
            std::vector<std::promise<AuthSession>> answers(count);
            auto call = [&](int i) {
                {
                    std::lock_guard guard(seenLock);
                    callerThreads.insert(std::this_thread::get_id());
                }
                try {
                    answers[i].set_value(client->validSession());
                } catch (...) {
                    answers[i].set_exception(std::current_exception());
                }
            };
            auto callersPool = std::make_shared<Support::ThreadPoolExecutor>(count);
            std::vector<std::thread> threads;
            for (int i = 0; i < count; ++i) {
                if (asSpawnedWork)
                    callersPool->spawn([&call, i](std::stop_token) { call(i); });
                else
                    threads.emplace_back(call, i);
            }
            ASSERT_TRUE(eventually([&] { return client->refreshWaiters() == count; }));
            gate.set_value();
            std::vector<AuthSession> results;
            for (auto& answer : answers) {
                auto future = answer.get_future();
                if (refused)
                    EXPECT_EQ(failureOf([&] { future.get(); }), SupabaseAuthError(Kind::sessionExpired));
                else
                    results.push_back(future.get());
            }
            for (auto& thread : threads)
                thread.join();
            EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
            ASSERT_EQ(requestThreads.size(), 1u);
            EXPECT_EQ(callerThreads.count(requestThreads.front()), asSpawnedWork ? 1u : 0u)
                << "spawned work sends the request on its own thread, any other caller on the executor";
            if (refused) {
                EXPECT_EQ(f.client->currentSession(), std::nullopt);
                continue;
            }
            EXPECT_NE(results.front().refreshToken, f.original.refreshToken);
            for (const auto& result : results)
                EXPECT_EQ(result, results.front());
            EXPECT_EQ(f.stored(), results.front());
        }
    }
}

TEST(SessionRefresh, QuittingWhileSpawnedWorkSendsTheRefreshEndsItsRequestAndEveryWait)
{
    SignedIn f; // the request's time-out is 30 s
    f.storeExpiringIn(30);
    const auto before = f.stored();
    f.backend.holdRefreshes(true);
    auto workers = std::make_unique<Support::ThreadPoolExecutor>(2);
    std::promise<std::optional<SupabaseAuthError>> starter;
    std::promise<std::optional<SupabaseAuthError>> joiner;
    workers->spawn([&](std::stop_token) { starter.set_value(failureOf([&] { f.client->validSession(); })); });
    ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
    // A joiner on its work's own token, as the sync's workers pass it.
    workers->spawn([&](std::stop_token stop) { joiner.set_value(failureOf([&] { f.client->validSession(stop); })); });
    ASSERT_TRUE(eventually([&] { return f.client->refreshWaiters() == 2; }));
    auto quit = std::async(std::launch::async, [&] { workers.reset(); });
    EXPECT_EQ(quit.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "quitting waited for the refresh request";
    f.backend.releaseHeldRefreshes();
    quit.get();
    EXPECT_EQ(starter.get_future().get(), SupabaseAuthError(Kind::network));
    EXPECT_EQ(joiner.get_future().get(), SupabaseAuthError(Kind::network));
    EXPECT_EQ(f.stored(), before) << "a stopped request stores nothing";
}

TEST(SessionRefresh, ACallReadsTheSessionTheStoreHoldsNowHoweverItChanged)
{
    SignedIn f;
    auto other = f.original;
    other.email = "ada.lovelace@example.com";
    auto renewedElsewhere = f.original;
    renewedElsewhere.accessToken += "-renewed-by-another-copy";
    EXPECT_EQ(f.client->validSession(), f.original);
    const struct {
        const char* label;
        std::optional<AuthSession> stored;
    } steps[] = {
        { "another address", other },
        { "the first again", f.original },
        { "another access token", renewedElsewhere },
        { "removed", std::nullopt },
        { "stored again", f.original },
    };
    for (const auto& step : steps) {
        if (step.stored)
            f.store->write(AccountKit::encodeSession(*step.stored));
        else
            f.store->remove();
        EXPECT_EQ(f.client->currentSession(), step.stored) << step.label;
        if (step.stored)
            EXPECT_EQ(f.client->validSession(), *step.stored) << step.label;
        else
            EXPECT_EQ(failureOf([&] { f.client->validSession(); }), SupabaseAuthError(Kind::notSignedIn)) << step.label;
    }
    EXPECT_EQ(f.backend.countRefreshGrants(), 0u);
}

TEST(SessionRefresh, StoppingTheWorkOfTheCallerThatSendsTheRefreshLeavesTheRequestToFinishAndStore)
{
    SignedIn f;
    f.storeExpiringIn(30);
    f.backend.holdRefreshes(true);
    Support::ThreadPoolExecutor workers(1);
    std::promise<AuthSession> answer;
    auto work = workers.spawn([&](std::stop_token) { answer.set_value(f.client->validSession()); });
    ASSERT_TRUE(f.backend.waitForHeldRefreshes(1));
    work.requestStop();
    f.backend.releaseHeldRefreshes();
    const auto renewed = answer.get_future().get();
    EXPECT_NE(renewed.refreshToken, f.original.refreshToken);
    EXPECT_EQ(f.stored(), renewed);
    EXPECT_EQ(f.backend.countRefreshGrants(), 1u);
}

} // namespace SessionRefreshTests
