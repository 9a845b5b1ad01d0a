#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "LibrarySync/DeviceIdentity.h"
#include "LibrarySync/PresenceHeartbeat.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Sleeper.h"
#include "SyncTestFixture.h"

namespace {

using namespace LibrarySync;
using LibrarySyncTests::BackendFixture;

std::string base64url(const std::string& text)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned bits
            = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int shift : { 18, 12, 6, 0 })
            out.push_back(alphabet[(bits >> shift) & 63]);
    }
    if (i < text.size()) {
        unsigned bits = (unsigned char)text[i] << 16;
        if (i + 1 < text.size())
            bits |= (unsigned char)text[i + 1] << 8;
        out.push_back(alphabet[(bits >> 18) & 63]);
        out.push_back(alphabet[(bits >> 12) & 63]);
        if (i + 1 < text.size())
            out.push_back(alphabet[(bits >> 6) & 63]);
    }
    return out;
}

std::string tokenWithPayload(const std::string& payload)
{
    return "e30." + base64url(payload) + ".sig";
}

TEST(DeviceIdentity, KeepsAStoredUuidAsItIsAndReplacesAnythingElse)
{
    struct Case {
        std::optional<std::string> stored;
        bool kept;
    };
    const Case cases[] = {
        { "3F2504E0-4F89-11D3-9A0C-0305E82C3301", true },
        { "3f2504e0-4f89-11d3-9a0c-0305e82c3301", true },
        { "", false },
        { "not-a-uuid", false },
        { "3f2504e04f8911d39a0c0305e82c3301", false },
        { std::nullopt, false },
    };
    for (const auto& c : cases) {
        std::optional<std::string> written;
        const auto id = DeviceIdentity::resolve(
            [&] { return c.stored; }, [&](const std::string& value) { written = value; }, DeviceIdentity::generate);
        if (c.kept) {
            EXPECT_EQ(id, c.stored);
            EXPECT_FALSE(written);
        } else {
            EXPECT_EQ(written, id);
            EXPECT_EQ(id.size(), 36u);
            EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
        }
    }
}

TEST(DeviceIdentity, AnUnreadableSettingGivesAPassingIdentityAndKeepsTheStoredOne)
{
    std::optional<std::string> written;
    int generated = 0;
    const auto id = DeviceIdentity::resolve(
        []() -> std::optional<std::string> { throw std::runtime_error("database is locked"); },
        [&](const std::string& value) { written = value; },
        [&] {
            ++generated;
            return DeviceIdentity::generate();
        });
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(id.size(), 36u);
    EXPECT_FALSE(written) << "a stored identity would be overwritten by " << *written;
}

TEST(DeviceIdentity, TakesThePrettyHostNameFromMachineInfo)
{
    TestSupport::ScratchFolder folder("machine-info");
    const auto path = (folder / "machine-info").string();
    {
        std::ofstream file(path);
        file << "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's \\\"Laptop\\\"\"\n";
    }
    EXPECT_EQ(prettyHostName(path), "Ada's \"Laptop\"");
    EXPECT_FALSE(prettyHostName((folder / "missing").string()).empty());
}

