// Two users of one channel, each with a real client and real realtime feeds, against the one fake.

#include <thread>

#include <gtest/gtest.h>

#include "ChannelsKit/RealtimeFixture.h"

using namespace ChannelsKit;
using namespace ChannelsKitTests;
using State = RealtimeConnectionState;

namespace {

TEST(ChannelsEndToEnd, TwoMembersSeeEachOthersMessagesSidesAndPresence)
{
    ChannelsFixture fixture;
    auto executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    const auto channel = alice.client->createChannel("Team");
    alice.client->addMember(channel.id, bob.identity.userID);
    const auto session = alice.client->createSession(channel.id, std::nullopt, std::nullopt, "Standup", "channel", {});

    RealtimeUser alicesPage(fixture, alice, executor);
    RealtimeUser bobsPage(fixture, bob, executor);
    RealtimeUser alicesCall(fixture, alice, executor);
    RealtimeUser bobsCall(fixture, bob, executor);
    for (auto* page : { &alicesPage, &bobsPage })
        page->client->start({ channelTopic(channel.id, session.id) });
    alicesCall.client->start({ callTopic(session.id) });
    alicesCall.client->track({ { "uid", alice.identity.userID }, { "name", "Alice" } });
    bobsCall.client->start({ callTopic(session.id) });
    bobsCall.client->track({ { "uid", bob.identity.userID }, { "name", "Bob" } });
    for (auto* feed : { &alicesPage, &bobsPage, &alicesCall, &bobsCall })
        ASSERT_TRUE(RealtimeUser::eventually(
            [&] { return !feed->states().empty() && feed->states().back() == State::connected; }));

    const auto posted = alice.client->postMessageWithMentions(channel.id, "@Bob look", { bob.identity.userID });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return bobsPage.messages().size() == 1; }));
    EXPECT_EQ(bobsPage.messages()[0], posted);
    EXPECT_EQ(bobsPage.messages()[0].mentions, std::vector { bob.identity.userID });

    const auto side = bob.client->contribute({ .sessionID = session.id,
        .channelID = channel.id,
        .title = "Bob's side",
        .recordedAt = "2025-03-04T10:00:00Z",
        .durationSeconds = 60,
        .visibility = "channel",
        .segments = { { 0, 2500, RecordingSegment::Track::far, "Hi all" } } });
    ASSERT_TRUE(RealtimeUser::eventually([&] { return alicesPage.recordings().size() == 1; }));
    EXPECT_EQ(alicesPage.recordings()[0], side);

    const auto task = alice.client->createTask(
        channel.id, "Follow up", ChannelTaskStatus::todo, std::nullopt, bob.identity.userID, 0);
    EXPECT_EQ(bob.client->listTasks(channel.id), std::vector { task });

    const auto bothPresent = [](const RealtimeUser& feed) {
        const auto entries = feed.presence();
        return entries.size() == 2 && entries[0].key < entries[1].key;
    };
    ASSERT_TRUE(RealtimeUser::eventually([&] { return bothPresent(alicesCall) && bothPresent(bobsCall); }));
    EXPECT_EQ(alicesCall.presence(), bobsCall.presence());

    // Bob's call socket drops: Alice sees him leave, and his feed comes back by itself.
    auto& realtime = fixture.backend.realtime();
    std::optional<std::size_t> bobsCallSocket;
    for (const auto connection : realtime.connectionsOf(bob.identity.userID))
        if (realtime.hasJoined(connection, "call:" + session.id))
            bobsCallSocket = connection;
    ASSERT_TRUE(bobsCallSocket);
    realtime.drop(*bobsCallSocket);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return alicesCall.presence().size() == 1; }));
    EXPECT_EQ(alicesCall.presence()[0].payload.at("uid"), alice.identity.userID);
    ASSERT_TRUE(fixture.backend.realtime().server().waitForEnd(*bobsCallSocket));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bobsCall.advance(1);
    ASSERT_TRUE(RealtimeUser::eventually([&] { return bothPresent(alicesCall) && bothPresent(bobsCall); }));
    EXPECT_EQ(bobsCall.states().back(), State::connected);

    // Carol is no member: her page gives up after waits of 1, 2 and 4 seconds.
    auto& carol = fixture.user("carol@example.com");
    RealtimeUser carolsPage(fixture, carol, executor);
    carolsPage.client->start({ channelTopic(channel.id) });
    for (const double wait : { 1.0, 2.0, 4.0 }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        carolsPage.advance(wait);
    }
    ASSERT_TRUE(RealtimeUser::eventually([&] { return carolsPage.states().back() == State::degraded; }));
    EXPECT_TRUE(carolsPage.messages().empty());
}

} // namespace
