// The access token that every backend client asks for: `validSession` on a fresh session from 8
// threads beside the same cached read done bare (the blob copied from an in-memory keyring item
// under a lock, compared with the one decoded before, the decoded session checked against the
// clock and copied out), and a burst of 100 callers on 8 threads as the session expires (exactly
// one refresh request per burst) beside two floors: one bare refresh request to the same local
// fake backend, and the same burst given the new token the cheapest way (one request on a
// caller's own thread, the rest awake watching one atomic word). Both floors send the client's
// refresh request written out with libcurl alone, on one easy handle that keeps its connection,
// and read the reply with nlohmann::json; that it is the client's request (method, target, header
// fields, the body's keys) is checked once before anything runs. A burst's time runs from the
// moment its eight threads are all running to the moment the last caller holds its token. Five
// repetitions of each, interleaved at random so that all meet the same load; the medians and
// their ratios are printed at the end.
#include <AccountKit/FakeBackend.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "BareCurl.h"
#include "FailingRuns.h"
#include "MedianCollector.h"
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

// The floor of a call on a fresh session: the cached read done bare. The blob is copied out of
// a keyring item held in memory under a lock (the least a call must do to answer from the
// truth), compared with the blob decoded last time, and the session decoded then (with
// nlohmann::json, into a plain struct of the same fields) is checked against the system clock
// and handed back as a copy.
class BareCachedSession {
public:
    struct Session {
        std::string accessToken;
        std::string refreshToken;
        double expiresAtSince2001 = 0;
        std::string userID;
        std::string email;
    };

    explicit BareCachedSession(const std::string& blob)
        : item_(blob)
        , decodedBlob_(blob)
        , session_(decode(blob))
        , expiresAt_(std::chrono::system_clock::from_time_t(secondsFrom1970To2001)
              + std::chrono::microseconds(static_cast<std::int64_t>(session_.expiresAtSince2001 * 1e6)))
    {
    }

    std::optional<Session> read()
    {
        std::string blob;
        {
            std::lock_guard guard(lock_);
            blob = item_;
        }
        if (blob != decodedBlob_ || std::chrono::system_clock::now() + std::chrono::seconds(60) >= expiresAt_)
            return std::nullopt;
        return session_;
    }

private:
    static constexpr std::time_t secondsFrom1970To2001 = 978'307'200;

    static Session decode(const std::string& blob)
    {
        const auto json = nlohmann::json::parse(blob);
        return Session { .accessToken = json.at("accessToken").get<std::string>(),
            .refreshToken = json.at("refreshToken").get<std::string>(),
            .expiresAtSince2001 = json.at("expiresAt").get<double>(),
            .userID = json.at("userID").get<std::string>(),
            .email = json.at("email").get<std::string>() };
    }

    std::mutex lock_;
    std::string item_;
    const std::string decodedBlob_;
    const Session session_;
    const std::chrono::system_clock::time_point expiresAt_;
};

void FloorCachedReadDoneBare(benchmark::State& state)
{
    static BareCachedSession bare(freshBlob());
    for (auto _ : state) {
        auto session = bare.read();
        if (!session) {
            state.SkipWithError("the bare cached session expired");
            break;
        }
        benchmark::DoNotOptimize(session);
    }
}
BENCHMARK(FloorCachedReadDoneBare)->Threads(8)->UseRealTime();

