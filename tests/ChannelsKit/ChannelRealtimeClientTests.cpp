// The realtime client's state machine against the fake backend's realtime service over
// BeastWebSocket, its timers driven by a manual clock.

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/RealtimeFixture.h"

using namespace ChannelsKit;
using namespace ChannelsKitTests;
using State = RealtimeConnectionState;
using Json = nlohmann::json;

namespace {

struct RealtimeTest : ::testing::Test {
    ChannelsFixture fixture;
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    ChannelsFixture::User& alice = fixture.user("alice@example.com");
    std::string channel = fixture.channelOf(alice);
    TestPeers::FakeChannelRealtime& realtime = fixture.backend.realtime();
    TestPeers::LocalWebSocketServer& server = realtime.server();

    std::string sessionIn(const std::string& channelID)
    {
        return fixture.backend.channels()
            .put("channel_call_sessions", { { "channel_id", channelID }, { "title", "Call" }, { "created_by", "x" } })
            .at("id")
            .get<std::string>();
    }

    static bool has(const std::vector<State>& states, State state)
    {
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    // No further connection comes within a short real-time wait.
    void expectConnections(std::size_t count)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(server.connectionCount(), count);
    }

    void TearDown() override { executor.reset(); }
};

TEST_F(RealtimeTest, ReportsConnectingBeforeAnySocketAndConnectedOnlyOnceEveryJoinIsAnswered)
{
    RealtimeUser feed(fixture, alice, executor);
    std::vector<std::pair<State, std::size_t>> reports;
    feed.client->setConnectionState([&](State state) { reports.emplace_back(state, server.connectionCount()); });
    const auto session = sessionIn(channel);
    feed.client->start({ channelTopic(channel), callTopic(session) });
    ASSERT_TRUE(RealtimeUser::eventually([&] {
        feed.settle();
        return !reports.empty() && reports.back().first == State::connected;
    }));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], std::pair(State::connecting, std::size_t { 0 }));
    EXPECT_TRUE(realtime.hasJoined(0, "call:" + session));
    const auto joins = realtime.received(0, "phx_join");
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(Json::parse(joins[0])["ref"], "1");
    EXPECT_EQ(Json::parse(joins[0])["join_ref"], "1");
    EXPECT_EQ(Json::parse(joins[1])["ref"], "2");
    EXPECT_EQ(Json::parse(joins[0])["payload"]["access_token"], alice.identity.accessToken);
    EXPECT_EQ(server.upgrades().at(0).target,
        "/realtime/v1/websocket?apikey=" + fixture.backend.publishableKey() + "&vsn=1.0.0");
}

TEST_F(RealtimeTest, StaysJoiningWhileAJoinIsUnansweredAndRetriesAfterTheJoinTimeout)
{
    RealtimeUser feed(fixture, alice, executor);
    realtime.setSilent(true);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(0, "phx_join").size() == 1; }));
    feed.settle();
    feed.advance(9.9);
    EXPECT_FALSE(server.hasEnded(0));
    feed.advance(0.1);
    ASSERT_TRUE(server.waitForEnd(0));
    EXPECT_EQ(feed.states(), std::vector { State::connecting });
    realtime.setSilent(false);
    feed.advance(1);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
}

TEST_F(RealtimeTest, WaitsOneTwoAndFourSecondsBeforeGivingUpAsDegraded)
{
    auto& carol = fixture.user("carol@example.com");
    RealtimeUser feed(fixture, carol, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(server.waitForConnections(1));
    for (const double wait : { 1.0, 2.0, 4.0 }) {
        const auto connections = server.connectionCount();
        ASSERT_TRUE(server.waitForEnd(connections - 1));
        feed.settle();
        feed.advance(wait - 0.001);
        expectConnections(connections);
        feed.advance(0.001);
        ASSERT_TRUE(server.waitForConnections(connections + 1)) << wait;
    }
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::degraded); }));
    EXPECT_EQ(feed.states(),
        (std::vector { State::connecting, State::connecting, State::connecting, State::connecting, State::degraded }));
    feed.advance(60);
    expectConnections(4);
}

