#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <Support/Json.h>
#include <VoiceClient/MockChatAgent.h>
#include <VoiceClient/VoiceTransportError.h>
#include <ZibboCore/ZibboEngine.h>
#include <ZibboCore/ZibboPrompt.h>
#include <ZibboCore/ZibboTools.h>

#include "TestSupport/FakeSpeechApi.h"
#include "ZibboCore/ZibboFixtures.h"

namespace ZibboTests {
namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;
using Store::ZibboMessage;
using Support::Json::json;
using VoiceClientTests::FakeSpeechApi;
using ZibboCore::ZibboEngine;
using ZibboCore::ZibboReply;
using Role = Store::ZibboMessage::Role;

constexpr const char* firstConversation = "conv-1";

FakeSpeechApi::ToolCall search(std::string id, std::string query, int limit = 8)
{
    return { std::move(id), "search_recordings", json { { "query", query }, { "limit", limit } }.dump() };
}

FakeSpeechApi::ToolCall listing(std::string id, std::string arguments)
{
    return { std::move(id), "list_recordings", std::move(arguments) };
}

// The engine over a real SQLite store, the real LiveTransport and curl, and the local fake of
// the chat API. The clock moves one second per reading, so stored messages keep their order.
class ZibboEngineOverFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.store->createConversation(conversationID, local(2026, 3, 8, 11));
        library.save({
            recording("d1", Kind::dictation, "Budget review with Ana about Lisbon", local(2026, 3, 2, 9), "Budget"),
            recording("c1", Kind::call, "Weekly sync with Ana about the roadmap", local(2026, 3, 3, 14), "Weekly sync",
                "Recap: roadmap agreed"),
            recording("n1", Kind::note, "Lisbon offsite ideas", local(2026, 3, 4, 8), "Offsite"),
        });
    }

    std::shared_ptr<ZibboEngine> makeEngine(std::shared_ptr<Store::ChatStoring> chat = nullptr)
    {
        auto clockReadings = readings;
        return std::make_shared<ZibboEngine>(chat ? chat : library.store, library.store, library.searcher,
            ZibboEngine::Transport::of(rig.transport),
            [clockReadings] { return local(2026, 3, 8, 12).addingSeconds(static_cast<double>((*clockReadings)++)); });
    }

    ZibboReply send(const std::string& question, const std::optional<std::string>& transcript = std::nullopt)
    {
        return engine->send(
            conversationID, question, transcript, [this](std::string_view status) { progress.emplace_back(status); });
    }

    std::vector<json> bodies() const
    {
        std::vector<json> result;
        for (const auto& request : rig.api.requests())
            result.push_back(json::parse(request.body));
        return result;
    }

    std::vector<std::pair<Role, std::string>> stored() const
    {
        std::vector<std::pair<Role, std::string>> result;
        for (const auto& message : library.store->messages(conversationID))
            result.emplace_back(message.role, message.content);
        return result;
    }

    std::vector<std::string> citedIDs() const
    {
        std::vector<std::string> ids;
        const auto messages = library.store->messages(conversationID);
        if (!messages.empty()) {
            for (const auto& source : messages.back().sources)
                ids.push_back(source.id);
        }
        return ids;
    }

    // A fresh conversation for the next case of a table.
    void startConversation()
    {
        conversationID = "conv-" + std::to_string(++conversations);
        library.store->createConversation(conversationID, local(2026, 3, 8, 11));
        progress.clear();
    }

    ZonePin zone { testZone };
    ScratchLibrary library;
    std::string conversationID = firstConversation;
    int conversations = 1;
    VoiceClientTests::TransportRig rig;
    std::shared_ptr<int> readings = std::make_shared<int>(0);
    std::shared_ptr<ZibboEngine> engine = makeEngine();
    std::vector<std::string> progress;
};

