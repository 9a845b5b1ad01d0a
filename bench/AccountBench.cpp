// The access token that every backend client asks for: `validSession` on a fresh session from 8
// threads beside decoding the stored blob alone (no keyring round trip and no request per call),
// and a burst of 100 callers on 8 threads as the session expires beside one bare refresh request
// to the same local fake backend (exactly one refresh request per burst).
#include <AccountKit/FakeBackend.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <barrier>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MemorySecretStore.h"

namespace {

using AccountKit::AuthSession;

struct Backend {
    Backend()
    {
        fake.start();
        fake.addUser("ada@example.com", "pw-of-ada");
        // Made once the fake listens: its address names the port it bound.
        client = std::make_shared<AccountKit::SupabaseAuthClient>(
            fake.authURL(), fake.publishableKey(), store, clock, curl->transport(), executor);
    }
    TestPeers::FakeBackend fake;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(8);
    std::shared_ptr<Support::SystemClock> clock = std::make_shared<Support::SystemClock>();
    std::shared_ptr<Support::MemorySecretStore> keyring = std::make_shared<Support::MemorySecretStore>();
    std::shared_ptr<AccountKit::KeychainSessionStore> store = std::make_shared<AccountKit::KeychainSessionStore>(
        keyring, AccountKit::KeychainSessionStore::programService, "bench");
    std::shared_ptr<AccountKit::SupabaseAuthClient> client;
};

Backend& backend()
{
    static auto* shared = new Backend();
    return *shared;
}

// The session as the keyring holds it after a sign-in.
const std::string& freshBlob()
{
    static const std::string blob = [] {
        auto& b = backend();
        b.client->signIn("ada@example.com", "pw-of-ada");
        return b.store->read().value();
    }();
    return blob;
}

void ValidSessionOnAFreshSession(benchmark::State& state)
{
    auto& b = backend();
    if (state.thread_index() == 0)
        b.store->write(freshBlob());
    for (auto _ : state)
        benchmark::DoNotOptimize(b.client->validSession());
    if (state.thread_index() == 0)
        state.counters["refreshes"] = static_cast<double>(b.fake.countRefreshGrants());
}
BENCHMARK(ValidSessionOnAFreshSession)->Threads(8)->UseRealTime();

void FloorDecodeTheStoredBlob(benchmark::State& state)
{
    const auto blob = freshBlob();
    for (auto _ : state)
        benchmark::DoNotOptimize(AccountKit::decodeSession(blob));
}
BENCHMARK(FloorDecodeTheStoredBlob)->Threads(8)->UseRealTime();

// Eight threads that each run their share of the callers once per round.
class Burst {
public:
    explicit Burst(std::function<void(int caller)> call)
        : call_(std::move(call))
    {
        for (int t = 0; t < threads; ++t) {
            workers_.emplace_back([this, t] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (stopping_)
                        return;
                    for (int i = t; i < callers; i += threads)
                        call_(i);
                    done_.arrive_and_wait();
                }
            });
        }
    }
    ~Burst()
    {
        stopping_ = true;
        start_.arrive_and_wait();
        for (auto& worker : workers_)
            worker.join();
    }
    void round()
    {
        start_.arrive_and_wait();
        done_.arrive_and_wait();
    }

    static constexpr int threads = 8;
    static constexpr int callers = 100;

private:
    std::function<void(int)> call_;
    std::barrier<> start_ { threads + 1 };
    std::barrier<> done_ { threads + 1 };
    std::atomic<bool> stopping_ { false };
    std::vector<std::thread> workers_;
};

void BurstOfCallersAsTheSessionExpires(benchmark::State& state)
{
    auto& b = backend();
    // A session of its own: every run renews it afresh, and the blob of the other benchmark holds
    // a refresh token that an earlier run may have used.
    b.client->signIn("ada@example.com", "pw-of-ada");
    int wrongTokens = 0;
    std::vector<std::string> tokens(Burst::callers);
    Burst burst([&](int caller) { tokens[caller] = b.client->validSession().accessToken; });
    const auto before = b.fake.countRefreshGrants();
    for (auto _ : state) {
        state.PauseTiming();
        auto session = AccountKit::decodeSession(b.store->read().value()).value();
        session.expiresAt = b.clock->now().addingSeconds(30);
        b.store->write(AccountKit::encodeSession(session));
        const auto grants = b.fake.countRefreshGrants();
        state.ResumeTiming();
        burst.round();
        state.PauseTiming();
        if (b.fake.countRefreshGrants() != grants + 1)
            state.SkipWithError("not exactly one refresh request in a burst");
        const auto renewed = AccountKit::decodeSession(b.store->read().value()).value().accessToken;
        for (const auto& token : tokens)
            wrongTokens += token == renewed ? 0 : 1;
        state.ResumeTiming();
    }
    state.counters["refreshesPerBurst"] = benchmark::Counter(
        static_cast<double>(b.fake.countRefreshGrants() - before) / static_cast<double>(state.iterations()));
    state.counters["wrongTokens"] = wrongTokens;
}
BENCHMARK(BurstOfCallersAsTheSessionExpires)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same burst on a session that is not expiring: no refresh, so what it measures is the cost
// of starting the eight threads and of the hundred calls themselves, the part of the burst that
// is not the single-flight's.
void BurstOfCallersOnAFreshSession(benchmark::State& state)
{
    auto& b = backend();
    b.client->signIn("ada@example.com", "pw-of-ada");
    std::vector<std::string> tokens(Burst::callers);
    Burst burst([&](int caller) { tokens[caller] = b.client->validSession().accessToken; });
    const auto before = b.fake.countRefreshGrants();
    for (auto _ : state)
        burst.round();
    state.counters["refreshesPerBurst"] = benchmark::Counter(
        static_cast<double>(b.fake.countRefreshGrants() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BurstOfCallersOnAFreshSession)->UseRealTime()->Unit(benchmark::kMicrosecond);

void FloorOneBareRefreshRequest(benchmark::State& state)
{
    auto& b = backend();
    auto refreshToken = AccountKit::decodeSession(freshBlob()).value().refreshToken;
    // Its own chain of tokens: the session the other benchmarks use stays valid.
    refreshToken = nlohmann::json::parse(b.fake.issueSessionReply("floor@example.com"))["refresh_token"];
    for (auto _ : state) {
        Support::HttpRequest request;
        request.method = "POST";
        request.url
            = b.fake.authURL().appendingPathComponent("token").withQueryItems({ { "grant_type", "refresh_token" } });
        request.headers = { { "apikey", b.fake.publishableKey() },
            { "Authorization", "Bearer " + b.fake.publishableKey() }, { "Content-Type", "application/json" } };
        request.body = nlohmann::json { { "refresh_token", refreshToken } }.dump();
        const auto response = b.curl->perform(request, {});
        if (response.status != 200) {
            state.SkipWithError("the bare refresh was refused");
            break;
        }
        refreshToken = nlohmann::json::parse(response.body)["refresh_token"];
    }
}
BENCHMARK(FloorOneBareRefreshRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
