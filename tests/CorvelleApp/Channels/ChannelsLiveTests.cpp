// The channel list and a page as the application builds them, over the real accounts area, the
// real channel client and the real realtime client (BeastWebSocket) against the local fake
// backend and its realtime peer, with a second user writing through a client of their own.

#include <gtest/gtest.h>

#include "AccountKit/FakeBackend.h"
#include "AccountKit/FakeChannelRealtime.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/AccountsFixture.h"
#include "CorvelleApp/Channels/ChannelsArea.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "Support/Sleeper.h"

namespace {

using namespace AccountsAreaTesting;
using CorvelleUI::ChannelsLoadPhase;

struct LiveChannels {
    AccountsFixture fixture;
    AccountKit::AuthSession ana = fixture.sessionFor("ana@example.com");
    AccountKit::AuthSession bo = fixture.sessionFor("bo@example.com");
    std::shared_ptr<Support::SystemSleeper> sleeper = std::make_shared<Support::SystemSleeper>();
    std::unique_ptr<CorvelleApp::ChannelsArea> area;
    std::shared_ptr<ChannelsKit::ChannelsClient> boClient;

    LiveChannels()
    {
        fixture.storeSession(ana);
        area = std::make_unique<CorvelleApp::ChannelsArea>(CorvelleApp::ChannelsArea::Dependencies {
            .config = fixture.area->config(),
            .identityProvider = fixture.area->channelsIdentityProvider(),
            .forceRefresh = fixture.area->channelsForcedIdentityProvider(),
            .http = fixture.curl->transport(),
            .settings = fixture.settings,
            .executor = fixture.executor,
            .mainQueue = fixture.mainQueue,
            .clock = std::make_shared<Support::SystemClock>(),
            .sleeper = sleeper,
            .realtimeBaseURL = fixture.backend.realtimeURL(),
        });
        boClient = std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
            .baseURL = fixture.area->config().restBaseURL,
            .apikey = fixture.area->config().publishableKey,
            .identityProvider =
                [session = bo](std::stop_token) {
                    return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, "bo@example.com" };
                },
            .transport = fixture.curl->transport(),
        });
    }
    ~LiveChannels()
    {
        if (area->viewModel()) {
            area->viewModel()->reset();
        }
        fixture.settle();
    }

    CorvelleUI::ChannelsViewModel& list() { return *area->viewModel(); }

    // Ana's channel "design" with Bo in it, its page shown and its feed joined.
    std::shared_ptr<CorvelleUI::ChannelPageViewModel> openDesign()
    {
        area->signedInChanged(true);
        EXPECT_TRUE(fixture.until([&] { return list().phase() == ChannelsLoadPhase::loaded; }));
        list().setNewChannelName("design");
        list().createChannel();
        EXPECT_TRUE(fixture.until([&] { return list().channels().size() == 1; }));
        const auto channel = list().channels().at(0);
        area->client()->addMember(channel.id, bo.userID);
        auto page = list().pageViewModel(channel);
        page->load();
        EXPECT_TRUE(fixture.until([&] {
            for (const auto connection : fixture.backend.realtime().connectionsOf(ana.userID)) {
                if (fixture.backend.realtime().hasJoined(connection, "channel:" + channel.id)) {
                    return page->phase() == ChannelsLoadPhase::loaded;
                }
            }
            return false;
        }));
        return page;
    }
};

TEST(ChannelsLive, ATeammatesMentionReachesThePageAndTheListsBadge)
{
    LiveChannels live;
    const auto page = live.openDesign();
    const auto& id = page->channel().id;
    live.boClient->postMessageWithMentions(id, "@ana can you check the deck?", { live.ana.userID });
    ASSERT_TRUE(live.fixture.until([&] { return live.list().unseenMentionCount(id) == 1; }));
    EXPECT_EQ(page->unseenMentionCount(), 1);
    ASSERT_FALSE(page->messages().empty());
    EXPECT_EQ(page->messages().back().content, "@ana can you check the deck?");

    // Opening the chat marks it seen, here and on the server.
    page->setSubTab(CorvelleUI::ChannelSubTab::notes);
    EXPECT_EQ(live.list().unseenMentionCount(id), 0);
    ASSERT_TRUE(live.fixture.until([&] { return !live.fixture.backend.channels().rows("channel_seen").empty(); }));
}

TEST(ChannelsLive, AMentionWrittenWhileThePageWasAwayArrivesWhenItIsShownAgain)
{
    LiveChannels live;
    const auto page = live.openDesign();
    const auto& id = page->channel().id;
    page->stopRealtime();
    live.boClient->postMessageWithMentions(id, "@ana one", { live.ana.userID });
    live.boClient->postMessageWithMentions(id, "@ana two", { live.ana.userID });
    page->load();
    ASSERT_TRUE(live.fixture.until([&] { return live.list().unseenMentionCount(id) == 2; }));
    ASSERT_EQ(page->messages().size(), 2u);
    EXPECT_EQ(page->messages()[0].content, "@ana one");
    EXPECT_EQ(page->messages()[1].content, "@ana two");
}

TEST(ChannelsLive, ASignOutForgetsTheChannelsAndALateLoadBringsNothingBack)
{
    LiveChannels live;
    const auto page = live.openDesign();
    live.fixture.backend.channels().holdNextReply();
    live.list().load();
    ASSERT_TRUE(live.fixture.backend.channels().waitForHeld());
    live.area->signedInChanged(false);
    live.fixture.backend.channels().releaseHeld();
    live.fixture.settle();
    EXPECT_TRUE(live.list().channels().empty());
    EXPECT_EQ(live.list().phase(), ChannelsLoadPhase::idle);
    EXPECT_NE(live.list().pageViewModel(page->channel()), page);
}

} // namespace