TEST_F(ZibboEngineOverFake, AnswersAtOnceWithOneCallAndNoSources)
{
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Hi! Ask me about your week."));
    EXPECT_EQ(send("hello"), (ZibboReply { "Hi! Ask me about your week.", {} }));

    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0]["messages"].size(), 2u);
    EXPECT_EQ(sent[0]["messages"][0]["role"], "system");
    EXPECT_EQ(sent[0]["messages"][0]["content"],
        ZibboCore::ZibboPrompt::system(local(2026, 3, 8, 12).addingSeconds(1), std::nullopt));
    EXPECT_EQ(sent[0]["messages"][1], (json { { "role", "user" }, { "content", "hello" } }));
    ASSERT_EQ(sent[0]["tools"].size(), 3u);
    EXPECT_EQ(sent[0]["tools"][0]["function"]["name"], "search_recordings");
    EXPECT_EQ(sent[0]["tools"][2]["function"]["name"], "list_recordings");

    EXPECT_EQ(stored(),
        (std::vector<std::pair<Role, std::string>> {
            { Role::user, "hello" }, { Role::assistant, "Hi! Ask me about your week." } }));
    EXPECT_TRUE(citedIDs().empty());
    EXPECT_TRUE(progress.empty());
}

TEST_F(ZibboEngineOverFake, RunsScriptedToolTurnsAndCitesTheDistinctRecordingsFound)
{
    struct Case {
        const char* name;
        std::vector<FakeSpeechApi::Reply> script;
        ZibboReply reply;
        std::vector<std::string> progress;
        std::vector<std::string> cited;
    };
    const std::vector<Case> cases {
        { "a search, then an answer",
            { FakeSpeechApi::toolCallCompletion({ search("call_1", "Lisbon") }),
                FakeSpeechApi::chatCompletion("You talked about Lisbon twice.") },
            { "You talked about Lisbon twice.", { "search_recordings" } }, { "Searching your recordings…" },
            { "n1", "d1" } },
        { "two searches with overlapping hits",
            { FakeSpeechApi::toolCallCompletion({ search("call_1", "Lisbon"), search("call_2", "Ana") }),
                FakeSpeechApi::toolCallCompletion({ search("call_3", "roadmap") }),
                FakeSpeechApi::chatCompletion("Ana, Lisbon and the roadmap.") },
            { "Ana, Lisbon and the roadmap.", { "search_recordings" } },
            { "Searching your recordings…", "Searching your recordings…", "Searching your recordings…" },
            { "n1", "d1", "c1" } },
        { "a listing and a search",
            { FakeSpeechApi::toolCallCompletion({ listing("call_1", R"({"kinds":["call"]})") }),
                FakeSpeechApi::toolCallCompletion({ search("call_2", "Lisbon") }),
                FakeSpeechApi::chatCompletion("One call, two mentions.") },
            { "One call, two mentions.", { "list_recordings", "search_recordings" } },
            { "Looking through your recordings…", "Searching your recordings…" }, { "c1", "n1", "d1" } },
        { "an unknown tool",
            { FakeSpeechApi::toolCallCompletion({ { "call_1", "send_email", "{}" } }),
                FakeSpeechApi::chatCompletion("I can only draft e-mails.") },
            { "I can only draft e-mails.", {} }, {}, {} },
        { "unreadable arguments",
            { FakeSpeechApi::toolCallCompletion({ { "call_1", "search_recordings", "{query: Lisbon" } }),
                FakeSpeechApi::chatCompletion("Let me try again later.") },
            { "Let me try again later.", { "search_recordings" } }, { "Searching your recordings…" }, {} },
        // Over the real transport an empty tool-call list reads as an answer of no text.
        { "an empty tool-call list", { FakeSpeechApi::toolCallCompletion({}) }, { "", {} }, {}, {} },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        startConversation();
        const auto before = rig.api.requestCount();
        for (const auto& reply : entry.script)
            rig.api.enqueue(reply);

        EXPECT_EQ(send("What about Lisbon?"), entry.reply);
        EXPECT_EQ(progress, entry.progress);
        EXPECT_EQ(rig.api.requestCount() - before, entry.script.size());
        EXPECT_EQ(stored(),
            (std::vector<std::pair<Role, std::string>> {
                { Role::user, "What about Lisbon?" }, { Role::assistant, entry.reply.text } }));
        EXPECT_EQ(citedIDs(), entry.cited);
    }
}

