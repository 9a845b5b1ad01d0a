#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CorvelleApp/SmokeAssistantCheck.h"
#include "CorvelleApp/SmokeHarness.h"
#include "Store/MemoryStore.h"
#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/MockTransport.h"

using CorvelleApp::shortestDecimal;

namespace {

// A chat store that refuses every call, as a database that cannot be written does.
class RefusingChats final : public Store::ChatStoring {
public:
    Store::ChatConversation createConversation(const std::string&, Support::Date) override { refuse(); }
    std::vector<Store::ChatConversation> conversations() override { refuse(); }
    std::optional<Store::ChatConversation> conversation(const std::string&) override { refuse(); }
    std::vector<Store::ChatConversation> conversationPage(const Store::ConversationPageRequest&) override { refuse(); }
    std::int64_t conversationCount(const Store::ConversationFilter&) override { refuse(); }
    std::vector<Store::ZibboMessage> messagePage(
        const std::string&, const std::optional<Store::ChatPageCursor>&, std::int64_t) override
    {
        refuse();
    }
    void renameConversation(const std::string&, const std::string&) override { refuse(); }
    void deleteConversation(const std::string&) override { refuse(); }
    void appendMessage(const Store::ZibboMessage&) override { refuse(); }
    std::vector<Store::ZibboMessage> messages(const std::string&) override { refuse(); }
    std::vector<Store::ChatFolder> chatFolders() override { refuse(); }
    Store::ChatFolder createChatFolder(const std::string&, const std::string&, Support::Date) override { refuse(); }
    void renameChatFolder(const std::string&, const std::string&) override { refuse(); }
    void deleteChatFolder(const std::string&) override { refuse(); }
    void moveConversation(const std::string&, const std::optional<std::string>&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw std::runtime_error("attempt to write a readonly database"); }
};

// The model answers the first `answered` requests through `inner`, then cannot be reached.
class ModelGoneAfter final : public VoiceClient::ChatTransport {
public:
    ModelGoneAfter(std::shared_ptr<VoiceClient::ChatTransport> inner, int answered)
        : inner_(std::move(inner))
        , answered_(answered)
    {
    }
    VoiceClient::AgentTurn agentTurn(const std::vector<VoiceClient::AgentMessage>& messages,
        const std::vector<VoiceClient::AgentToolSpec>& tools, std::stop_token stop) override
    {
        if (calls_++ >= answered_) {
            throw std::runtime_error("Could not connect to the server");
        }
        return inner_->agentTurn(messages, tools, stop);
    }

private:
    std::shared_ptr<VoiceClient::ChatTransport> inner_;
    int answered_;
    std::atomic<int> calls_ = 0;
};

} // namespace

TEST(SmokeHarness, WritesEachNumberAsTheShortestTextThatReadsBackTheSameDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases {
        { 0.99, "0.99" },
        { 1, "1" },
        { 0, "0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 0.0025, "0.0025" },
        { 1e-05, "1e-05" },
        { -0.5, "-0.5" },
        { 0.9912345678901234, "0.9912345678901234" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortestDecimal(c.value), c.text);
        EXPECT_EQ(std::strtod(shortestDecimal(c.value).c_str(), nullptr), c.value) << c.text;
    }
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::infinity()), "inf");
}

TEST(SmokeHarness, TheOverlayAndPerchFailureLineCarriesEveryValueAndEndsInTheArmFlag)
{
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(false, 0.995, 0.0025, 1, 0.1 + 0.2),
        "  ✗ overlay session/perch failed (session=false settle=0.995 forced=0.0025 climbed=1 "
        "released=0.30000000000000004 arm=true)");
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(true, 0.5, 0, 0.99, 0.01),
        "  ✗ overlay session/perch failed (session=true settle=0.5 forced=0 climbed=0.99 released=0.01 arm=true)");
}

TEST(SmokeHarness, TheAssistantLoopAnswersFromTheCorpusTakesANoteAndSaysSoInOneLine)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(CorvelleApp::checkAssistantLoop(
        [&](const std::string& line) { lines.push_back(line); }, { "one", "two", "three" }));
    EXPECT_EQ(lines, std::vector<std::string> { "  ✓ zibbo answers from the corpus, takes notes, and links its sources" });
    EXPECT_EQ(CorvelleApp::assistantLoopFailureLine({ .rows = 3, .requests = 4, .grounded = true, .note = false,
                  .sources = false }),
        "  ✗ zibbo loop failed (rows=3 requests=4 grounded=true note=false sources=false)");
}

