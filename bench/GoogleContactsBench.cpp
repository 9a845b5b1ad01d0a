// Paging through 20 000 Google contacts (200 pages of 100; a fifth of them repeat an earlier
// person's address in other letter cases) through the application's contacts hook against the
// local fake Google, beside the floor: the same 200 page requests sent by a bare loop of libcurl
// alone, on one easy handle that keeps its connection, which reads nothing of the replies. The
// floor's addresses are walked once beforehand with libcurl and nlohmann::json (each page's
// `nextPageToken` into the next address), and the fake is asked, before anything is timed,
// whether the floor's 200 requests are the hook's (the same targets and header fields). The hook
// decodes each page, merges it into the accumulated list without repeating an address and
// flattens the whole list for its answer. The fake finds a page by the offset its token names, so
// its own time per page does not grow with the offset and pad both figures. Goal: within 1.3
// times the floor. The CPU column is the calling thread's: the hook's own work against the bare
// loop's.
#include <GoogleKit/FakeGoogle.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareCurl.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "FailingRuns.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/MemorySecretStore.h"

namespace {

constexpr int peopleCount = 20'000;

std::string shoutedCase(std::string text, int seed)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((i + static_cast<std::size_t>(seed)) % 2 == 0 && text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
    return text;
}

struct ContactsRun {
    ContactsRun()
    {
        std::vector<TestPeers::FakeGoogle::Person> people;
        for (int i = 0; i < peopleCount; ++i) {
            // Every fifth person gives an earlier person's address in other letters.
            if (i % 5 == 4)
                people.push_back({ "Again " + std::to_string(i),
                    { shoutedCase("person" + std::to_string(i - 1 - 5 * ((i / 5) % 40)) + "@example.com", i) } });
            else
                people.push_back({ "Person " + std::to_string(i), { "person" + std::to_string(i) + "@example.com" } });
        }
        google.setPeople(std::move(people));
        google.start();
        const auto [refresh, access] = google.issueGrant("ada@example.com");
        accessToken = access;
        secrets->write("com.corvelle.google", "bench",
            GoogleKit::encodeConnection(
                { refresh, access, Support::Date::now().addingSeconds(36'000), "ada@example.com", {} }));
        area = CorvelleApp::GoogleArea::create(
            { .config = GoogleKit::GoogleOAuthConfig { TestPeers::FakeGoogle::defaultClientID, "",
                  google.url("/o/oauth2/v2/auth"), google.url("/token"), google.url("/revoke"),
                  google.url("/oauth2/v3/userinfo") },
                .apiBases = GoogleKit::GoogleAPIBases { google.baseURL(), google.baseURL(), google.baseURL() },
                .secrets = secrets,
                .account = "bench",
                .http = curl->transport(),
                .openInBrowser = {},
                .executor = std::make_shared<Support::InlineExecutor>(),
                .mainQueue = std::make_shared<Support::ManualMainQueue>(),
                .clock = std::make_shared<Support::SystemClock>() });
        bare = std::make_unique<Bench::BareCurl>(std::vector<std::string> { "Authorization: Bearer " + accessToken });
        // The addresses of the 200 pages, each page's token read from the page before.
        auto base = google.baseURL().string();
        while (base.ends_with('/'))
            base.pop_back();
        const std::string first = base + "/v1/people/me/connections?personFields=names,emailAddresses&pageSize=100";
        for (std::string url = first; !url.empty();) {
            if (bare->get(url) != 200)
                throw std::runtime_error("a page of the floor's walk failed");
            urls.push_back(std::move(url));
            const auto page = nlohmann::json::parse(bare->body());
            const auto next = page.find("nextPageToken");
            url = next == page.end() ? std::string()
                                     : first + "&pageToken=" + Bench::queryEncoded(next->get<std::string>());
        }
        if (urls.size() != 200)
            throw std::runtime_error("expected 200 pages");
    }

    TestPeers::FakeGoogle google;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<Support::MemorySecretStore> secrets = std::make_shared<Support::MemorySecretStore>();
    std::shared_ptr<CorvelleApp::GoogleArea> area;
    std::string accessToken;
    std::unique_ptr<Bench::BareCurl> bare;
    // The floor's addresses.
    std::vector<std::string> urls;
};

// One pass of the hook over the 200 pages; the number of contacts it gave at the end, or -1 when
// it did not take 200 pages.
long hookPass(ContactsRun& b)
{
    std::optional<std::string> token;
    int pages = 0;
    std::size_t contacts = 0;
    do {
        auto [list, next] = b.area->loadGoogleContacts(token);
        contacts = list->size();
        token = std::move(next);
        ++pages;
    } while (token);
    return pages == 200 ? static_cast<long>(contacts) : -1;
}

// One pass of the bare loop; the bytes received, or -1 when a page failed.
long floorPass(ContactsRun& b)
{
    long bytes = 0;
    for (const auto& url : b.urls) {
        if (b.bare->get(url) != 200)
            return -1;
        bytes += static_cast<long>(b.bare->body().size());
    }
    return bytes;
}

// The floor sends the hook's requests: one pass of each, and the fake's record of the two compared
// (the same 200 page requests, targets and header fields, in order). Also the hook's first pass,
// which opens its connection as the floor's walk opened the floor's. Throws on any difference.
void checkTheFloorSendsTheHooksRequests(ContactsRun& b)
{
    using Request = TestPeers::LocalHttpServer::Request;
    const auto pagesSince = [&](std::size_t from) {
        const auto all = b.google.requests();
        std::vector<Request> pages;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].path == "/v1/people/me/connections")
                pages.push_back(all[i]);
        return std::make_pair(pages, all.size());
    };
    const auto start = b.google.requests().size();
    if (hookPass(b) < 0)
        throw std::runtime_error("the hook did not take 200 pages");
    const auto [hook, between] = pagesSince(start);
    if (floorPass(b) < 0)
        throw std::runtime_error("a page of the floor failed");
    const auto floor = pagesSince(between).first;
    if (hook.size() != 200 || floor.size() != 200)
        throw std::logic_error("the hook and the floor did not each send 200 page requests");
    const auto fields = [](const Request& request) {
        return std::vector<std::pair<std::string, std::string>>(request.headers.begin(), request.headers.end());
    };
    for (std::size_t i = 0; i < 200; ++i)
        if (hook[i].method != floor[i].method || hook[i].target != floor[i].target
            || fields(hook[i]) != fields(floor[i]))
            throw std::logic_error("the floor's page request " + std::to_string(i) + " is not the hook's");
}

ContactsRun& bench()
{
    static auto* shared = [] {
        auto* made = new ContactsRun();
        checkTheFloorSendsTheHooksRequests(*made);
        return made;
    }();
    return *shared;
}

void ContactsHookPagesTwentyThousandContacts(benchmark::State& state)
{
    auto& b = bench();
    long contacts = 0;
    for (auto _ : state)
        if ((contacts = hookPass(b)) < 0)
            state.SkipWithError("not 200 pages");
    state.counters["contacts"] = static_cast<double>(contacts);
}
BENCHMARK(ContactsHookPagesTwentyThousandContacts)->Unit(benchmark::kMillisecond)->UseRealTime();

void FloorBareLoopOfTheSamePageRequests(benchmark::State& state)
{
    auto& b = bench();
    long bytes = 0;
    for (auto _ : state)
        if ((bytes = floorPass(b)) < 0)
            state.SkipWithError("a page failed");
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FloorBareLoopOfTheSamePageRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hook and the floor in turn, eleven times each, so that a loaded machine slows both alike:
// the median of each (hook_ms, floor_ms) and the median of the eleven ratios (ratio, goal 1.3).
void HookOverFloorInTurn(benchmark::State& state)
{
    auto& b = bench();
    using Clock = std::chrono::steady_clock;
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (auto _ : state) {
        std::vector<double> hook, floor, ratio;
        for (int turn = 0; turn < 11; ++turn) {
            const auto start = Clock::now();
            if (hookPass(b) < 0)
                state.SkipWithError("not 200 pages");
            const auto middle = Clock::now();
            if (floorPass(b) < 0)
                state.SkipWithError("a page failed");
            const auto end = Clock::now();
            hook.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
            floor.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
            ratio.push_back(hook.back() / floor.back());
        }
        state.counters["hook_ms"] = median(hook);
        state.counters["floor_ms"] = median(floor);
        state.counters["ratio"] = median(ratio);
    }
}
BENCHMARK(HookOverFloorInTurn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