TEST_F(ZibboEngineOverFake, PairsEveryToolCallWithItsToolMessage)
{
    rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("call_a", "Lisbon"), { "call_b", "nope", "{}" } }));
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Done."));
    send("Lisbon?");

    const auto sent = bodies();
    ASSERT_EQ(sent.size(), 2u);
    const auto& messages = sent[1]["messages"];
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[2]["role"], "assistant");
    EXPECT_EQ(messages[2]["content"], "");
    ASSERT_EQ(messages[2]["tool_calls"].size(), 2u);
    EXPECT_EQ(messages[2]["tool_calls"][0]["id"], "call_a");
    EXPECT_EQ(messages[2]["tool_calls"][0]["function"]["arguments"], search("call_a", "Lisbon").arguments);
    EXPECT_EQ(messages[3]["role"], "tool");
    EXPECT_EQ(messages[3]["tool_call_id"], "call_a");
    EXPECT_EQ(messages[3]["content"],
        ZibboCore::ZibboTools::searchRecordings(search("", "Lisbon").arguments, *library.searcher).text);
    EXPECT_EQ(
        messages[4], (json { { "role", "tool" }, { "content", "Unknown tool: nope" }, { "tool_call_id", "call_b" } }));
    EXPECT_EQ(sent[1]["tools"].size(), 3u);
}

TEST_F(ZibboEngineOverFake, CitesTheFirstSixOfTenDistinctRecordings)
{
    std::vector<Recording> ten;
    for (int index = 0; index < 10; ++index) {
        ten.push_back(recording("z" + std::to_string(index), Kind::dictation, "zeppelin " + std::to_string(index),
            local(2026, 2, 1).addingSeconds(60.0 * index), "Z" + std::to_string(index)));
    }
    library.save(ten);
    rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("call_1", "zeppelin", 10) }));
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Ten zeppelins."));
    send("zeppelins?");

    const auto sources = library.store->messages(conversationID).back().sources;
    ASSERT_EQ(sources.size(), 6u);
    for (int index = 0; index < 6; ++index) {
        const std::string id = "z" + std::to_string(9 - index);
        EXPECT_EQ(sources[index],
            (Store::ZibboSource { id, "dictation", "Z" + std::to_string(9 - index),
                local(2026, 2, 1).addingSeconds(60.0 * (9 - index)) }));
    }
}

TEST_F(ZibboEngineOverFake, OffersToolsOnFourCallsThenAsksForAnAnswerWithoutThem)
{
    for (const bool finalAsksForTools : { false, true }) {
        SCOPED_TRACE(finalAsksForTools ? "the final call asks for tools again" : "the final call answers");
        startConversation();
        const auto before = rig.api.requestCount();
        rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("c0", "Lisbon") }));
        rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ listing("c1", R"({"kinds":["call"]})") }));
        rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("c2", "nothing-here") }));
        rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("c3", "Ana") }));
        rig.api.enqueue(finalAsksForTools ? FakeSpeechApi::toolCallCompletion({ search("c4", "more") })
                                          : FakeSpeechApi::chatCompletion("Here is what I found."));

        const auto reply = send("Tell me everything");
        const std::string answer
            = finalAsksForTools ? std::string(ZibboEngine::noClearAnswerText) : "Here is what I found.";
        EXPECT_EQ(reply, (ZibboReply { answer, { "search_recordings", "list_recordings" } }));
        EXPECT_EQ(progress.size(), 4u); // the fifth call's tools never run

        auto sent = bodies();
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(sent.size(), 5u);
        for (int call = 0; call < 4; ++call)
            EXPECT_EQ(sent[call]["tools"].size(), 3u) << call;
        EXPECT_FALSE(sent[4].contains("tools"));
        const auto& last = sent[4]["messages"];
        EXPECT_EQ(last.back(), (json { { "role", "system" }, { "content", ZibboEngine::answerNowText } }));
        // system, user, then four assistant + tool pairs, then the instruction.
        EXPECT_EQ(last.size(), 2u + 8u + 1u);
        EXPECT_EQ(stored().back(), (std::pair<Role, std::string> { Role::assistant, answer }));
        // Sources of every hit of the turn: the first search, the listing, the last search.
        EXPECT_EQ(citedIDs(), (std::vector<std::string> { "n1", "d1", "c1" }));
    }
}