TEST(SmokeHarness, EachAssistantLoopStepWhosePreconditionIsBrokenPrintsItsOwnLineAndEndsTheCheck)
{
    using Fixture = CorvelleApp::AssistantLoopFixture;
    struct Case {
        const char* broken;
        std::function<void(Fixture&)> breakIt;
        std::string line;
        // How many chat requests reached the agent before the check ended.
        std::size_t requests;
    };
    const std::vector<Case> cases {
        { "the chat store refuses every call",
            [](Fixture& fixture) { fixture.chats = std::make_shared<RefusingChats>(); },
            "  ✗ zibbo conversation create failed", 0 },
        { "the model cannot be reached",
            [](Fixture& fixture) { fixture.chat = std::make_shared<ModelGoneAfter>(fixture.transport, 0); },
            "  ✗ zibbo search exchange failed", 0 },
        { "the model goes away after the first exchange",
            [](Fixture& fixture) { fixture.chat = std::make_shared<ModelGoneAfter>(fixture.transport, 2); },
            "  ✗ zibbo note exchange failed", 2 },
    };
    for (const auto& c : cases) {
        auto fixture = CorvelleApp::makeAssistantLoopFixture({ "one" });
        c.breakIt(fixture);
        std::vector<std::string> lines;
        EXPECT_FALSE(CorvelleApp::runAssistantLoop([&](const std::string& line) { lines.push_back(line); }, fixture))
            << c.broken;
        EXPECT_EQ(lines, std::vector<std::string> { c.line }) << c.broken;
        EXPECT_EQ(fixture.agent->recordedRequests().size(), c.requests) << c.broken;
    }

    // The corpus gone: both exchanges finish, and the findings line says what was missing.
    auto fixture = CorvelleApp::makeAssistantLoopFixture({ "one" });
    fixture.store->deleteRecording("smoke-corpus");
    std::vector<std::string> lines;
    EXPECT_FALSE(CorvelleApp::runAssistantLoop([&](const std::string& line) { lines.push_back(line); }, fixture));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("  ✗ zibbo loop failed (rows=4 requests=4 ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" note=true sources=false)")) << lines[0];
}

TEST(SmokeHarness, TheCorpusSearchMatchesAnyLowerCasedWordNewestFirstUpToItsLimit)
{
    auto store = std::make_shared<Store::MemoryStore>();
    const auto save = [&](const std::string& id, const std::string& transcript, double at) {
        AppCore::Recording recording;
        recording.id = id;
        recording.transcript = transcript;
        recording.createdAt = recording.updatedAt = Support::Date::fromSecondsSince1970(at);
        store->saveRecording(recording);
    };
    save("old", "We ship the Aha loop first", 10);
    save("new", "the build stays green", 20);
    save("long", std::string(200, 'x') + " aha", 5);
    CorvelleApp::SmokeCorpusSearcher searcher(store);
    const auto ids = [&](const std::string& query, std::int64_t limit) {
        std::vector<std::string> found;
        for (const auto& hit : searcher.search(query, std::nullopt, std::nullopt, limit)) {
            found.push_back(hit.recordingID);
        }
        return found;
    };
    EXPECT_EQ(ids("AHA", 10), (std::vector<std::string> { "old", "long" }));
    EXPECT_EQ(ids("green aha", 10), (std::vector<std::string> { "new", "old", "long" }));
    EXPECT_EQ(ids("green aha", 1), std::vector<std::string> { "new" });
    EXPECT_TRUE(ids("aha", 0).empty());
    EXPECT_TRUE(ids("   \t", 10).empty());
    EXPECT_TRUE(ids("banana", 10).empty());
    const auto hits = searcher.search("aha", std::nullopt, std::nullopt, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].snippet, "We ship the Aha loop first") << "in its stored case";
    EXPECT_EQ(hits[1].snippet, std::string(160, 'x'));
}