// Eight threads that each run their share of the callers once per round. They are spawned work
// of a pool of their own, as the program's callers of `validSession` are background work of its
// executor. Between rounds they sleep; a round first wakes them and waits until all eight are
// running, and only then lets them go and starts its clock, so that no round counts the time the
// scheduler takes to wake a thread from sleep (on a busy machine several hundred microseconds,
// more than the refresh itself). A round's time runs from that go to the moment the last caller
// holds its token.
class Burst {
public:
    explicit Burst(std::function<void(int caller)> call)
        : call_(std::move(call))
    {
        for (int t = 0; t < threads; ++t) {
            workers_.push_back(pool_.spawn([this, t](std::stop_token) {
                for (std::uint64_t round = 1;; ++round) {
                    start_.arrive_and_wait();
                    if (stopping_)
                        return;
                    ready_.fetch_add(1, std::memory_order_acq_rel);
                    while (go_.load(std::memory_order_acquire) != round)
                        pause();
                    for (int i = t; i < callers; i += threads)
                        call_(i);
                    ends_[t] = Clock::now();
                    done_.arrive_and_wait();
                }
            }));
        }
    }
    ~Burst()
    {
        stopping_ = true;
        start_.arrive_and_wait();
        for (auto& worker : workers_)
            worker.wait();
    }
    // One round; its time in seconds from the go to the last caller's end.
    double round()
    {
        ready_.store(0, std::memory_order_relaxed);
        start_.arrive_and_wait();
        while (ready_.load(std::memory_order_acquire) != threads)
            pause();
        const auto go = Clock::now();
        go_.store(++round_, std::memory_order_release);
        done_.arrive_and_wait();
        const auto last = *std::max_element(ends_.begin(), ends_.end());
        return std::chrono::duration<double>(last - go).count();
    }

    static constexpr int threads = 8;
    static constexpr int callers = 100;

private:
    using Clock = std::chrono::steady_clock;
    // A running thread that looks again and again, giving its processor to any other thread
    // that is ready in between.
    static void pause() { std::this_thread::yield(); }

