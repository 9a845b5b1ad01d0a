#include <atomic>
#include <condition_variable>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "CorvelleApp/Updates/UpdateChecker.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/LocalHttpServer.h"
#include "Support/Sleeper.h"
#include "TestSupport/ScratchFolder.h"

using namespace CorvelleApp;
using TestPeers::LocalHttpServer;

namespace {

// A manifest server whose answer the test changes between checks.
struct ManifestServer {
    ManifestServer()
    {
        server.on("GET", "/download/version.json", [this](const LocalHttpServer::Request&) {
            if (holding) {
                server.waitUntilReleased();
            }
            std::lock_guard lock(mutex);
            return LocalHttpServer::Reply { .status = status, .body = body };
        });
        server.start();
    }
    void answer(int newStatus, std::string newBody)
    {
        std::lock_guard lock(mutex);
        status = newStatus;
        body = std::move(newBody);
    }
    std::mutex mutex;
    int status = 200;
    std::string body;
    // Answers only once the test releases the server.
    std::atomic<bool> holding = false;
    LocalHttpServer server;
};

struct Harness {
    explicit Harness(std::string currentVersion = "1.0.0")
    {
        dependencies.currentVersion = std::move(currentVersion);
        dependencies.manifestURL = manifest.server.url("/download/version.json");
        dependencies.transport = transport->transport();
        dependencies.now = [this] {
            std::lock_guard lock(mutex);
            return now;
        };
        dependencies.readSetting = [this](const std::string& key) -> std::optional<std::string> {
            std::lock_guard lock(mutex);
            const auto found = settings.find(key);
            return found == settings.end() ? std::nullopt : std::optional(found->second);
        };
        dependencies.writeSetting = [this](const std::string& key, const std::string& value) {
            std::lock_guard lock(mutex);
            if (persists) {
                settings[key] = value;
            }
        };
        dependencies.notify = [this](const AvailableUpdate& update) {
            std::lock_guard lock(mutex);
            notices.push_back(update);
        };
        dependencies.onAvailable = [this](const std::optional<AvailableUpdate>& update) {
            std::lock_guard lock(mutex);
            offers.push_back(update);
        };
        dependencies.sleeper = sleeper;
        dependencies.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logs.push_back(line);
        };
        dependencies.executor = executor;
    }
    std::shared_ptr<UpdateChecker> checker() { return UpdateChecker::create(dependencies); }
    std::string manifestFor(const std::string& version, const std::string& url = "https://corvelle.app/download")
    {
        return R"({"version":")" + version + R"(","url":")" + url + R"("})";
    }

    ManifestServer manifest;
    std::shared_ptr<Support::CurlHttpTransport> transport = Support::CurlHttpTransport::create();
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualSleeper> sleeper = std::make_shared<Support::ManualSleeper>(clock);
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    Support::Date now = Support::Date::fromSecondsSince1970(1'800'000'000);
    std::mutex mutex;
    bool persists = true;
    std::map<std::string, std::string> settings;
    std::vector<AvailableUpdate> notices;
    std::vector<std::optional<AvailableUpdate>> offers;
    std::vector<std::string> logs;
    UpdateChecker::Dependencies dependencies;
};

const Support::Url download = *Support::Url::parse("https://corvelle.app/download");

} // namespace