TEST_F(RealtimeTest, OnlyAConnectionUpForAMinuteResetsTheWait)
{
    RealtimeUser feed(fixture, alice, executor);
    realtime.refuseJoins(true);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(server.waitForEnd(0));
    realtime.refuseJoins(false);
    feed.settle();
    feed.advance(1);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    // Dropped at once after its joins were answered: the next wait is the second one.
    auto dropAndExpectWait = [&](std::size_t connection, double wait) {
        realtime.drop(connection);
        ASSERT_TRUE(server.waitForEnd(connection));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        feed.settle();
        feed.advance(wait - 0.001);
        expectConnections(connection + 1);
        feed.advance(0.001);
        ASSERT_TRUE(server.waitForConnections(connection + 2)) << wait;
        ASSERT_TRUE(RealtimeUser::eventually([&] {
            feed.settle();
            return feed.states().back() == State::connected;
        }));
    };
    dropAndExpectWait(1, 2);
    // Up for a minute: the next failure waits the first wait again.
    feed.advance(60);
    dropAndExpectWait(2, 1);
    dropAndExpectWait(3, 2);
}

TEST_F(RealtimeTest, TracksPresenceAfterTheOkAndAgainAfterEveryRejoin)
{
    const auto session = sessionIn(channel);
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ callTopic(session) });
    feed.client->track({ { "uid", alice.identity.userID }, { "name", "Alice" } });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(0, "presence").size() == 1; }));
    const auto tracked = Json::parse(realtime.received(0, "presence")[0]);
    EXPECT_EQ(tracked["join_ref"], "1");
    EXPECT_EQ(tracked["ref"], "2");
    EXPECT_EQ(tracked["payload"]["payload"]["name"], "Alice");
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.presence().size() == 1; }));
    EXPECT_EQ(feed.presence()[0].payload.at("uid"), alice.identity.userID);
    EXPECT_EQ(feed.presence()[0].payload.count("phx_ref"), 0u);

    realtime.drop(0);
    ASSERT_TRUE(server.waitForEnd(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed.settle();
    feed.advance(1);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(1, "presence").size() == 1; }));
    const auto join = Json::parse(realtime.received(1, "phx_join")[0]);
    const auto again = Json::parse(realtime.received(1, "presence")[0]);
    EXPECT_EQ(join["ref"], "3");
    EXPECT_EQ(again["join_ref"], "3");
    EXPECT_EQ(again["ref"], "4");
}

TEST_F(RealtimeTest, DoesNothingAfterStop)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    feed.client->stop();
    feed.settle();
    EXPECT_EQ(feed.states().back(), State::disconnected);
    ASSERT_TRUE(server.waitForEnd(0));
    ASSERT_TRUE(server.clientClose(0).has_value());
    EXPECT_EQ(server.clientClose(0)->first, 1000);
    alice.client->postMessage(channel, "after the stop");
    feed.advance(120);
    expectConnections(1);
    EXPECT_TRUE(feed.messages().empty());
    EXPECT_TRUE(realtime.received(0, "heartbeat").empty());

    RealtimeUser never(fixture, alice, executor);
    never.client->stop();
    never.settle();
    EXPECT_EQ(never.states(), std::vector { State::disconnected });
}

TEST_F(RealtimeTest, KeepsCountingReferencesAcrossARestart)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    feed.advance(30);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(0, "heartbeat").size() == 1; }));
    feed.client->stop();
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(1, "phx_join").size() == 1; }));
    EXPECT_EQ(Json::parse(realtime.received(0, "heartbeat")[0])["ref"], "2");
    EXPECT_EQ(Json::parse(realtime.received(1, "phx_join")[0])["ref"], "3");
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.states().back() == State::connected; }));
    EXPECT_EQ(feed.states(),
        (std::vector {
            State::connecting, State::connected, State::disconnected, State::connecting, State::connected }));
}