TEST_F(ZibboEngineOverFake, AFailedModelCallStoresTheFailureAnswerAndGoesOutWithTheNextTurn)
{
    rig.api.enqueue(FakeSpeechApi::jsonReply(500, R"({"error":"boom"})"));
    EXPECT_THROW(send("first question"), VoiceClient::VoiceTransportError);
    EXPECT_EQ(stored(),
        (std::vector<std::pair<Role, std::string>> {
            { Role::user, "first question" }, { Role::assistant, std::string(ZibboEngine::modelFailureText) } }));
    EXPECT_TRUE(library.store->messages(conversationID).back().sources.empty());

    rig.api.enqueue(FakeSpeechApi::chatCompletion("Back again."));
    EXPECT_EQ(send("second question").text, "Back again.");
    const auto messages = bodies().back()["messages"];
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], (json { { "role", "user" }, { "content", "first question" } }));
    EXPECT_EQ(messages[2], (json { { "role", "assistant" }, { "content", ZibboEngine::modelFailureText } }));
    EXPECT_EQ(messages[3], (json { { "role", "user" }, { "content", "second question" } }));
}

TEST_F(ZibboEngineOverFake, AFailureAfterToolsRanStoresOnlyTheFailureAnswer)
{
    rig.api.enqueue(FakeSpeechApi::toolCallCompletion({ search("call_1", "Lisbon") }));
    rig.api.enqueue(FakeSpeechApi::jsonReply(200, "not json"));
    EXPECT_THROW(send("Lisbon?"), VoiceClient::VoiceTransportError);
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored().back().second, ZibboEngine::modelFailureText);
    EXPECT_TRUE(citedIDs().empty());
}

TEST_F(ZibboEngineOverFake, AStoppedModelCallIsAFailedOne)
{
    FakeSpeechApi::Reply slow = FakeSpeechApi::chatCompletion("too late");
    slow.held = true;
    rig.api.enqueue(slow);
    std::stop_source stopper;
    std::thread stopping([&] {
        while (rig.api.requestCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stopper.request_stop();
    });
    EXPECT_ANY_THROW(engine->send(conversationID, "wait", std::nullopt, {}, stopper.get_token()));
    stopping.join();
    rig.api.release();
    EXPECT_EQ(stored().back().second, ZibboEngine::modelFailureText);
}

// Refuses chosen writes and reads, and passes everything else to the real store.
class RefusingChatStore final : public Store::ChatStoring {
public:
    explicit RefusingChatStore(std::shared_ptr<Store::ChatStoring> inner)
        : inner(std::move(inner))
    {
    }
    Store::ChatConversation createConversation(const std::string& id, Support::Date at) override
    {
        return inner->createConversation(id, at);
    }
    std::vector<Store::ChatConversation> conversations() override
    {
        if (refuseConversations)
            throw std::runtime_error("refused");
        return inner->conversations();
    }
    std::optional<Store::ChatConversation> conversation(const std::string& id) override
    {
        return inner->conversation(id);
    }
    std::vector<Store::ChatConversation> conversationPage(const Store::ConversationPageRequest& request) override
    {
        return inner->conversationPage(request);
    }
    std::int64_t conversationCount(const Store::ConversationFilter& filter) override
    {
        return inner->conversationCount(filter);
    }
    std::vector<ZibboMessage> messagePage(const std::string& id, const std::optional<Store::ChatPageCursor>& before,
        std::int64_t limit) override
    {
        return inner->messagePage(id, before, limit);
    }
    void renameConversation(const std::string& id, const std::string& title) override
    {
        ++renames;
        if (refuseRename)
            throw std::runtime_error("refused");
        inner->renameConversation(id, title);
    }
    void deleteConversation(const std::string& id) override { inner->deleteConversation(id); }
    void appendMessage(const ZibboMessage& message) override
    {
        if (refuseContent && message.content == *refuseContent)
            throw std::runtime_error("refused");
        if (appendsAllowed == 0)
            throw std::runtime_error("disk full");
        --appendsAllowed;
        inner->appendMessage(message);
    }
    std::vector<ZibboMessage> messages(const std::string& id) override
    {
        if (refuseMessages)
            throw std::runtime_error("refused");
        return inner->messages(id);
    }
    std::vector<Store::ChatFolder> chatFolders() override { return inner->chatFolders(); }
    Store::ChatFolder createChatFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner->createChatFolder(id, name, at);
    }
    void renameChatFolder(const std::string& id, const std::string& name) override
    {
        inner->renameChatFolder(id, name);
    }
    void deleteChatFolder(const std::string& id) override { inner->deleteChatFolder(id); }
    void moveConversation(const std::string& id, const std::optional<std::string>& folder) override
    {
        inner->moveConversation(id, folder);
    }

    std::shared_ptr<Store::ChatStoring> inner;
    int appendsAllowed = 1000;
    bool refuseMessages = false;
    bool refuseConversations = false;
    bool refuseRename = false;
    std::optional<std::string> refuseContent;
    int renames = 0;
};

