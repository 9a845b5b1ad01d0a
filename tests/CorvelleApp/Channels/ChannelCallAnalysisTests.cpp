// A shared call's analysis as the application makes it: the channel's lens, the summary prompt
// and one chat turn through the application's own transport (the speech service's fake behind
// the backend's functions), and the recording's two requests relayed to a channel's calls tab.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelsKit/ChannelCallSummary.h"
#include "ChannelsKit/ChannelLensResolver.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/AccountsFixture.h"
#include "CorvelleApp/Channels/ChannelsArea.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Speech/SpeechServices.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "Support/Sleeper.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/AgentMessage.h"
#include "VoiceClient/VoiceTransport.h"

namespace {

using namespace AccountsAreaTesting;

struct AnalysingChannels {
    AccountsFixture fixture;
    AccountKit::AuthSession ana = fixture.sessionFor("ana@example.com");
    CorvelleAppTests::FakeSpeechService api { CorvelleAppTests::FakeSpeechService::Realtime::refused };
    TestSupport::ScratchFolder scratch { "channel-call-analysis" };
    std::shared_ptr<Support::UserDefaults> defaults
        = std::make_shared<Support::UserDefaults>(scratch.path() / "settings.json");
    std::unique_ptr<CorvelleApp::ChannelsArea> area;
    std::unique_ptr<CorvelleApp::SpeechServices> speech;
    std::shared_ptr<VoiceClient::ChatTransport> chat;

    AnalysingChannels()
    {
        fixture.storeSession(ana);
        api.mountProxyFunctions(fixture.backend);
        area = std::make_unique<CorvelleApp::ChannelsArea>(CorvelleApp::ChannelsArea::Dependencies {
            .config = fixture.area->config(),
            .identityProvider = fixture.area->channelsIdentityProvider(),
            .forceRefresh = fixture.area->channelsForcedIdentityProvider(),
            .http = fixture.curl->transport(),
            .settings = fixture.settings,
            .executor = fixture.executor,
            .mainQueue = fixture.mainQueue,
            .clock = std::make_shared<Support::SystemClock>(),
            .sleeper = std::make_shared<Support::SystemSleeper>(),
            .realtimeBaseURL = fixture.backend.realtimeURL(),
        });
        speech = std::make_unique<CorvelleApp::SpeechServices>(CorvelleApp::SpeechServices::Dependencies {
            .defaults = defaults,
            .variable = [](const std::string&) { return std::optional<std::string>(); },
            .executor = fixture.executor,
            .clock = std::make_shared<Support::SystemClock>(),
            .proxy = CorvelleApp::SpeechServices::ProxyRoute {
                fixture.area->config().functionsBaseURL, fixture.area->refreshingAccessTokenProvider() },
            .http = fixture.curl,
        });
        chat = std::dynamic_pointer_cast<VoiceClient::ChatTransport>(speech->transport());
        area->setChatTransport(chat);
    }
    ~AnalysingChannels()
    {
        if (area->viewModel()) {
            area->viewModel()->reset();
        }
        fixture.settle();
    }

