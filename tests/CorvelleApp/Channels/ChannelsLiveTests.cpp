// The channel list and a page as the application builds them, over the real accounts area, the
// real channel client and the real realtime client (BeastWebSocket) against the local fake
// backend and its realtime peer, with a second user writing through a client of their own.

#include <algorithm>

#include <gtest/gtest.h>

#include "AccountKit/FakeBackend.h"
#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "ChannelsKit/ChannelAskContext.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/AccountsFixture.h"
#include "CorvelleApp/Channels/ChannelsArea.h"
#include "CorvelleApp/Desktop/ActionServices.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Speech/SpeechServices.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleUI/Hub/AccountModel.h"
#include "CorvelleUI/Settings/UserEmailStore.h"
#include "Support/Observable.h"
#include "Support/Sleeper.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/VoiceTransport.h"

#include <nlohmann/json.hpp>

namespace {

using namespace AccountsAreaTesting;
using CorvelleUI::ChannelsLoadPhase;

struct LiveChannels {
    AccountsFixture fixture;
    AccountKit::AuthSession ana = fixture.sessionFor("ana@example.com");
    AccountKit::AuthSession bo = fixture.sessionFor("bo@example.com");
    // With manual time the feeds' reconnect waits and the page's restart wait move only when the
    // test advances the clock.
    std::shared_ptr<Support::ManualClock> manualClock;
    std::shared_ptr<Support::Clock> clock;
    std::shared_ptr<Support::Sleeper> sleeper;
    std::unique_ptr<CorvelleApp::ChannelsArea> area;
    std::shared_ptr<ChannelsKit::ChannelsClient> boClient;