TEST_F(ZibboEngineOverFake, AStoreThatRefusesTheQuestionEndsTheTurnBeforeAnyModelCall)
{
    auto refusing = std::make_shared<RefusingChatStore>(library.store);
    refusing->appendsAllowed = 0;
    engine = makeEngine(refusing);
    EXPECT_THROW(send("hello"), std::runtime_error);
    EXPECT_EQ(rig.api.requestCount(), 0u);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ZibboEngineOverFake, StoreFailuresAfterTheQuestionLeaveTheFailureAnswer)
{
    // The history cannot be read: the failure answer is stored, nothing is asked.
    auto refusing = std::make_shared<RefusingChatStore>(library.store);
    refusing->refuseMessages = true;
    engine = makeEngine(refusing);
    EXPECT_THROW(send("one"), std::runtime_error);
    EXPECT_EQ(rig.api.requestCount(), 0u);
    refusing->refuseMessages = false;
    EXPECT_EQ(stored().back().second, ZibboEngine::modelFailureText);

    // The answer cannot be saved: the failure answer takes its place when that write works...
    startConversation();
    auto second = std::make_shared<RefusingChatStore>(library.store);
    engine = makeEngine(second);
    second->refuseContent = "lost answer";
    rig.api.enqueue(FakeSpeechApi::chatCompletion("lost answer"));
    EXPECT_THROW(send("two"), std::runtime_error);
    EXPECT_EQ(stored(),
        (std::vector<std::pair<Role, std::string>> {
            { Role::user, "two" }, { Role::assistant, std::string(ZibboEngine::modelFailureText) } }));

    // ...and when that fails too, the question stays alone and the first error is thrown.
    startConversation();
    second->appendsAllowed = 1; // the question; then the failure answer fails with "disk full"
    rig.api.enqueue(FakeSpeechApi::chatCompletion("lost answer"));
    try {
        send("three");
        ADD_FAILURE() << "the turn did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "refused");
    }
    EXPECT_EQ(stored(), (std::vector<std::pair<Role, std::string>> { { Role::user, "three" } }));
}

TEST_F(ZibboEngineOverFake, ALiveTranscriptEndsTheSystemMessage)
{
    const std::string transcript = "[00:01] Ana: the Lisbon budget\n[00:09] Me: agreed ";
    rig.api.enqueue(FakeSpeechApi::chatCompletion("She said the budget is fine."));
    EXPECT_EQ(send("What did Ana just say?", transcript).text, "She said the budget is fine.");
    const std::string system = bodies()[0]["messages"][0]["content"];
    EXPECT_TRUE(system.ends_with("\n\n" + std::string(ZibboCore::ZibboPrompt::coachParagraph) + "\n\n" + transcript));
}

TEST_F(ZibboEngineOverFake, CreateNoteDuringATurnSavesTheNoteWithoutCitingIt)
{
    rig.api.enqueue(FakeSpeechApi::toolCallCompletion(
        { { "call_1", "create_note", R"({"content":"Book the Lisbon flights\n- Friday"})" } }));
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Saved it."));
    EXPECT_EQ(send("yes, save it"), (ZibboReply { "Saved it.", { "create_note" } }));
    EXPECT_EQ(progress, (std::vector<std::string> { "Saving a note…" }));
    const auto notes = library.store->recordingsInPeriod(std::nullopt, std::nullopt, { Kind::note }, -1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.front().transcript, "Book the Lisbon flights\n- Friday");
    EXPECT_EQ(notes.front().title, "Book the Lisbon flights - Friday");
    EXPECT_TRUE(citedIDs().empty());
    EXPECT_EQ(bodies()[1]["messages"].back()["content"], "Note saved: Book the Lisbon flights - Friday");
}