TEST(UpdateChecker, ComparesVersionsNumerically)
{
    const struct {
        std::string text;
        std::vector<std::int64_t> parts;
    } parsed[] = {
        { "1.4.2", { 1, 4, 2 } },
        { "2", { 2, 0, 0 } },
        { "1.2.3-beta", { 1, 2, 3 } },
        { "1.2.3-beta.1", { 1, 2, 3 } },
        { "1..3", { 1, 0, 3 } },
        { "0.1 (dev)", { 0, 1, 0 } },
        { "1.2.3.4", { 1, 2, 3, 4 } },
        { "1.2.3.0", { 1, 2, 3, 0 } },
        { "v1.2", { 0, 2, 0 } },
        { " 1 .\t2", { 1, 2, 0 } },
        { "1.99999999999999999999.3", { 1, 0, 3 } },
        { "1.٣.3", { 1, 0, 3 } },
        { "", { 0, 0, 0 } },
    };
    for (const auto& c : parsed) {
        EXPECT_EQ(UpdateChecker::parseVersion(c.text), c.parts) << c.text;
    }
    const struct {
        std::string a;
        std::string b;
        int order;
    } compared[] = {
        { "1.10.0", "1.9.9", 1 },
        { "1.10", "1.9", 1 },
        { "0.1.1", "0.1 (dev)", 1 },
        { "1.0", "1.0.0", 0 },
        { "1.0.0", "1.0.1", -1 },
        { "1.2.3.1", "1.2.3", 1 },
        { "1.2.3", "1.2.3.1", -1 },
        { "1.2.3.1", "1.2.4", -1 },
        { "1.2.3.0.0", "1.2.3", 0 },
        { "1.2.3.0.1", "1.2.3", 1 },
        // A pre-release is no newer than its release, nor is one pre-release newer than another.
        { "1.2.3-beta", "1.2.3", 0 },
        { "1.2.3-beta.2", "1.2.3", 0 },
        { "1.2.4-beta", "1.2.3", 1 },
    };
    for (const auto& c : compared) {
        EXPECT_EQ(UpdateChecker::compareVersions(c.a, c.b), c.order) << c.a << " against " << c.b;
    }
}

TEST(UpdateChecker, OffersANewerVersionAndNoticesItOncePerVersion)
{
    Harness h("1.9.9");
    auto checker = h.checker();
    h.manifest.answer(200, h.manifestFor("1.10.0"));
    EXPECT_EQ(checker->check(true), (AvailableUpdate { "1.10.0", download }));
    EXPECT_EQ(checker->check(true), (AvailableUpdate { "1.10.0", download }));
    h.manifest.answer(200, h.manifestFor("1.11.0"));
    checker->check(true);
    EXPECT_EQ(h.notices, (std::vector<AvailableUpdate> { { "1.10.0", download }, { "1.11.0", download } }));
    EXPECT_EQ(h.offers.size(), 3u);
    EXPECT_EQ(h.settings.at("update.nagged.version"), "1.11.0");
    EXPECT_TRUE(h.logs.empty());

    const auto request = h.manifest.server.requests().at(0);
    EXPECT_EQ(request.headers.value("Accept"), "application/json");
    EXPECT_EQ(request.headers.value("Cache-Control"), "no-cache");
}

