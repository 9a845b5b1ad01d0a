// Paging through 20 000 Google contacts (200 pages of 100; a fifth of them repeat an earlier
// person's address in other letter cases) through the application's contacts hook against the
// local fake Google, beside the floor: the same 200 page requests sent by a bare loop over the
// same transport, which reads nothing of the replies. The hook decodes each page, merges it into
// the accumulated list without repeating an address and flattens the whole list for its answer.
// The fake finds a page by the offset its token names, so its own time per page does not grow
// with the offset and pad both figures. Goal: within 1.3 times the floor. The CPU column is the
// calling thread's: the hook's own work against the bare loop's.
#include <GoogleKit/FakeGoogle.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CorvelleApp/GoogleArea.h"
#include "GoogleKit/GoogleContactsClient.h"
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

struct Bench {
    Bench()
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
        // The addresses of the 200 pages, as the hook asks for them.
        urls.push_back(client().connectionsURL(100, std::nullopt));
        std::optional<std::string> token;
        do {
            token = area->loadGoogleContacts(token).second;
            if (token)
                urls.push_back(client().connectionsURL(100, token));
        } while (token);
        if (urls.size() != 200)
            throw std::runtime_error("expected 200 pages");
    }

    GoogleKit::GoogleContactsClient client() const
    {
        return GoogleKit::GoogleContactsClient(
            [](std::stop_token) { return std::string(); }, {}, curl->transport(), {}, google.baseURL());
    }

    TestPeers::FakeGoogle google;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<Support::MemorySecretStore> secrets = std::make_shared<Support::MemorySecretStore>();
    std::shared_ptr<CorvelleApp::GoogleArea> area;
    std::string accessToken;
    std::vector<Support::Url> urls;
};

Bench& bench()
{
    static auto* shared = new Bench();
    return *shared;
}

void ContactsHookPagesTwentyThousandContacts(benchmark::State& state)
{
    auto& b = bench();
    std::size_t contacts = 0;
    for (auto _ : state) {
        std::optional<std::string> token;
        int pages = 0;
        do {
            auto [list, next] = b.area->loadGoogleContacts(token);
            contacts = list->size();
            token = std::move(next);
            ++pages;
        } while (token);
        if (pages != 200)
            state.SkipWithError("not 200 pages");
    }
    state.counters["contacts"] = static_cast<double>(contacts);
}
BENCHMARK(ContactsHookPagesTwentyThousandContacts)->Unit(benchmark::kMillisecond)->UseRealTime();

void FloorBareLoopOfTheSamePageRequests(benchmark::State& state)
{
    auto& b = bench();
    const auto transport = b.curl->transport();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& url : b.urls) {
            Support::HttpRequest request;
            request.url = url;
            request.headers.set("Authorization", "Bearer " + b.accessToken);
            const auto reply = transport(request, {});
            if (reply.status != 200)
                state.SkipWithError("a page failed");
            bytes += reply.body.size();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FloorBareLoopOfTheSamePageRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