TEST(ZibboEngineScripted, AnEmptyToolCallListIsFollowedByTheNextCall)
{
    ZonePin zone { testZone };
    ScratchLibrary library;
    const std::string conversationID = firstConversation;
    library.store->createConversation(conversationID, local(2026, 3, 8));
    auto agent = std::make_shared<VoiceClient::MockChatAgent>(std::vector<VoiceClient::AgentTurn> {
        VoiceClient::AgentTurn::toolCalls({}),
        VoiceClient::AgentTurn::toolCalls({}),
        VoiceClient::AgentTurn::toolCalls({}),
        VoiceClient::AgentTurn::toolCalls({}),
        VoiceClient::AgentTurn::content("  untrimmed answer \n"),
    });
    VoiceClientTests::TransportRig rig;
    ZibboEngine engine(
        library.store, library.store, library.searcher, { agent, rig.transport }, [] { return local(2026, 3, 8, 12); });
    EXPECT_EQ(
        engine.send(conversationID, "  question  ", std::nullopt, {}), (ZibboReply { "  untrimmed answer \n", {} }));

    const auto requests = agent->recordedRequests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].messages.back(),
        (VoiceClient::AgentMessage {
            VoiceClient::AgentMessage::Role::assistant, "", std::vector<VoiceClient::AgentToolCall> {} }));
    EXPECT_EQ(requests[1].messages[1].content, "  question  ");
    EXPECT_TRUE(requests[4].tools.empty());
    EXPECT_EQ(requests[4].messages.size(), 2u + 4u + 1u);
    EXPECT_EQ(library.store->messages(conversationID).back().content, "  untrimmed answer \n");
}

TEST(ZibboEngineSources, TakesTheFirstDistinctRecordingsUpToTheLimit)
{
    const auto at = Support::Date::fromSecondsSince1970(1000);
    const std::vector<Store::SearchHit> hits {
        { "a", Kind::call, at, "A", "" },
        { "b", Kind::note, at, std::nullopt, "" },
        { "a", Kind::call, at, "A again", "" },
        { "c", Kind::dictation, at, "", "" },
    };
    EXPECT_EQ(ZibboEngine::sources(hits, 6),
        (std::vector<Store::ZibboSource> {
            { "a", "call", "A", at }, { "b", "note", std::nullopt, at }, { "c", "dictation", "", at } }));
    EXPECT_EQ(ZibboEngine::sources(hits, 2).size(), 2u);
    EXPECT_TRUE(ZibboEngine::sources(hits, 0).empty());
}

// A chip names its recording as the library's row does: its title, else its text's first line.
TEST(ZibboEngineSources, NamesAnUntitledSourceByTheFirstLineOfItsRecordingsText)
{
    ScratchLibrary library;
    const auto at = Support::Date::fromSecondsSince1970(1000);
    const std::string longLine(150, 'x');
    library.save({
        { .id = "dict", .kind = Kind::dictation, .transcript = "\n\nSend the numbers to Ana\nand Bo", .createdAt = at },
        { .id = "spaces", .kind = Kind::note, .transcript = "  Pricing notes  \nmore", .createdAt = at },
        { .id = "long", .kind = Kind::dictation, .transcript = longLine, .createdAt = at },
        { .id = "empty", .kind = Kind::dictation, .transcript = "\n \n", .createdAt = at },
        { .id = "named", .kind = Kind::call, .transcript = "Hello there", .createdAt = at, .title = "Kickoff" },
    });
    struct Case {
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> named;
    };
    const std::vector<Case> cases {
        { "dict", std::nullopt, "Send the numbers to Ana" },
        { "spaces", "   ", "Pricing notes" },
        { "long", "", std::string(120, 'x') + "\u2026" },
        { "empty", std::nullopt, std::nullopt },
        { "gone", std::nullopt, std::nullopt },
        { "named", "Kickoff", "Kickoff" },
        { "named", "Its own title", "Its own title" },
    };
    for (const auto& one : cases) {
        std::vector<Store::ZibboSource> sources { { one.id, "dictation", one.title, at } };
        ZibboEngine::nameUntitled(sources, *library.store);
        EXPECT_EQ(sources.front().title, one.named) << one.id;
    }
}