    std::function<void(int)> call_;
    std::barrier<> start_ { threads + 1 };
    std::barrier<> done_ { threads + 1 };
    std::atomic<bool> stopping_ { false };
    std::atomic<int> ready_ { 0 };
    std::atomic<std::uint64_t> go_ { 0 };
    std::uint64_t round_ = 0;
    std::array<Clock::time_point, threads> ends_ {};
    Support::ThreadPoolExecutor pool_ { threads };
    std::vector<Support::TaskHandle> workers_;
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
        auto session = AccountKit::decodeSession(b.store->read().value()).value();
        session.expiresAt = b.clock->now().addingSeconds(30);
        b.store->write(AccountKit::encodeSession(session));
        const auto grants = b.fake.countRefreshGrants();
        state.SetIterationTime(burst.round());
        if (b.fake.countRefreshGrants() != grants + 1)
            state.SkipWithError("not exactly one refresh request in a burst");
        const auto renewed = AccountKit::decodeSession(b.store->read().value()).value().accessToken;
        for (const auto& token : tokens)
            wrongTokens += token == renewed ? 0 : 1;
    }
    state.counters["refreshesPerBurst"] = benchmark::Counter(
        static_cast<double>(b.fake.countRefreshGrants() - before) / static_cast<double>(state.iterations()));
    state.counters["wrongTokens"] = wrongTokens;
}
BENCHMARK(BurstOfCallersAsTheSessionExpires)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
        state.SetIterationTime(burst.round());
    state.counters["refreshesPerBurst"] = benchmark::Counter(
        static_cast<double>(b.fake.countRefreshGrants() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BurstOfCallersOnAFreshSession)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One refresh request as the fake answers it, written bare: the client's request (its address,
// header fields and body) sent from the calling thread on one libcurl handle that keeps its
// connection, the reply parsed with nlohmann::json; the reply's tokens, or none when it was
// refused. Its own chain of tokens, so the session the other benchmarks use stays valid.
class BareRefresh {
public:
    explicit BareRefresh(const std::string& email)
        : address_(backend().fake.authURL().string() + "/token?grant_type=refresh_token")
        , curl_({ "apikey: " + backend().fake.publishableKey(),
              "Authorization: Bearer " + backend().fake.publishableKey(), "Content-Type: application/json" })
        , refreshToken_(nlohmann::json::parse(backend().fake.issueSessionReply(email))["refresh_token"])
    {
    }

    // The new access token.
    std::optional<std::string> send()
    {
        const auto body = nlohmann::json { { "refresh_token", refreshToken_ } }.dump();
        if (curl_.post(address_, body) != 200)
            return std::nullopt;
        const auto reply = nlohmann::json::parse(curl_.body());
        refreshToken_ = reply["refresh_token"];
        return reply["access_token"].get<std::string>();
    }

private:
    const std::string address_;
    Bench::BareCurl curl_;
    std::string refreshToken_;
};

// The bare refresh sends what the client sends when a session runs out: the same method, target
// and header fields, and a body of the same keys (the token aside). Checked once, before anything
// is timed; a difference ends the program.
void checkTheBareRefreshSendsTheClientsRequest()
{
    auto& b = backend();
    b.client->signIn("ada@example.com", "pw-of-ada");
    auto session = AccountKit::decodeSession(b.store->read().value()).value();
    session.expiresAt = b.clock->now().addingSeconds(30);
    b.store->write(AccountKit::encodeSession(session));
    const auto grants = b.fake.countRefreshGrants();
    b.client->validSession();
    BareRefresh bare("check-floor@example.com");
    if (!bare.send() || b.fake.countRefreshGrants() != grants + 2)
        throw std::logic_error("the client and the bare floor did not each send one refresh");
    std::vector<TestPeers::LocalHttpServer::Request> refreshes;
    for (auto& request : b.fake.requests())
        if (request.target.find("grant_type=refresh_token") != std::string::npos)
            refreshes.push_back(std::move(request));
    const auto fields = [](const TestPeers::LocalHttpServer::Request& request) {
        std::vector<std::pair<std::string, std::string>> kept;
        for (const auto& [name, value] : request.headers)
            if (name != "Content-Length")
                kept.emplace_back(name, value);
        return kept;
    };
    const auto keys = [](const std::string& body) {
        const auto object = nlohmann::json::parse(body);
        std::vector<std::string> names;
        for (const auto& [name, value] : object.items())
            names.push_back(name);
        return names;
    };
    const auto& ours = refreshes.at(refreshes.size() - 2);
    const auto& floor = refreshes.back();
    if (ours.method != floor.method || ours.target != floor.target || fields(ours) != fields(floor)
        || keys(ours.body) != keys(floor.body))
        throw std::logic_error("the bare refresh does not send the client's request");
}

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
// request itself, on its own thread and without a stop token; every other caller stays awake
// watching one atomic word (never sleeping, so never waiting to be woken) and then copies the
// token. What the burst costs beyond this is the client's own: the single-flight's lock, the
// waiters' stop callbacks and their sleep when the refresh outlasts their bounded watch, and
// reading the stored blob (and comparing it with the one last decoded) in every call.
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
            // Awake and looking until the answer is there, as the cheapest wake there is.
            while (phase.load(std::memory_order_acquire) != answered)
                std::this_thread::yield();
        }
        tokens[caller] = token;
    });
    for (auto _ : state) {
        phase = idle;
        state.SetIterationTime(burst.round());
        if (refused)
            state.SkipWithError("the bare refresh was refused");
        for (const auto& held : tokens)
            wrongTokens += held == token ? 0 : 1;
    }
    state.counters["wrongTokens"] = wrongTokens;
}
BENCHMARK(FloorBurstOneRequestThenWakeTheCallers)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, { repetitions.data(), interleave.data() });
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    checkTheBareRefreshSendsTheClientsRequest();
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto median = [&](const char* name) {
        const auto found = reporter.medians.find(name);
        return found == reporter.medians.end() ? 0.0 : found->second;
    };
    const auto ratio = [&](const char* what, const char* ours, const char* floor, const char* unit) {
        const double result = median(ours);
        const double bottom = median(floor);
        if (result > 0 && bottom > 0)
            std::printf(
                "median: %s %.1f %s, floor %.1f %s, ratio %.2fx\n", what, result, unit, bottom, unit, result / bottom);
    };
    std::printf("\n");
    ratio("validSession on a fresh session", "ValidSessionOnAFreshSession", "FloorCachedReadDoneBare", "ns");
    ratio("burst as the session expires", "BurstOfCallersAsTheSessionExpires", "FloorOneBareRefreshRequest", "us");
    ratio("burst as the session expires", "BurstOfCallersAsTheSessionExpires", "FloorBurstOneRequestThenWakeTheCallers",
        "us");
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}