TEST_F(RealtimeTest, ReplacesPresenceWithAStateAndAppliesADiffsLeavesBeforeItsJoins)
{
    const auto session = sessionIn(channel);
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ callTopic(session) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    const auto topic = "realtime:call:" + session;
    realtime.sendText(0,
        Json { { "event", "presence_state" }, { "topic", topic },
            { "payload",
                { { "b", { { "metas", { { { "name", "Bo" } } } } } },
                    { "a", { { "metas", { { { "name", "Al" } } } } } } } } }
            .dump());
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.presence().size() == 2; }));
    EXPECT_EQ(feed.presence()[0].key, "a");
    realtime.sendText(0,
        Json { { "event", "presence_diff" }, { "topic", topic },
            { "payload",
                { { "joins", { { "a", { { "metas", { { { "name", "Al again" } } } } } } } },
                    { "leaves",
                        { { "a", { { "metas", { { { "name", "Al" } } } } } },
                            { "b", { { "metas", { { { "name", "Bo" } } } } } } } } } } }
            .dump());
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.presence().size() == 1; }));
    EXPECT_EQ(feed.presence()[0], (PresenceEntry { "a", { { "name", "Al again" } } }));
    // A reply to another ref (a presence frame's, a heartbeat's) changes nothing.
    realtime.sendText(0,
        Json { { "event", "phx_reply" }, { "topic", topic }, { "ref", "99" }, { "payload", { { "status", "error" } } } }
            .dump());
    realtime.sendText(0,
        Json {
            { "event", "phx_reply" }, { "topic", "phoenix" }, { "ref", "1" }, { "payload", { { "status", "error" } } } }
            .dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    feed.settle();
    EXPECT_EQ(feed.states().back(), State::connected);
    EXPECT_FALSE(server.hasEnded(0));
}

TEST_F(RealtimeTest, ClosesItsSocketAndCallsNothingOnceDestroyed)
{
    auto clock = std::make_shared<Support::ManualClock>(Support::Date::now());
    std::atomic<int> reports { 0 };
    auto client = ChannelRealtimeClient::create({
        .identity = [&](std::stop_token) { return alice.identity; },
        .socketURL
        = ChannelRealtimeClient::makeSocketURL(fixture.backend.realtimeURL(), fixture.backend.publishableKey()),
        .clock = clock,
        .executor = executor,
    });
    client->setConnectionState([&](State) { ++reports; });
    client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return reports == 2; }));
    client->queue()->sync([] {});
    client.reset();
    ASSERT_TRUE(server.waitForEnd(0));
    alice.client->postMessage(channel, "to nobody");
    clock->advance(std::chrono::seconds(120));
    expectConnections(1);
    EXPECT_EQ(reports, 2);
}

TEST_F(RealtimeTest, TakesAnUnansweredHeartbeatForADeadConnection)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    feed.advance(30);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(0, "heartbeat").size() == 1; }));
    // Answered: the next one goes out as usual.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed.advance(30);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.received(0, "heartbeat").size() == 2; }));
    EXPECT_FALSE(server.hasEnded(0));

    // The server goes silent: no error ever comes, yet two intervals on the feed reconnects.
    realtime.setSilent(true);
    feed.advance(30);
    feed.advance(30);
    ASSERT_TRUE(server.waitForEnd(0, std::chrono::seconds(5)));
    realtime.setSilent(false);
    feed.advance(1);
    ASSERT_TRUE(server.waitForConnections(2));
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.states().back() == State::connected; }));
}

TEST_F(RealtimeTest, AsksForAFreshTokenAtEveryReconnect)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    // An hour later the first token has expired; the provider would refresh it.
    fixture.backend.expireAccessTokensEarly();
    feed.setToken(fixture.freshToken("alice@example.com"));
    realtime.drop(0);
    ASSERT_TRUE(server.waitForEnd(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed.settle();
    feed.advance(1);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.hasJoined(1, "channel:" + channel); }));
    EXPECT_EQ(feed.identityFetches(), 2);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.states().back() == State::connected; }));

    // A fetch that fails counts as a failed attempt.
    feed.failIdentity(true);
    realtime.drop(1);
    ASSERT_TRUE(server.waitForEnd(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const double wait : { 1.0, 2.0, 4.0 }) {
        feed.settle();
        feed.advance(wait);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.states().back() == State::degraded; }));
    EXPECT_EQ(server.connectionCount(), 2u);
}

TEST_F(RealtimeTest, GivesUpAtOnceWhenTheFirstIdentityFails)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.failIdentity(true);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::degraded); }));
    EXPECT_EQ(feed.states(), (std::vector { State::connecting, State::degraded }));
    expectConnections(0);
}