TEST(UpdateChecker, WithdrawsTheOfferForAnEqualVersionOrANonHttpsURL)
{
    const struct {
        std::string current;
        std::string body;
    } cases[] = {
        { "1.0.0", R"({"version":"1.0.0","url":"https://corvelle.app/download"})" },
        { "0.1 (dev)", R"({"version":"0.1.1","url":"http://corvelle.app/download"})" },
        { "0.1 (dev)", R"({"version":"0.1.1","url":"not a url"})" },
        { "0.1 (dev)", R"({"version":"0.1.1","url":"file:///etc/passwd"})" },
        { "0.1 (dev)", R"j({"version":"0.1.1","url":"javascript:alert(1)"})j" },
    };
    for (const auto& c : cases) {
        Harness h(c.current);
        h.manifest.answer(200, c.body);
        EXPECT_EQ(h.checker()->check(true), std::nullopt) << c.body;
        EXPECT_EQ(h.offers, (std::vector<std::optional<AvailableUpdate>> { std::nullopt })) << c.body;
        EXPECT_TRUE(h.notices.empty());
    }
    Harness dev("0.1 (dev)");
    dev.manifest.answer(200, dev.manifestFor("0.1.1"));
    EXPECT_TRUE(dev.checker()->check(true));
    Harness patched("1.2.3");
    patched.manifest.answer(200, patched.manifestFor("1.2.3.1"));
    EXPECT_EQ(patched.checker()->check(true), (AvailableUpdate { "1.2.3.1", download }));
    Harness trailing("1.2.3");
    trailing.manifest.answer(200, trailing.manifestFor("1.2.3.0"));
    EXPECT_EQ(trailing.checker()->check(true), std::nullopt);
}

TEST(UpdateChecker, LogsFailedFetchesAndKeepsThePublishedOffer)
{
    const struct {
        int status;
        std::string body;
        std::string line;
    } cases[] = {
        { 304, "", "update path=check status=304" },
        { 500, "oops", "update path=check status=500" },
        { 200, R"({"version":"9.0.0","url":7})", "update path=check status=-1" },
        { 200, R"({"version":"","url":"https://corvelle.app/d"})", "update path=check status=-1" },
        { 200, "[1]", "update path=check status=-1" },
        // A manifest is a version and an address: one padded past 64 KiB is not read.
        { 200,
            R"({"version":"9.0.0","url":"https://corvelle.app/download","notes":")" + std::string(64 * 1024, 'x')
                + R"("})",
            "update path=check status=0" },
    };
    for (const auto& c : cases) {
        Harness h;
        h.manifest.answer(c.status, c.body);
        EXPECT_EQ(h.checker()->check(true), std::nullopt);
        EXPECT_EQ(h.logs, std::vector<std::string> { c.line });
        EXPECT_TRUE(h.offers.empty());
    }
    Harness extra;
    extra.manifest.answer(200, R"({"version":"2.0.0","url":"https://corvelle.app/download","notes":"x"})");
    EXPECT_TRUE(extra.checker()->check(true));

    Harness gone;
    gone.dependencies.manifestURL = *Support::Url::parse("http://127.0.0.1:1/download/version.json");
    EXPECT_EQ(gone.checker()->check(true), std::nullopt);
    EXPECT_EQ(gone.logs, std::vector<std::string> { "update path=check status=0" });
}

TEST(UpdateChecker, NoticesAgainWhenTheSettingIsForgotten)
{
    Harness h;
    h.persists = false;
    auto checker = h.checker();
    h.manifest.answer(200, h.manifestFor("2.0.0"));
    checker->check(true);
    checker->check(true);
    EXPECT_EQ(h.notices.size(), 2u);
}

TEST(UpdateChecker, SkipsAnUnforcedCheckWithinTheHour)
{
    Harness h;
    auto checker = h.checker();
    h.manifest.answer(200, h.manifestFor("2.0.0"));
    checker->check(false);
    h.now = h.now.addingSeconds(59 * 60);
    EXPECT_EQ(checker->check(false), std::nullopt);
    EXPECT_EQ(h.manifest.server.requestCount(), 1u);
    EXPECT_TRUE(checker->check(true));
    EXPECT_EQ(h.manifest.server.requestCount(), 2u);
    h.now = h.now.addingSeconds(60 * 60);
    EXPECT_TRUE(checker->check(false));
    EXPECT_EQ(h.manifest.server.requestCount(), 3u);
}

TEST(UpdateChecker, RunsOneLoopThatStopsDuringItsSleep)
{
    Harness h;
    h.manifest.answer(200, h.manifestFor("2.0.0"));
    auto checker = h.checker();
    checker->start();
    checker->start();
    h.sleeper->waitForSleepers(1);
    EXPECT_EQ(h.manifest.server.requestCount(), 1u);
    EXPECT_EQ(h.sleeper->requestedDurations(), std::vector<Support::Clock::Duration> { std::chrono::seconds(43200) });
    {
        std::lock_guard lock(h.mutex);
        h.now = h.now.addingSeconds(43200);
    }
    h.clock->advance(std::chrono::seconds(43200));
    h.sleeper->waitForSleepers(1);
    EXPECT_TRUE(h.manifest.server.waitForRequests(2));
    checker->stop();
    EXPECT_FALSE(checker->isRunning());
    EXPECT_EQ(h.sleeper->sleepingCount(), 0u);
    checker->start();
    EXPECT_TRUE(checker->isRunning());
    checker->stop();
}

TEST(UpdateChecker, TheNaggedVersionSurvivesAReopenedStore)
{
    TestSupport::ScratchFolder scratch("nag");
    const auto path = (scratch / "quorrel.sqlite").string();
    for (int run = 0; run < 2; ++run) {
        auto store = std::make_shared<Store::SQLiteStore>(path);
        Harness h;
        h.dependencies.readSetting = [store](const std::string& key) { return store->setting(key); };
        h.dependencies.writeSetting
            = [store](const std::string& key, const std::string& value) { store->setSetting(value, key); };
        h.manifest.answer(200, h.manifestFor("3.0.0"));
        h.checker()->check(true);
        EXPECT_EQ(h.notices.size(), run == 0 ? 1u : 0u);
    }
}

TEST(UpdateChecker, RefusesAManifestSettingThatIsNotHttps)
{
    const auto fallback = UpdateChecker::defaultManifestURL("corvelle.app");
    EXPECT_EQ(fallback.string(), "https://corvelle.app/download/version.json");
    EXPECT_EQ(UpdateChecker::manifestURL(std::string("http://evil.example/v.json"), fallback), fallback);
    EXPECT_EQ(UpdateChecker::manifestURL(std::string("ftp://x/v.json"), fallback), fallback);
    EXPECT_EQ(UpdateChecker::manifestURL(std::string("http://127.0.0.1:9/v.json"), fallback).host(), "127.0.0.1");
    EXPECT_EQ(
        UpdateChecker::manifestURL(std::string("https://mirror.example/v.json"), fallback).host(), "mirror.example");
}

TEST(UpdateChecker, AStopEndsTheRequestInFlightAndLeavesNothingBehind)
{
    Harness h;
    h.manifest.answer(200, h.manifestFor("2.0.0"));
    h.manifest.holding = true;
    // The real transport underneath; what ended its request is kept.
    std::atomic<int> failure = 0;
    h.dependencies.transport
        = [transport = h.transport->transport(), &failure](const Support::HttpRequest& request, std::stop_token stop) {
              try {
                  return transport(request, stop);
              } catch (const Support::HttpError& error) {
                  failure = error.code();
                  throw;
              }
          };
    auto checker = h.checker();
    checker->start();
    ASSERT_TRUE(h.manifest.server.waitForRequests(1));
    checker->stop();
    h.manifest.server.release();

    EXPECT_FALSE(checker->isRunning());
    EXPECT_EQ(failure, Support::HttpErrorCode::cancelled);
    EXPECT_TRUE(h.offers.empty());
    EXPECT_TRUE(h.notices.empty());
    EXPECT_TRUE(h.settings.empty());
    EXPECT_TRUE(h.logs.empty());
}

TEST(UpdateChecker, AnAnswerThatArrivesWithTheStopIsNeitherOfferedNorRemembered)
{
    Harness h;
    h.manifest.answer(200, h.manifestFor("2.0.0"));
    // The manifest has been read in full when the stop comes: the check goes on only after it.
    std::promise<void> fetched;
    std::atomic<int> calls = 0;
    h.dependencies.transport = [transport = h.transport->transport(), &fetched, &calls](
                                   const Support::HttpRequest& request, std::stop_token stop) {
        auto response = transport(request, {});
        if (++calls > 1) {
            return response;
        }
        fetched.set_value();
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        stopped.wait(lock, stop, [] { return false; });
        return response;
    };
    auto checker = h.checker();
    checker->start();
    fetched.get_future().wait();
    checker->stop();

    EXPECT_TRUE(h.offers.empty());
    EXPECT_TRUE(h.notices.empty());
    EXPECT_TRUE(h.settings.empty());
    EXPECT_TRUE(h.logs.empty());
    // A later start checks afresh and finds the update.
    checker->start();
    h.sleeper->waitForSleepers(1);
    checker->stop();
    EXPECT_EQ(h.notices.size(), 1u);
    EXPECT_EQ(h.settings.at("update.nagged.version"), "2.0.0");
}
