// The access token that every backend client asks for: `validSession` on a fresh session from 8
// threads beside decoding the stored blob alone (no keyring round trip and no request per call),
// and a burst of 100 callers on 8 threads as the session expires (exactly one refresh request per
// burst) beside two floors: one bare refresh request to the same local fake backend, and the same
// burst given the new token the cheapest way (one request on a caller's own thread, one atomic word
// to wake the rest). The bare request alone leaves out starting the eight threads and the hundred
// calls, which on a loaded machine cost more than the request itself: the burst's own floor is the
// one that does the same work.
#include <AccountKit/FakeBackend.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <optional>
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

// One refresh request as the fake answers it, sent from the calling thread on a kept-alive
// connection; the reply's tokens, or none when it was refused. Its own chain of tokens, so the
// session the other benchmarks use stays valid.
class BareRefresh {
public:
    explicit BareRefresh(const std::string& email)
        : refreshToken_(nlohmann::json::parse(backend().fake.issueSessionReply(email))["refresh_token"])
    {
    }

    // The new access token.
    std::optional<std::string> send()
    {
        auto& b = backend();
        Support::HttpRequest request;
        request.method = "POST";
        request.url
            = b.fake.authURL().appendingPathComponent("token").withQueryItems({ { "grant_type", "refresh_token" } });
        request.headers = { { "apikey", b.fake.publishableKey() },
            { "Authorization", "Bearer " + b.fake.publishableKey() }, { "Content-Type", "application/json" } };
        request.body = nlohmann::json { { "refresh_token", refreshToken_ } }.dump();
        const auto response = b.curl->perform(request, {});
        if (response.status != 200)
            return std::nullopt;
        const auto body = nlohmann::json::parse(response.body);
        refreshToken_ = body["refresh_token"];
        return body["access_token"].get<std::string>();
    }

private:
    std::string refreshToken_;
};

void FloorOneBareRefreshRequest(benchmark::State& state)
{
    BareRefresh refresh("floor@example.com");
    for (auto _ : state) {
        if (!refresh.send()) {
            state.SkipWithError("the bare refresh was refused");
            break;
        }
    }
}
BENCHMARK(FloorOneBareRefreshRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The floor of the burst: the same hundred callers on the same eight threads, started the same
// way, given the new token the cheapest way there is. The first caller sends the one refresh
// request itself, on its own thread and without a stop token; every other caller waits on one
// atomic word and then copies the token. What the burst costs beyond this is the client's own:
// the hop to the executor, the waiters' condition variable and stop callbacks, and reading the
// stored session in every call.
void FloorBurstOneRequestThenWakeTheCallers(benchmark::State& state)
{
    BareRefresh refresh("burst-floor@example.com");
    enum Phase : int { idle, asked, answered };
    std::atomic<int> phase { idle };
    std::string token;
    bool refused = false;
    int wrongTokens = 0;
    std::vector<std::string> tokens(Burst::callers);
    Burst burst([&](int caller) {
        int seen = phase.load(std::memory_order_acquire);
        if (seen == idle && phase.compare_exchange_strong(seen, asked, std::memory_order_acq_rel)) {
            const auto fresh = refresh.send();
            refused = !fresh;
            token = fresh.value_or("");
            phase.store(answered, std::memory_order_release);
            phase.notify_all();
        } else {
            while ((seen = phase.load(std::memory_order_acquire)) != answered)
                phase.wait(seen, std::memory_order_acquire);
        }
        tokens[caller] = token;
    });
    for (auto _ : state) {
        state.PauseTiming();
        phase = idle;
        state.ResumeTiming();
        burst.round();
        state.PauseTiming();
        if (refused)
            state.SkipWithError("the bare refresh was refused");
        for (const auto& held : tokens)
            wrongTokens += held == token ? 0 : 1;
        state.ResumeTiming();
    }
    state.counters["wrongTokens"] = wrongTokens;
}
BENCHMARK(FloorBurstOneRequestThenWakeTheCallers)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