TEST_F(RealtimeTest, ReadsBinaryFramesAsTextAndDropsJunkAndOtherChanges)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    const auto change = [&](const char* type, const char* table, const std::string& content) {
        return Json {
            { "event", "postgres_changes" }, { "topic", "realtime:channel:" + channel },
            { "payload",
                { { "data",
                    { { "type", type }, { "table", table },
                        { "record",
                            { { "id", "m1" }, { "channel_id", channel }, { "user_id", "u" },
                                { "content", content } } } } } } }
        }.dump();
    };
    realtime.sendText(0, "junk{{");
    realtime.sendBinary(0, std::string("\xff\xfe", 2));
    realtime.sendText(0, change("UPDATE", "channel_messages", "updated"));
    realtime.sendText(0, change("INSERT", "channel_tasks", "a task"));
    realtime.sendText(0,
        R"({"event":"postgres_changes","payload":{"data":{"type":"INSERT","table":"channel_messages","record":{"id":"no content"}}}})");
    auto binary = change("insert", "channel_messages", "caf\xC3\xA9 BAD");
    binary.replace(binary.find("BAD"), 3, "\xC3");
    realtime.sendBinary(0, binary);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.messages().size() == 1; }));
    EXPECT_EQ(feed.messages()[0].content, "caf\xC3\xA9 \xEF\xBF\xBD");
    EXPECT_TRUE(feed.recordings().empty());
    EXPECT_EQ(feed.states().back(), State::connected);
}

TEST_F(RealtimeTest, DeliversTaskInsertsAndUpdatesInAnyCaseWithTheirSoftDeleteAndDropsTheRest)
{
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));
    const auto frameOf = [&](const char* type, const char* table, Json record) {
        return Json { { "event", "postgres_changes" }, { "topic", "realtime:channel:" + channel },
            { "payload", { { "data", { { "type", type }, { "table", table }, { "record", std::move(record) } } } } } }
            .dump();
    };
    const auto task = [&](const char* id, const char* title) {
        return Json { { "id", id }, { "channel_id", channel }, { "title", title }, { "status", "doing" },
            { "position", 2 } };
    };
    struct Case {
        const char* type;
        const char* table;
        Json record;
        // The task id told, and whether deleted; none when the frame must be dropped.
        std::optional<std::pair<std::string, bool>> told;
    };
    auto deleted = task("t3", "Gone");
    deleted["deleted_at"] = "2026-12-15T10:00:00Z";
    auto nullDeleted = task("t4", "Kept");
    nullDeleted["deleted_at"] = nullptr;
    auto untitled = task("t5", "x");
    untitled.erase("title");
    const std::vector<Case> cases {
        { "INSERT", "channel_tasks", task("t1", "New"), std::pair(std::string("t1"), false) },
        { "update", "channel_tasks", task("t2", "Renamed"), std::pair(std::string("t2"), false) },
        { "Update", "channel_tasks", deleted, std::pair(std::string("t3"), true) },
        { "UPDATE", "channel_tasks", nullDeleted, std::pair(std::string("t4"), false) },
        { "DELETE", "channel_tasks", task("t6", "Deleted row"), std::nullopt },
        { "UPDATE", "channel_pages", task("t7", "Other table"), std::nullopt },
        { "INSERT", "channel_tasks", untitled, std::nullopt },
    };
    std::vector<std::pair<std::string, bool>> expected;
    for (const auto& item : cases) {
        realtime.sendText(0, frameOf(item.type, item.table, item.record));
        if (item.told)
            expected.push_back(*item.told);
    }
    // A message after them all: once it is here, every frame before it has been read.
    realtime.sendText(0, frameOf("INSERT", "channel_messages",
                             { { "id", "m1" }, { "channel_id", channel }, { "user_id", "u" }, { "content", "end" } }));
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.messages().size() == 1; }));
    std::vector<std::pair<std::string, bool>> told;
    for (const auto& [row, gone] : feed.tasks())
        told.emplace_back(row.id, gone);
    EXPECT_EQ(told, expected);
    ASSERT_FALSE(feed.tasks().empty());
    EXPECT_EQ(feed.tasks()[0].first.title, "New");
    EXPECT_EQ(feed.tasks()[0].first.status, ChannelTaskStatus::doing);
    EXPECT_EQ(feed.tasks()[0].first.position, 2);
}