    std::optional<CorvelleUI::CallEnrichment> enrich(ChannelsKit::ChannelsService& service,
        const ChannelsKit::WovenTranscript& weave, const std::optional<ChannelsKit::MeetingType>& type)
    {
        return CorvelleApp::ChannelsArea::enrichSharedCall(service, *chat, weave, type, {});
    }
    // The one user message of the latest chat request.
    std::string lastPrompt() const
    {
        const auto bodies = api.chatBodies();
        if (bodies.empty()) {
            return {};
        }
        const auto body = nlohmann::json::parse(bodies.back());
        EXPECT_EQ(body["messages"].size(), 1u);
        EXPECT_EQ(body["messages"][0]["role"], "user");
        EXPECT_TRUE(!body.contains("tools") || body["tools"].empty()) << "no tools offered";
        return body["messages"][0]["content"];
    }
};

ChannelsKit::WovenTranscript analysisWeave()
{
    ChannelsKit::WovenTranscript weave;
    weave.lines.push_back(ChannelsKit::WovenLine { .speakerLabel = "a", .text = "We close the deal Friday." });
    weave.lines.push_back(ChannelsKit::WovenLine { .speakerLabel = "b", .text = "Budget is approved." });
    return weave;
}

// Counts its lens lists; fails them when told to.
class LensCountingService final : public ChannelsKit::ChannelsService {
public:
    int lists = 0;
    bool fails = false;
    std::vector<ChannelsKit::ChannelLens> lenses;

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override { return { "t", "u-a", "a@example.com" }; }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsKit::ChannelsError::server("unused"); }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { throw ChannelsKit::ChannelsError::server("unused"); }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus, std::optional<std::int64_t>,
        const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsKit::ChannelsError::server("unused");
    }
    std::vector<ChannelsKit::ChannelLens> listLenses(const std::string&, std::stop_token) override
    {
        ++lists;
        if (fails) {
            throw ChannelsKit::ChannelsError::server("down");
        }
        return lenses;
    }
};

// Answers every turn with the given one.
class FixedTurnChat final : public VoiceClient::ChatTransport {
public:
    explicit FixedTurnChat(VoiceClient::AgentTurn turn)
        : turn_(std::move(turn))
    {
    }
    VoiceClient::AgentTurn agentTurn(
        const std::vector<VoiceClient::AgentMessage>&, const std::vector<VoiceClient::AgentToolSpec>&, std::stop_token) override
    {
        return turn_;
    }

private:
    VoiceClient::AgentTurn turn_;
};

TEST(ChannelCallAnalysis, AsksOnceWithTheLinesTheLensAndThePlaybookAndReadsTheReply)
{
    AnalysingChannels live;
    live.api.scriptChats({ "SUMMARY: They agreed.\nNOTE: None\nPERFORMANCE: Clear." });
    LensCountingService lenses;
    lenses.lenses = { ChannelsKit::ChannelLens {
        .id = "lens-1", .channelID = "c1", .name = "Risk", .instructions = "Focus on risks.", .playbook = "- Name the risk owner" } };
    const ChannelsKit::MeetingType sales { .id = "t1", .channelID = "c1", .name = "Sales", .lensRef = "lens-1" };
    const auto result = live.enrich(lenses, analysisWeave(), sales);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (CorvelleUI::CallEnrichment { "They agreed.", "", "Clear." }));
    EXPECT_EQ(lenses.lists, 1);
    const auto prompt = live.lastPrompt();
    const auto [instructions, playbook]
        = ChannelsKit::ChannelLensResolver::resolve(std::string("lens-1"), lenses.lenses, sales);
    EXPECT_EQ(prompt, ChannelsKit::ChannelCallSummary::summaryPrompt(analysisWeave().lines, instructions, playbook));
    EXPECT_NE(prompt.find("a: We close the deal Friday.\nb: Budget is approved."), std::string::npos);
    EXPECT_NE(prompt.find("Apply this lens when you summarize: Focus on risks."), std::string::npos);
    EXPECT_NE(prompt.find("Playbook:\n- Name the risk owner\n"), std::string::npos);

    // Without a lens of its own, a type named Sales is judged by the Sales call playbook.
    live.api.scriptChats({ "SUMMARY: again" });
    const ChannelsKit::MeetingType plain { .id = "t2", .channelID = "c1", .name = "Sales" };
    ASSERT_TRUE(live.enrich(lenses, analysisWeave(), plain));
    EXPECT_EQ(lenses.lists, 1);
    EXPECT_NE(live.lastPrompt().find(ChannelsKit::ChannelPlaybookTemplates::sales.playbook), std::string::npos);
}