TEST(PresenceHeartbeat, ReadsTheUserFromTheTokensMiddlePart)
{
    struct Case {
        std::string token;
        std::optional<std::string> user;
    };
    const Case cases[] = {
        { tokenWithPayload(R"({"sub":"u-1"})"), "u-1" },
        { tokenWithPayload(R"({"sub":"ab"})"), "ab" }, // payload needing two "=" of padding
        { tokenWithPayload(R"({"sub":12})"), std::nullopt },
        { tokenWithPayload(R"({"sub":""})"), std::nullopt },
        { tokenWithPayload(R"([1])"), std::nullopt },
        { "a.b", std::nullopt },
        { "a.b.c.d", std::nullopt },
        { "a.!!!.c", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresenceHeartbeat::userID(c.token), c.user) << c.token;
}

struct HeartbeatFixture : ::testing::Test {
    BackendFixture fixture;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualSleeper> sleeper = std::make_shared<Support::ManualSleeper>(clock);
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::optional<std::string> token;
    std::string deviceID = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    std::vector<std::string> lines;
    std::mutex mutex;
    std::shared_ptr<PresenceHeartbeat> heartbeat = PresenceHeartbeat::create({
        .deviceID =
            [this] {
                std::lock_guard lock(mutex);
                return deviceID;
            },
        .restBaseURL = fixture.restURL(),
        .apikey = fixture.backend.publishableKey(),
        .tokenProvider =
            [this] {
                std::lock_guard lock(mutex);
                return token;
            },
        .hostName = "Ada's Laptop",
        .appVersion = "1.2.3",
        .transport = fixture.curl->transport(),
        .now = [] { return Support::Date::fromSecondsSince1970(1'700'000'000.7); },
        .sleeper = sleeper,
        .executor = executor,
        .log =
            [this](const std::string& line) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
            },
    });

    ~HeartbeatFixture() override { heartbeat->stop(); }
    std::size_t posts() { return fixture.backend.tables().count("POST", "devices"); }
};

TEST_F(HeartbeatFixture, UpsertsTheDeviceRowWithLinuxAndTheHostName)
{
    token = fixture.tokenOf("alice@example.com");
    heartbeat->beat();
    const auto devices = fixture.backend.tables().devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0],
        (nlohmann::json { { "id", deviceID }, { "user_id", fixture.alice }, { "name", "Ada's Laptop" },
            { "platform", "linux" }, { "app_version", "1.2.3" }, { "last_seen_at", "2023-11-14T22:13:20Z" } }));
    const auto request = fixture.backend.tables().requests("devices").at(0);
    EXPECT_EQ(request.target, "/rest/v1/devices?on_conflict=id");
    EXPECT_EQ(request.headers.value("Prefer"), "resolution=merge-duplicates,return=minimal");
    EXPECT_TRUE(lines.empty()) << "a 201 writes no line";
}

TEST_F(HeartbeatFixture, LogsTheStatusOfAFailedBeatAndNothingWithoutAToken)
{
    heartbeat->beat();
    EXPECT_EQ(posts(), 0u);
    EXPECT_TRUE(lines.empty());

    token = "a.b";
    heartbeat->beat();
    token = fixture.tokenOf("alice@example.com");
    fixture.backend.tables().failNext(1, 409);
    heartbeat->beat();
    // Another user's device id is refused.
    heartbeat->beat();
    token = fixture.tokenOf("bob@example.com");
    heartbeat->beat();
    EXPECT_EQ(lines,
        (std::vector<std::string> { "Corvelle presence path=beat status=-1", "Corvelle presence path=beat status=409",
            "Corvelle presence path=beat status=403" }));

    // After the account-scope reset the device id is asked anew and the new user gets a row.
    deviceID = DeviceIdentity::generate();
    heartbeat->beat();
    EXPECT_EQ(fixture.backend.tables().devices().size(), 2u);
}

TEST_F(HeartbeatFixture, BeatsAtOnceThenEveryIntervalAndStartsOnceOnly)
{
    token = fixture.tokenOf("alice@example.com");
    heartbeat->start(240);
    heartbeat->start(5);
    sleeper->waitForSleepers(1);
    EXPECT_EQ(posts(), 1u);
    clock->advance(std::chrono::seconds(240));
    while (sleeper->requestedDurations().size() < 2)
        std::this_thread::yield();
    EXPECT_EQ(posts(), 2u);
    EXPECT_EQ(sleeper->requestedDurations(),
        (std::vector<Support::Clock::Duration>(
            2, std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::seconds(240)))));
    EXPECT_TRUE(heartbeat->isRunning());

    heartbeat->stop();
    EXPECT_FALSE(heartbeat->isRunning());
    heartbeat->stop();
    heartbeat->start(240);
    sleeper->waitForSleepers(1);
    EXPECT_EQ(posts(), 3u) << "a fresh loop beats at once";
}

} // namespace