TEST_F(RealtimeTest, HearsAnotherMembersTaskInsertUpdateAndSoftDeleteFromTheBackend)
{
    auto& bob = fixture.user("bob@example.com");
    const auto shared = fixture.channelOf(alice, { &bob });
    const auto other = fixture.channelOf(alice);
    RealtimeUser feed(fixture, alice, executor);
    feed.client->start({ channelTopic(shared) });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return has(feed.states(), State::connected); }));

    // Another channel's task never reaches this topic.
    alice.client->createTask(other, "Elsewhere", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    const auto created
        = bob.client->createTask(shared, "Book the venue", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.tasks().size() == 1; }));
    EXPECT_EQ(feed.tasks()[0], std::pair(created, false));

    const auto moved = bob.client->updateTask(created.id, TaskPatch { .status = ChannelTaskStatus::done });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.tasks().size() == 2; }));
    EXPECT_EQ(feed.tasks()[1], std::pair(moved, false));

    bob.client->deleteTask(created.id);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.tasks().size() == 3; }));
    EXPECT_EQ(feed.tasks()[2].first.id, created.id);
    EXPECT_TRUE(feed.tasks()[2].second);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(feed.tasks().size(), 3U);
}

TEST_F(RealtimeTest, AUserShutOutMissesWhatHappensUntilLetInAndOthersStayJoined)
{
    auto& bob = fixture.user("bob@example.com");
    const auto shared = fixture.channelOf(alice, { &bob });
    RealtimeUser feed(fixture, alice, executor);
    RealtimeUser other(fixture, bob, executor);
    feed.client->start({ channelTopic(shared) });
    other.client->start({ channelTopic(shared) });
    ASSERT_TRUE(RealtimeUser::eventually([&] {
        feed.settle();
        other.settle();
        return has(feed.states(), State::connected) && has(other.states(), State::connected);
    }));
    const auto aliceConnection = realtime.connectionsOf(alice.identity.userID).at(0);

    realtime.shutOut(alice.identity.userID);
    bob.client->createTask(shared, "Meanwhile", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return other.tasks().size() == 1; }));
    ASSERT_TRUE(server.waitForEnd(aliceConnection));
    EXPECT_TRUE(feed.tasks().empty());

    // Her next attempt is refused and counted; once let in, the one after joins.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed.settle();
    feed.advance(1);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return realtime.refusedJoinsOf(alice.identity.userID) == 1; }));
    EXPECT_EQ(realtime.refusedJoinsOf(bob.identity.userID), 0U);
    realtime.letIn(alice.identity.userID);
    ASSERT_TRUE(RealtimeUser::eventually([&] {
        feed.advance(2);
        const auto connections = realtime.connectionsOf(alice.identity.userID);
        return std::any_of(connections.begin(), connections.end(), [&](std::size_t connection) {
            return connection != aliceConnection && realtime.hasJoined(connection, "channel:" + shared);
        });
    }));
    EXPECT_EQ(realtime.refusedJoinsOf(alice.identity.userID), 1U);
    bob.client->createTask(shared, "Afterwards", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.tasks().size() == 1; }));
    EXPECT_EQ(feed.tasks()[0].first.title, "Afterwards");
}

TEST_F(RealtimeTest, WithoutTimersRecordsAReconnectThatNeverRuns)
{
    RealtimeUser feed(fixture, alice, executor, /*schedulesTimers=*/false);
    realtime.refuseJoins(true);
    feed.client->start({ channelTopic(channel) });
    ASSERT_TRUE(server.waitForEnd(0));
    feed.advance(3600);
    expectConnections(1);
    EXPECT_TRUE(realtime.received(0, "heartbeat").empty());
    feed.client->stop();
    feed.settle();
    EXPECT_EQ(feed.states(), (std::vector { State::connecting, State::disconnected }));
}

TEST(ChannelRealtimeClient, MakesTheSocketAddressFromTheBackendsBase)
{
    const auto url = [](const char* base) {
        return ChannelRealtimeClient::makeSocketURL(Support::Url::parse(base).value(), "key+1").string();
    };
    EXPECT_EQ(
        url("https://project.example.co"), "wss://project.example.co/realtime/v1/websocket?apikey=key%2B1&vsn=1.0.0");
    EXPECT_EQ(url("https://project.example.co/base/"),
        "wss://project.example.co/base/realtime/v1/websocket?apikey=key%2B1&vsn=1.0.0");
    EXPECT_EQ(url("http://127.0.0.1:5400/"), "ws://127.0.0.1:5400/realtime/v1/websocket?apikey=key%2B1&vsn=1.0.0");
    EXPECT_EQ(
        url("http://project.example.co"), "wss://project.example.co/realtime/v1/websocket?apikey=key%2B1&vsn=1.0.0");
}

} // namespace