TEST(ChannelCallAnalysis, ABuiltInLensListsNothingAndAFailedListStillAsks)
{
    AnalysingChannels live;
    live.api.scriptChats({ "SUMMARY: one", "SUMMARY: two", "SUMMARY: three" });
    LensCountingService lenses;
    const ChannelsKit::MeetingType builtin { .id = "t1", .channelID = "c1", .name = "Sync", .lensRef = "builtin.lens_sales" };
    ASSERT_TRUE(live.enrich(lenses, analysisWeave(), builtin));
    EXPECT_EQ(lenses.lists, 0);
    EXPECT_NE(live.lastPrompt().find(ChannelsKit::ChannelPlaybookTemplates::sales.playbook), std::string::npos);

    lenses.fails = true;
    auto custom = builtin;
    custom.lensRef = "lens-gone";
    const auto result = live.enrich(lenses, analysisWeave(), custom);
    EXPECT_EQ(lenses.lists, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->summary, "two");

    ASSERT_TRUE(live.enrich(lenses, analysisWeave(), std::nullopt));
    EXPECT_EQ(live.lastPrompt(),
        ChannelsKit::ChannelCallSummary::summaryPrompt(analysisWeave().lines, std::nullopt, std::nullopt));
    EXPECT_EQ(live.api.chatBodies().size(), 3u);
}

TEST(ChannelCallAnalysis, AFailedEmptyOrToolCallTurnGivesNoResult)
{
    AnalysingChannels live;
    LensCountingService lenses;
    live.api.scriptChats({ "" });
    EXPECT_EQ(live.enrich(lenses, analysisWeave(), std::nullopt), std::nullopt);
    live.api.fail(CorvelleAppTests::FakeSpeechService::Failure::serverError);
    EXPECT_EQ(live.enrich(lenses, analysisWeave(), std::nullopt), std::nullopt);

    FixedTurnChat tools(VoiceClient::AgentTurn::toolCalls({ VoiceClient::AgentToolCall { .id = "1", .name = "search" } }));
    EXPECT_EQ(CorvelleApp::ChannelsArea::enrichSharedCall(lenses, tools, analysisWeave(), std::nullopt, {}),
        std::nullopt);
    FixedTurnChat free(VoiceClient::AgentTurn::content("Just prose."));
    EXPECT_EQ(CorvelleApp::ChannelsArea::enrichSharedCall(lenses, free, analysisWeave(), std::nullopt, {}),
        (CorvelleUI::CallEnrichment { "Just prose.", "", "" }));
}

TEST(ChannelCallAnalysis, TheRelaysReachANeverOpenedChannelsCallsTabAndDropUnknownOnes)
{
    AnalysingChannels live;
    const auto created = live.area->client()->createChannel("Design");
    live.area->signedInChanged(true);
    ASSERT_TRUE(live.fixture.until([&] { return live.area->viewModel()->channels().size() == 1; }));
    const auto relayOverride = live.area->onAnalysisOverride();
    const auto relayRequest = live.area->onRequestAnalysis();

    relayOverride("no-such-channel", "s1", std::string("custom"), std::vector<std::string> { "u-b" }, std::nullopt);
    relayRequest("no-such-channel", "s1");
    live.fixture.settle();

    relayOverride(created.id, "s1", std::string("custom"), std::vector<std::string> { "u-b" }, std::string("u-b"));
    const auto channel = live.area->viewModel()->channelWithID(created.id);
    ASSERT_TRUE(channel);
    const auto calls = live.area->viewModel()->pageViewModel(*channel)->callsViewModel();
    EXPECT_EQ(calls->analysis()->overrides().at("s1"),
        (CorvelleUI::ChannelCallsViewModel::AnalysisOverride {
            std::string("custom"), std::vector<std::string> { "u-b" }, std::string("u-b") }));
    EXPECT_TRUE(calls->enrich()) << "the application's analysis reaches the tab";

    // A request for a session of that channel loads the tab first.
    relayRequest(created.id, "s1");
    ASSERT_TRUE(live.fixture.until([&] { return calls->hasLoaded(); }));
}

} // namespace
