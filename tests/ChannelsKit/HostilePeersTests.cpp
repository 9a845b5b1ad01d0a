// What a backend or its realtime feed can make the client hold or do: the real CurlHttpTransport
// and BeastWebSocket against the local fake backend, fed hostile replies and frames.

#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelTables.h"
#include "ChannelsKit/PeakMemory.h"
#include "ChannelsKit/RealtimeFixture.h"

using namespace ChannelsKit;
using namespace ChannelsKitTests;
using State = RealtimeConnectionState;
using Json = nlohmann::json;

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

// A list of channel rows of about `bytes` bytes.
std::string channelRows(std::size_t bytes)
{
    std::string body = "[";
    for (std::size_t index = 0; body.size() < bytes; ++index) {
        if (index > 0)
            body += ",";
        body += Json {
            { "id", "c" + std::to_string(index) }, { "owner_id", "owner-of-many-channels" },
            { "name", "A channel with a name of ordinary length" }, { "created_at", "2025-03-04T09:05:07Z" }
        }.dump();
    }
    return body + "]";
}

std::string nestedArrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(HostilePeers, BoundsWhatAReplyCanMakeTheClientHold)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    const auto listCap = ChannelsClient::maxReplyBytes("GET", "channels", 0);
    const struct Case {
        const char* name;
        TestPeers::FakeChannelTables::Route route;
        std::string body;
        std::function<void()> call;
        // The error, or none for a success.
        std::optional<ChannelsError> error;
        std::size_t peakBound;
    } cases[] = {
        // The local peer's own copies of the body make most of this case's figure.
        { "16 MiB of channels", { "GET", "channels" }, channelRows(16 * mebibyte),
            [&] { alice.client->listChannels(); }, ChannelsError::server("the reply is too long"), 96 * mebibyte },
        { "the largest list of channels accepted", { "GET", "channels" }, channelRows(listCap - 64 * 1024),
            [&] { EXPECT_GT(alice.client->listChannels().size(), 10'000u); }, std::nullopt, 48 * mebibyte },
        { "a page of messages past its cap", { "GET", "channel_messages" },
            std::string(ChannelsClient::maxReplyBytes("GET", "channel_messages", 0), ' ') + "[]",
            [&] { alice.client->listMessages(channel); }, ChannelsError::server("the reply is too long"),
            48 * mebibyte },
        { "channels nested 80 000 deep", { "GET", "channels" }, nestedArrays(80'000),
            [&] { alice.client->listChannels(); }, ChannelsError::server("decode: the reply is not valid JSON"),
            48 * mebibyte },
        { "a server clock nested 80 000 deep", { "POST", "rpc/server_now" }, nestedArrays(80'000),
            [&] { alice.client->serverNow(); }, ChannelsError::server("decode: the reply is not a number"),
            48 * mebibyte },
    };
    for (const auto& test : cases) {
        fixture.backend.channels().replaceNextBodyOf(test.route, test.body);
        const PeakMemory peak;
        if (test.error)
            EXPECT_EQ(failureOf(test.call), *test.error) << test.name;
        else
            EXPECT_NO_THROW(test.call()) << test.name;
        EXPECT_LT(peak.rise(), test.peakBound) << test.name;
        // The client goes on as before.
        EXPECT_EQ(alice.client->listChannels().size(), 1u) << test.name;
    }
}

// One user's feed joined to a channel page and a call, against a fake realtime service of its own.
struct HostileFeed {
    ChannelsFixture fixture;
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    ChannelsFixture::User& alice = fixture.user("alice@example.com");
    std::string channel = fixture.channelOf(alice);
    std::string session
        = fixture.backend.channels()
              .put("channel_call_sessions", { { "channel_id", channel }, { "title", "Call" }, { "created_by", "x" } })
              .at("id")
              .get<std::string>();
    TestPeers::FakeChannelRealtime& realtime = fixture.backend.realtime();
    TestPeers::LocalWebSocketServer& server = realtime.server();
    std::unique_ptr<RealtimeUser> feed = std::make_unique<RealtimeUser>(fixture, alice, executor);

    ~HostileFeed()
    {
        feed.reset();
        executor.reset();
    }

    bool joinBoth()
    {
        feed->client->start({ channelTopic(channel), callTopic(session) });
        return RealtimeUser::eventually([&] {
            feed->settle();
            return !feed->states().empty() && feed->states().back() == State::connected;
        });
    }

    std::string messageInsert(const std::string& topic, const std::string& content) const
    {
        return Json {
            { "event", "postgres_changes" }, { "topic", "realtime:" + topic },
            { "payload",
                { { "data",
                    { { "table", "channel_messages" }, { "type", "INSERT" },
                        { "record",
                            { { "id", "m-" + content }, { "channel_id", channel }, { "user_id", "u" },
                                { "content", content }, { "created_at", "2025-03-04T09:05:07Z" } } } } } } }
        }.dump();
    }

    // Sends the frame again and again, each once the one before was written, until the
    // connection ends or `count` went out; how many went out.
    std::size_t sendPaced(std::size_t connection, const std::string& frame, std::size_t count)
    {
        std::size_t sent = 0;
        for (; sent < count && !server.hasEnded(connection); ++sent) {
            auto written = std::make_shared<std::promise<void>>();
            auto done = written->get_future();
            server.send(
                connection, { TestPeers::WebSocketStep::text(frame).then([written] { written->set_value(); }) });
            while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                if (server.hasEnded(connection))
                    return sent;
        }
        return sent;
    }
};

std::string presenceState(const std::string& topic, std::size_t people, std::size_t nameBytes = 4)
{
    Json payload = Json::object();
    for (std::size_t index = 0; index < people; ++index)
        payload["p" + std::to_string(index)]
            = { { "metas", Json::array({ { { "name", std::string(nameBytes, 'n') } } }) } };
    return Json { { "event", "presence_state" }, { "topic", "realtime:" + topic }, { "payload", payload } }.dump();
}

std::string closing(const char* event, const std::string& topic)
{
    return Json { { "event", event }, { "topic", "realtime:" + topic }, { "payload", Json::object() } }.dump();
}

TEST(HostilePeers, NoFrameCrashesFloodsOrSpeaksForAnotherTopic)
{
    const struct Case {
        const char* name;
        // What the peer does on the joined connection while the client's queue is held up.
        std::function<void(HostileFeed&)> act;
        // Whether the client ends the connection over it; whether anyone is present after it.
        bool ended;
        bool presentAfter;
        std::size_t peakBound;
    } cases[] = {
        { "a change nested 80 000 deep",
            [](HostileFeed& peer) {
                peer.realtime.sendText(0,
                    R"({"event":"postgres_changes","topic":"realtime:channel:)" + peer.channel
                        + R"(","payload":{"data":{"table":"channel_messages","type":"INSERT","record":{"a":)"
                        + nestedArrays(80'000) + "}}}}");
            },
            false, false, 32 * mebibyte },
        { "another call's presence of 40 000 people",
            [](HostileFeed& peer) { peer.realtime.sendText(0, presenceState("call:other", 40'000)); }, false, false,
            64 * mebibyte },
        { "another channel's messages",
            [](HostileFeed& peer) { peer.realtime.sendText(0, peer.messageInsert("channel:other", "elsewhere")); },
            false, false, 32 * mebibyte },
        { "closes and errors of topics not joined",
            [](HostileFeed& peer) {
                peer.realtime.sendText(0, closing("phx_close", "channel:other"));
                peer.realtime.sendText(0, closing("phx_error", "call:other"));
                peer.realtime.sendText(0, closing("phx_close", "phoenix"));
            },
            false, false, 32 * mebibyte },
        { "a frame past the socket's bound",
            [](HostileFeed& peer) {
                peer.realtime.sendText(0, presenceState("call:" + peer.session, 1, 3 * mebibyte));
            },
            true, false, 48 * mebibyte },
        { "1 MB presence frames faster than they are read",
            [](HostileFeed& peer) {
                const auto frame = presenceState("call:" + peer.session, 10'000, 90);
                EXPECT_LT(peer.sendPaced(0, frame, 200), 200u);
            },
            true, true, 96 * mebibyte },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HostileFeed peer;
        ASSERT_TRUE(peer.joinBoth());
        auto& feed = *peer.feed;
        const PeakMemory peak;
        std::promise<void> release;
        feed.client->queue()->async([wait = release.get_future().share()] { wait.wait(); });
        test.act(peer);
        if (test.ended)
            ASSERT_TRUE(peer.server.waitForEnd(0));
        release.set_value();
        peer.realtime.sendText(0, peer.messageInsert("channel:" + peer.channel, "after"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        feed.settle();
        EXPECT_LT(peak.rise(), test.peakBound);
        EXPECT_EQ(peer.server.hasEnded(0), test.ended);
        EXPECT_EQ(!feed.presence().empty(), test.presentAfter);
        EXPECT_LE(feed.presence().size(), ChannelRealtimeClient::maxPresenceEntries);
        if (!test.ended) {
            // Still joined and live: the next message arrives, and nothing else did.
            ASSERT_TRUE(RealtimeUser::eventually([&] { return feed.messages().size() == 1; }));
            EXPECT_EQ(feed.messages()[0].content, "after");
            EXPECT_EQ(feed.states().back(), State::connected);
            feed.advance(30);
            EXPECT_EQ(peer.server.connectionCount(), 1u);
        } else {
            // A failure like any other: the first reconnect comes after a second.
            feed.settle();
            feed.advance(1);
            EXPECT_TRUE(peer.server.waitForConnections(2));
        }
    }
}

TEST(HostilePeers, AServerThatDropsEveryConnectionAfterItsJoinsGetsFourInTenMinutes)
{
    HostileFeed peer;
    auto& feed = *peer.feed;
    peer.realtime.dropAfterEveryJoin(true);
    feed.client->start({ channelTopic(peer.channel), callTopic(peer.session) });
    std::size_t seen = 0;
    for (int second = 0; second < 600 && peer.server.connectionCount() < 20; ++second) {
        // Each new connection is let end, and its end reach the client, before time goes on.
        if (peer.server.waitForConnections(seen + 1, std::chrono::milliseconds(seen == 0 ? 10'000 : 20))) {
            seen = peer.server.connectionCount();
            ASSERT_TRUE(peer.server.waitForEnd(seen - 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        feed.settle();
        feed.advance(1);
    }
    EXPECT_EQ(peer.server.connectionCount(), 4u);
    EXPECT_EQ(feed.states().back(), State::degraded);
}

TEST(HostilePeers, StretchesEachReconnectWaitByUpToHalfAtRandom)
{
    HostileFeed peer;
    auto& feed = *peer.feed;
    feed.setJitter(0.999);
    ASSERT_TRUE(peer.joinBoth());
    peer.realtime.drop(0);
    ASSERT_TRUE(peer.server.waitForEnd(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed.settle();
    feed.advance(1.49);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(peer.server.connectionCount(), 1u);
    feed.advance(0.01);
    EXPECT_TRUE(peer.server.waitForConnections(2));
}

} // namespace