class ZibboEngineTitles : public ZibboEngineOverFake {
protected:
    void append(Role role, const std::string& content)
    {
        library.store->appendMessage(ZibboMessage { "m" + std::to_string(++messageCount), conversationID, role, content,
            local(2026, 3, 8, 12).addingSeconds(messageCount), {} });
    }
    std::optional<std::string> title() const
    {
        for (const auto& conversation : library.store->conversations()) {
            if (conversation.id == conversationID)
                return conversation.title;
        }
        return std::nullopt;
    }
    int messageCount = 0;
};

TEST_F(ZibboEngineTitles, TitlesOnceFromTheFirstRealAnswerAndTheQuestionBeforeIt)
{
    append(Role::user, "first try");
    append(Role::assistant, std::string(ZibboEngine::modelFailureText));
    append(Role::user, "What about Lisbon?");
    append(Role::assistant, "You planned the offsite.");
    append(Role::user, "later question");
    append(Role::assistant, "later answer");
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Lisbon Offsite Plans"));

    engine->ensureTitle(conversationID);
    EXPECT_EQ(title(), "Lisbon Offsite Plans");
    const auto body = json::parse(rig.api.onlyRequest().body);
    EXPECT_EQ(body["messages"].back()["content"], "What about Lisbon?\nYou planned the offsite.");

    engine->ensureTitle(conversationID);
    EXPECT_EQ(rig.api.requestCount(), 1u);
    EXPECT_EQ(title(), "Lisbon Offsite Plans");
}

TEST_F(ZibboEngineTitles, LeavesAConversationAloneUntilItHasARealAnswer)
{
    // One message only, then only failure answers: nothing is asked.
    append(Role::user, "hello");
    engine->ensureTitle(conversationID);
    append(Role::assistant, std::string(ZibboEngine::modelFailureText));
    engine->ensureTitle(conversationID);
    engine->ensureTitle("no-such-conversation");
    EXPECT_EQ(rig.api.requestCount(), 0u);
    EXPECT_EQ(title(), std::nullopt);

    // A blank title or a failed title request changes nothing.
    append(Role::assistant, "A real answer");
    rig.api.enqueue(FakeSpeechApi::chatCompletion(" \n "));
    engine->ensureTitle(conversationID);
    rig.api.enqueue(FakeSpeechApi::jsonReply(500, "{}"));
    engine->ensureTitle(conversationID);
    EXPECT_EQ(title(), std::nullopt);
    EXPECT_EQ(rig.api.requestCount(), 2u);

    // An empty title counts as a title.
    library.store->renameConversation(conversationID, "");
    engine->ensureTitle(conversationID);
    EXPECT_EQ(rig.api.requestCount(), 2u);
}

TEST_F(ZibboEngineTitles, SwallowsEveryStoreFailure)
{
    append(Role::user, "What about Lisbon?");
    append(Role::assistant, "You planned the offsite.");
    auto refusing = std::make_shared<RefusingChatStore>(library.store);
    engine = makeEngine(refusing);

    refusing->refuseConversations = true;
    EXPECT_NO_THROW(engine->ensureTitle(conversationID));
    refusing->refuseConversations = false;
    refusing->refuseMessages = true;
    EXPECT_NO_THROW(engine->ensureTitle(conversationID));
    EXPECT_EQ(rig.api.requestCount(), 0u);
    refusing->refuseMessages = false;
    refusing->refuseRename = true;
    rig.api.enqueue(FakeSpeechApi::chatCompletion("Lisbon"));
    EXPECT_NO_THROW(engine->ensureTitle(conversationID));
    EXPECT_EQ(refusing->renames, 1);
    EXPECT_EQ(title(), std::nullopt);
}

} // namespace
} // namespace ZibboTests