    explicit LiveChannels(bool manualTime = false, std::shared_ptr<Support::UserDefaults> defaults = nullptr)
    {
        if (manualTime) {
            manualClock = std::make_shared<Support::ManualClock>(Support::Date::now());
            clock = manualClock;
            sleeper = std::make_shared<Support::ManualSleeper>(manualClock);
        } else {
            clock = std::make_shared<Support::SystemClock>();
            sleeper = std::make_shared<Support::SystemSleeper>();
        }
        fixture.storeSession(ana);
        area = std::make_unique<CorvelleApp::ChannelsArea>(CorvelleApp::ChannelsArea::Dependencies {
            .config = fixture.area->config(),
            .identityProvider = fixture.area->channelsIdentityProvider(),
            .forceRefresh = fixture.area->channelsForcedIdentityProvider(),
            .http = fixture.curl->transport(),
            .settings = fixture.settings,
            .executor = fixture.executor,
            .mainQueue = fixture.mainQueue,
            .clock = clock,
            .sleeper = sleeper,
            .realtimeBaseURL = fixture.backend.realtimeURL(),
            .defaults = std::move(defaults),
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
        page->feed().load();
        EXPECT_TRUE(fixture.until([&] {
            for (const auto connection : fixture.backend.realtime().connectionsOf(ana.userID)) {
                if (fixture.backend.realtime().hasJoined(connection, "channel:" + channel.id)) {
                    return page->feed().phase() == ChannelsLoadPhase::loaded;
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
    const auto& id = page->context().channel().id;
    live.boClient->postMessageWithMentions(id, "@ana can you check the deck?", { live.ana.userID });
    ASSERT_TRUE(live.fixture.until([&] { return live.list().unseenMentionCount(id) == 1; }));
    EXPECT_EQ(page->seen().unseenMentionCount(), 1);
    ASSERT_FALSE(page->messages().empty());
    EXPECT_EQ(page->messages().back().content, "@ana can you check the deck?");

    // Opening the chat marks it seen, here and on the server.
    page->setSubTab(CorvelleUI::ChannelSubTab::notes);
    EXPECT_EQ(live.list().unseenMentionCount(id), 0);
    ASSERT_TRUE(live.fixture.until([&] { return !live.fixture.backend.channels().rows("channel_seen").empty(); }));
}

// The list follows the account from its phase at launch: a user signed in from the start has
// the list loaded though the hub was never shown (the ghost's menu asks whether there are
// channels); a signed-out one sends nothing until signing in.
TEST(ChannelsLive, FollowingTheAccountLoadsTheListWhenSignedInFromTheStart)
{
    using Phase = CorvelleUI::AccountModel::Phase;
    for (const bool signedInAtLaunch : { true, false }) {
        SCOPED_TRACE(signedInAtLaunch ? "signed in at launch" : "signed out at launch");
        LiveChannels live;
        live.area->client()->createChannel("design");
        const auto listed = [&] { return live.list().channels().size() == 1; };
        Support::Observable<Phase> phase(
            signedInAtLaunch ? Phase { Phase::Kind::signedIn, "ana@example.com" } : Phase {});
        live.area->followAccount(phase);
        if (signedInAtLaunch) {
            EXPECT_TRUE(live.fixture.until(listed));
            EXPECT_EQ(live.area->shareTargets().size(), 1U);
        } else {
            live.fixture.settle();
            EXPECT_FALSE(listed());
            phase.set(Phase { Phase::Kind::signedIn, "ana@example.com" });
            EXPECT_TRUE(live.fixture.until(listed));
        }
    }
}

TEST(ChannelsLive, OffersOneShareTargetPerListedChannelInTheListsOrder)
{
    LiveChannels live;
    EXPECT_TRUE(live.area->shareTargets().empty());
    live.area->client()->createChannel("design");
    live.area->client()->createChannel("launch");
    live.area->signedInChanged(true);
    ASSERT_TRUE(live.fixture.until([&] { return live.list().channels().size() == 2; }));
    const auto targets = live.area->shareTargets();
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0], (CorvelleUI::ChannelShareTarget { live.list().channels()[0].id, "design", {} }));
    EXPECT_EQ(targets[1].channelName, "launch");
    EXPECT_EQ(targets[1].id(), live.list().channels()[1].id);
    live.area->signedInChanged(false);
    EXPECT_TRUE(live.area->shareTargets().empty());
}

TEST(ChannelsLive, AMentionWrittenWhileThePageWasAwayArrivesWhenItIsShownAgain)
{
    LiveChannels live;
    const auto page = live.openDesign();
    const auto& id = page->context().channel().id;
    page->feed().stopRealtime();
    live.boClient->postMessageWithMentions(id, "@ana one", { live.ana.userID });
    live.boClient->postMessageWithMentions(id, "@ana two", { live.ana.userID });
    page->feed().load();
    ASSERT_TRUE(live.fixture.until([&] { return live.list().unseenMentionCount(id) == 2; }));
    ASSERT_EQ(page->messages().size(), 2u);
    EXPECT_EQ(page->messages()[0].content, "@ana one");
    EXPECT_EQ(page->messages()[1].content, "@ana two");
}

TEST(ChannelsLive, AFeedThatGaveUpIsStartedAgainAndBringsWhatWasWrittenMeanwhile)
{
    LiveChannels live(/*manualTime=*/true);
    const auto page = live.openDesign();
    const auto& id = page->context().channel().id;
    auto& realtime = live.fixture.backend.realtime();
    const auto first = realtime.connectionsOf(live.ana.userID);
    ASSERT_EQ(first.size(), 1u);

    // The socket drops and every rejoin is refused: the client gives up after its retries.
    realtime.refuseJoins(true);
    realtime.drop(first[0]);
    ASSERT_TRUE(live.fixture.until([&] {
        live.manualClock->advance(std::chrono::milliseconds(250));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return page->feed().realtimeDegraded();
    })) << "never degraded";

    // Meanwhile Bo writes; once joins are taken again the page's own restart rejoins and catches up.
    realtime.refuseJoins(false);
    live.boClient->postMessageWithMentions(id, "@ana while you were away", { live.ana.userID });
    std::static_pointer_cast<Support::ManualSleeper>(live.sleeper)->waitForSleepers(1);
    live.manualClock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(live.fixture.until([&] { return live.list().unseenMentionCount(id) == 1; })) << "no catch-up";
    EXPECT_FALSE(page->feed().realtimeDegraded());
    EXPECT_EQ(page->messages().back().content, "@ana while you were away");
    bool rejoined = false;
    for (const auto connection : realtime.connectionsOf(live.ana.userID)) {
        rejoined = rejoined || (connection != first[0] && realtime.hasJoined(connection, "channel:" + id));
    }
    EXPECT_TRUE(rejoined);
}

TEST(ChannelsLive, BadRepliesGiveTheFailedPhaseOrTheTextAndKeepTheDraft)
{
    LiveChannels live;
    const auto page = live.openDesign();
    auto& tables = live.fixture.backend.channels();

    // A reload whose messages come back malformed, without their fields, or as a 503 fails.
    for (const auto& fault : std::vector<std::function<void()>> {
             [&] { tables.replaceNextBody("[{\"id\": "); },
             [&] { tables.replaceNextBody(R"([{"content":"no id or channel"}])"); },
             [&] { tables.failNext(1, 503, R"({"message":"upstream"})"); },
         }) {
        live.fixture.settle();
        // The member listing answers first; the fault lands on the messages.
        tables.holdNextReply();
        page->feed().reload();
        ASSERT_TRUE(live.fixture.until([&] { return tables.waitForHeld(std::chrono::milliseconds(1)); }));
        fault();
        tables.releaseHeld();
        ASSERT_TRUE(live.fixture.until([&] { return page->feed().phase() != CorvelleUI::ChannelsLoadPhase::loading; }));
        EXPECT_EQ(page->feed().phase(), CorvelleUI::ChannelsLoadPhase::failed);
    }

    page->feed().reload();
    ASSERT_TRUE(live.fixture.until([&] { return page->feed().phase() == CorvelleUI::ChannelsLoadPhase::loaded; }));
    // The reload's last step, the seen record, comes back before the send.
    ASSERT_TRUE(live.fixture.until([&] {
        const auto requests = tables.requests();
        return !requests.empty() && requests.back().path.find("channel_seen") != std::string::npos;
    }));
    live.fixture.settle();

    // A send that meets a 500 gives the text back with its picked mention.
    page->chat().setMessageDraft("hi @b");
    page->chat().insertMention(CorvelleUI::ChannelMemberDisplay { live.bo.userID, "bo@example.com", "member" });
    tables.failNext(1, 500, R"({"message":"boom"})");
    page->chat().sendMessage();
    ASSERT_TRUE(live.fixture.until([&] { return !page->chat().isSending(); }));
    EXPECT_EQ(page->chat().messageDraft(), "hi @bo");
    ASSERT_EQ(page->chat().mentionTokens().size(), 1u);
    EXPECT_EQ(page->chat().mentionTokens()[0].userID, live.bo.userID);
    ASSERT_TRUE(page->chat().messageError().has_value());
    EXPECT_FALSE(page->chat().messageError()->empty());
    for (const auto& message : page->messages()) {
        EXPECT_NE(message.id.rfind("temp-", 0), 0u) << "the optimistic row is rolled back";
    }
}

TEST(ChannelsLive, ARoleTheProgramDoesNotKnowReadsAsAPlainMember)
{
    LiveChannels live;
    const auto page = live.openDesign();
    auto& tables = live.fixture.backend.channels();
    const auto& id = page->context().channel().id;
    live.area->client()->updateMemberRole(id, live.bo.userID, ChannelsKit::ChannelRole::admin);
    live.fixture.settle();

    // The backend names a role the program has no word for (where it held Bo as an admin); the
    // page still loads, and Bo keeps no power he may not have.
    const nlohmann::json members = nlohmann::json::array({
        { { "channel_id", id }, { "user_id", live.ana.userID }, { "role", "owner" } },
        { { "channel_id", id }, { "user_id", live.bo.userID }, { "role", "superuser" } },
    });
    tables.replaceNextBody(members.dump(), "channel_members?");
    page->feed().reload();
    ASSERT_TRUE(live.fixture.until([&] { return page->feed().phase() != ChannelsLoadPhase::loading; }));
    live.fixture.settle();
    EXPECT_EQ(page->feed().phase(), ChannelsLoadPhase::loaded);
    EXPECT_EQ(page->context().myRole(), ChannelsKit::ChannelRole::owner);
    const auto displays = page->context().memberDisplays();
    const auto bo = std::find_if(
        displays.begin(), displays.end(), [&](const auto& display) { return display.userID == live.bo.userID; });
    ASSERT_NE(bo, displays.end());
    EXPECT_EQ(bo->role, "member");
}

TEST(ChannelsLive, AfterASignOutTheNextUserSeesOnlyTheirOwnChannels)
{
    LiveChannels live;
    const auto page = live.openDesign();
    live.boClient->createChannel("bo's own");
    live.area->signedInChanged(false);
    EXPECT_TRUE(live.list().channels().empty());
    live.fixture.storeSession(live.bo);
    live.area->signedInChanged(true);
    ASSERT_TRUE(live.fixture.until([&] { return live.list().phase() == CorvelleUI::ChannelsLoadPhase::loaded; }));
    std::vector<std::string> names;
    for (const auto& channel : live.list().channels()) {
        names.push_back(channel.name);
    }
    // Bo is a member of Ana's "design" and owns "bo's own"; Ana's page is not handed on.
    EXPECT_EQ(names, (std::vector<std::string> { "design", "bo's own" }));
    EXPECT_EQ(live.list().identity()->userID, live.bo.userID);
    EXPECT_NE(live.list().pageViewModel(live.list().channels()[0]), page);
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
    EXPECT_NE(live.list().pageViewModel(page->context().channel()), page);
}

} // namespace

TEST(ChannelsLive, AFollowUpOpensInTheDesktopsMailClientWithTheStoredAddress)
{
    TestSupport::ScratchFolder scratch { "channels-mail" };
    const auto defaults = std::make_shared<Support::UserDefaults>(scratch.path() / "settings.json");
    ASSERT_TRUE((CorvelleUI::UserEmailStore { defaults }.write("ana@example.com")));
    LiveChannels live(false, defaults);
    const auto page = live.openDesign();
    const ZibboCore::EmailDraft draft { .id = "d1", .to = { "bo@example.com" }, .subject = "Follow-up: design" };

    // Before the desktop's services are made there is no mail client to open.
    page->tasks().sendFollowUpEmail(draft);
    ASSERT_TRUE(live.fixture.until([&] { return page->tasks().followUpError().has_value(); }));
    EXPECT_EQ(page->tasks().followUpError(), "Couldn't open the email composer.");

    const auto mail = std::make_shared<CorvelleApp::MockEmailComposer>();
    live.area->setEmailComposer(mail);
    page->tasks().sendFollowUpEmail(draft);
    ASSERT_TRUE(live.fixture.until([&] { return !mail->composed().empty(); }));
    live.fixture.settle();
    EXPECT_EQ(mail->composed().at(0).draft, draft);
    EXPECT_EQ(mail->composed().at(0).selfEmail, "ana@example.com") << "the stored address, read once";
    EXPECT_EQ(page->tasks().followUpError(), std::nullopt);

    mail->setResult(CorvelleApp::ActionError { .kind = CorvelleApp::ActionError::Kind::noMailClient });
    page->tasks().sendFollowUpEmail(draft);
    ASSERT_TRUE(live.fixture.until([&] { return page->tasks().followUpError().has_value(); }));
    EXPECT_EQ(mail->composed().size(), 2u);
}

// The companion's answer through the application's own transport: the speech service's fake
// behind the backend's functions, reached with the signed-in user's token.
namespace {

struct AskingChannels : LiveChannels {
    CorvelleAppTests::FakeSpeechService api { CorvelleAppTests::FakeSpeechService::Realtime::refused };
    TestSupport::ScratchFolder scratch { "channels-ask" };
    std::shared_ptr<Support::UserDefaults> defaults
        = std::make_shared<Support::UserDefaults>(scratch.path() / "settings.json");
    std::unique_ptr<CorvelleApp::SpeechServices> speech;

    AskingChannels()
    {
        api.mountProxyFunctions(fixture.backend);
        speech = std::make_unique<CorvelleApp::SpeechServices>(CorvelleApp::SpeechServices::Dependencies {
            .defaults = defaults,
            .variable = [](const std::string&) { return std::optional<std::string>(); },
            .executor = fixture.executor,
            .clock = std::make_shared<Support::SystemClock>(),
            .proxy = CorvelleApp::SpeechServices::ProxyRoute {
                fixture.area->config().functionsBaseURL, fixture.area->refreshingAccessTokenProvider() },
            .http = fixture.curl,
        });
        area->setChatTransport(std::dynamic_pointer_cast<VoiceClient::ChatTransport>(speech->transport()));
    }

    // Asks in the page's chat and waits for the ask to end.
    void ask(CorvelleUI::ChannelPageViewModel& page, const std::string& question)
    {
        page.chat().setMessageDraft(question);
        page.chat().sendMessage();
        ASSERT_TRUE(fixture.until([&] { return !page.chat().isSending() && !page.chat().zibboThinking(); })) << question;
    }
};

TEST(ChannelsAsk, TheCompanionAnswersFromThePageTheOpenTaskTheSharedCallAndTheChat)
{
    AskingChannels live;
    const auto page = live.openDesign();
    const auto& id = page->context().channel().id;
    live.area->client()->upsertPage(id, "Launch plan: the beta goes out this month.");
    live.area->client()->createTask(id, "Draft the launch brief", ChannelsKit::ChannelTaskStatus::todo, std::nullopt,
        std::nullopt, 0);
    live.area->client()->createSession(id, std::nullopt, std::nullopt, "Kickoff with design", "channel", {});
    live.boClient->postMessage(id, "The deck is in the shared drive.");
    ASSERT_TRUE(live.fixture.until([&] { return page->messages().size() == 1; }));
    page->feed().refresh();
    ASSERT_TRUE(live.fixture.until([&] { return !page->feed().isRefreshing() && page->tasks().list().size() == 1; }));
    live.api.scriptChats({ "We ship Friday." });

    live.ask(*page, "@zibbo what did we decide?");

    const auto bodies = live.api.chatBodies();
    ASSERT_FALSE(bodies.empty());
    const auto body = nlohmann::json::parse(bodies.back());
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"], ChannelsKit::ChannelAskContext::personaPrompt);
    const std::string prompt = body["messages"][1]["content"];
    for (const auto* part : { "Launch plan: the beta goes out this month.", "Draft the launch brief",
             "Kickoff with design", "The deck is in the shared drive.", "what did we decide?" }) {
        EXPECT_NE(prompt.find(part), std::string::npos) << part;
    }
    EXPECT_FALSE(body.contains("tools"));

    ASSERT_FALSE(page->messages().empty());
    const auto& answer = page->messages().back();
    EXPECT_EQ(answer.authorKind, "zibbo");
    EXPECT_EQ(answer.onBehalfOf, live.ana.userID);
    EXPECT_EQ(answer.content.rfind("We ship Friday.", 0), 0u) << answer.content;
    const std::string attribution = "· asked by ana — searched 1 calls";
    EXPECT_EQ(answer.content.substr(answer.content.size() - attribution.size()), attribution) << answer.content;
    EXPECT_EQ(page->chat().zibboAskError(), std::nullopt);
    // The teammate reads it as the channel's message.
    const auto seen = live.boClient->listMessages(id);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().id, answer.id);
}

TEST(ChannelsAsk, AnEmptyOrFailedAnswerSaysTheCompanionCouldNotAnswer)
{
    AskingChannels live;
    const auto page = live.openDesign();
    live.api.scriptChats({ "" });
    live.ask(*page, "@zibbo anything?");
    EXPECT_EQ(page->chat().zibboAskError(), "Zibbo couldn't answer right now.");

    live.api.fail(CorvelleAppTests::FakeSpeechService::Failure::serverError);
    live.ask(*page, "@zibbo and now?");
    EXPECT_EQ(page->chat().zibboAskError(), "Zibbo couldn't answer right now.");
    for (const auto& message : page->messages()) {
        EXPECT_NE(message.authorKind, "zibbo") << message.content;
    }
    EXPECT_EQ(page->messages().size(), 2u) << "both questions stay posted";
}

} // namespace
