#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"
#include "Support/Json.h"

#include "Store/MemoryStore.h"
#include "StoreFixture.h"

namespace {

using StoreTesting::RawConnection;
using namespace Store;
using StoreTesting::testDate;
using Support::Date;
using Role = ZibboMessage::Role;

ZibboMessage message(std::string id, std::string conversationID, Role role, std::string content, Date createdAt,
    std::vector<ZibboSource> sources = {})
{
    return { std::move(id), std::move(conversationID), role, std::move(content), createdAt, std::move(sources) };
}

const std::vector<ZibboSource> twoSources {
    { "REC-1", "call", std::string("Reunião — orçamento 📈"), testDate(-100) },
    { "REC-2", "dictation", std::nullopt, Date::fromSecondsSince1970(1767225600.5) },
};

// ---- The sources text ----

TEST(ZibboSource, TheSourcesTextHasSortedKeysLeavesOutAnAbsentTitleAndReadsBackEqual)
{
    EXPECT_FALSE(ZibboSource::encodeList({}).has_value());
    const auto text = ZibboSource::encodeList(twoSources);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(R"({"date":1767225600.5,"id":"REC-2","kind":"dictation"})"), std::string::npos) << *text;
    EXPECT_EQ(text->rfind(R"([{"date":)", 0), 0u) << *text;
    EXPECT_EQ(ZibboSource::decodeList(text), twoSources);
}

TEST(ZibboSource, TextThatDoesNotDecodeInFullReadsAsNoSources)
{
    for (const char* text : { "", "not json", "{}", R"([{"id":"R","date":1}])", R"([{"id":"R","kind":"call"}])",
             R"([{"date":1,"id":"R","kind":"call"},{"date":"x","id":"S","kind":"note"}])",
             R"([{"date":1,"id":"R","kind":"call","title":7}])" }) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ZibboSource::decodeList(std::string(text)).empty());
    }
    EXPECT_TRUE(ZibboSource::decodeList(std::nullopt).empty());
    // A date no Date holds is refused, not wrapped or clamped.
    for (const char* text :
        { R"([{"date":1e300,"id":"R","kind":"call"}])", R"([{"date":-1e20,"id":"R","kind":"call"}])" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Support::Json::json::parse(text).at(0).get<ZibboSource>(), Support::Json::DecodeError);
        EXPECT_TRUE(ZibboSource::decodeList(std::string(text)).empty());
    }
    EXPECT_EQ(ZibboSource::decodeList(std::string(R"([{"date":1,"id":"R","kind":"call","title":null}])")),
        (std::vector<ZibboSource> { { "R", "call", std::nullopt, Date::fromSecondsSince1970(1) } }));
}

TEST(ZibboSource, ItsJsonUsesTheFieldNamesAndRoleTextsAreExact)
{
    const Support::Json::json json = twoSources[0];
    EXPECT_EQ(json.dump(),
        std::string(R"({"id":"REC-1","kind":"call","title":"Reunião — orçamento 📈","date":)")
            + Support::Json::json(twoSources[0].date.secondsSince1970()).dump() + "}");
    EXPECT_EQ(json.get<ZibboSource>(), twoSources[0]);

    EXPECT_EQ(toString(Role::assistant), "assistant");
    EXPECT_EQ(roleFromString("user"), Role::user);
    EXPECT_FALSE(roleFromString("Assistant").has_value());
}

// ---- The contract both stores keep ----

// Each store implementation joins the contract suite with one factory here.
using ChatStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<ChatStoring>>;

class ChatStoringContract : public testing::TestWithParam<ChatStoreFactory> {
protected:
    std::shared_ptr<ChatStoring> store = GetParam().make();

    std::vector<std::string> conversationIDs()
    {
        std::vector<std::string> ids;
        for (const auto& conversation : store->conversations())
            ids.push_back(conversation.id);
        return ids;
    }
};

TEST_P(ChatStoringContract, ANewConversationHasNoTitleNoFolderAndBothTimesGiven)
{
    EXPECT_TRUE(store->conversations().empty());
    const auto created = store->createConversation("C-1", testDate(1));
    const ChatConversation expected { "C-1", std::nullopt, std::nullopt, testDate(1), testDate(1) };
    EXPECT_EQ(created, expected);
    EXPECT_EQ(store->conversations(), std::vector<ChatConversation> { expected });
}

TEST_P(ChatStoringContract, MessagesKeepEveryFieldAndTheirSourcesOldestFirst)
{
    store->createConversation("C-1", testDate(0));
    const auto question = message("M-1", "C-1", Role::user, "O que ficou combinado? 🤔", testDate(1));
    const auto reply
        = message("M-2", "C-1", Role::assistant, "**Três** próximos passos…\n- um", testDate(2), twoSources);
    store->appendMessage(reply);
    store->appendMessage(question);

    EXPECT_EQ(store->messages("C-1"), (std::vector<ZibboMessage> { question, reply }));
    EXPECT_TRUE(store->messages("C-unknown").empty());
}

TEST_P(ChatStoringContract, AppendingAMessageMovesItsConversationToTheMessageTimeEvenWhenEarlier)
{
    store->createConversation("C-old", testDate(10));
    store->createConversation("C-new", testDate(20));
    EXPECT_EQ(conversationIDs(), (std::vector<std::string> { "C-new", "C-old" }));

    store->appendMessage(message("M-1", "C-old", Role::user, "hi", testDate(30)));
    EXPECT_EQ(conversationIDs(), (std::vector<std::string> { "C-old", "C-new" }));
    EXPECT_EQ(store->conversations().at(0).updatedAt, testDate(30));

    store->appendMessage(message("M-2", "C-old", Role::user, "back in time", testDate(5)));
    EXPECT_EQ(store->conversations().at(1).updatedAt, testDate(5));
    EXPECT_EQ(store->conversations().at(1).createdAt, testDate(10));
}

TEST_P(ChatStoringContract, AMessageForAMissingConversationIsKeptWithoutCreatingOne)
{
    store->appendMessage(message("M-1", "C-ghost", Role::user, "orphan", testDate(1)));
    EXPECT_TRUE(store->conversations().empty());
    EXPECT_EQ(store->messages("C-ghost").size(), 1u);
}

TEST_P(ChatStoringContract, AppendingAStoredMessageIdFailsAndLeavesTheConversationTime)
{
    store->createConversation("C-1", testDate(0));
    store->appendMessage(message("M-1", "C-1", Role::user, "first", testDate(1)));
    EXPECT_ANY_THROW(store->appendMessage(message("M-1", "C-1", Role::assistant, "again", testDate(9))));
    EXPECT_EQ(store->conversations().at(0).updatedAt, testDate(1));
    EXPECT_EQ(store->messages("C-1").size(), 1u);
}

TEST_P(ChatStoringContract, RenamingAndFilingAConversationKeepItsTimeAndPlace)
{
    store->createConversation("C-a", testDate(1));
    store->createConversation("C-b", testDate(2));
    store->renameConversation("C-a", "Planejamento · Q3 🗓️");
    store->moveConversation("C-a", std::string("F-1"));
    store->renameConversation("C-unknown", "nothing");
    store->moveConversation("C-unknown", std::string("F-1"));

    const auto conversations = store->conversations();
    ASSERT_EQ(conversations.size(), 2u);
    EXPECT_EQ(conversations[1],
        (ChatConversation {
            "C-a", std::string("Planejamento · Q3 🗓️"), std::string("F-1"), testDate(1), testDate(1) }));

    store->moveConversation("C-a", std::nullopt);
    EXPECT_FALSE(store->conversations().at(1).folderID.has_value());
}

TEST_P(ChatStoringContract, PagesOfConversationsSkipAndRepeatNothingAcrossTiesOnTheirUpdateTime)
{
    // Twelve conversations, three at each of four times, created in a shuffled order.
    std::vector<std::string> expected;
    for (int time = 4; time >= 1; --time)
        for (const char* letter : { "c", "b", "a" })
            expected.push_back(std::string("C-") + std::to_string(time) + letter);
    for (const auto& id : { "C-2b", "C-4a", "C-1c", "C-3a", "C-4c", "C-2a", "C-1a", "C-3c", "C-4b", "C-1b", "C-2c",
             "C-3b" })
        store->createConversation(id, testDate(std::stoi(std::string(id).substr(2, 1))));
    for (const int size : { 1, 2, 5, 12, 50 }) {
        std::vector<std::string> paged;
        std::optional<ChatPageCursor> after;
        for (int page = 0; page < 20; ++page) {
            const auto rows = store->conversationPage({ {}, after, size });
            for (const auto& row : rows)
                paged.push_back(row.id);
            if (rows.size() < static_cast<std::size_t>(size))
                break;
            after = ChatPageCursor { rows.back().updatedAt, rows.back().id };
        }
        EXPECT_EQ(paged, expected) << "pages of " << size;
    }
    EXPECT_TRUE(store->conversationPage({ {}, std::nullopt, 0 }).empty());
    EXPECT_EQ(store->conversationPage({ {}, std::nullopt, -1 }).size(), 12u);
    EXPECT_EQ(store->conversationCount({}), 12);
}

TEST_P(ChatStoringContract, TheFolderAndDateFiltersIncludeTheirBoundsAndTheCountFollowsThem)
{
    store->createConversation("C-early", testDate(1));
    store->createConversation("C-low", testDate(2));
    store->createConversation("C-mid", testDate(3));
    store->createConversation("C-high", testDate(4));
    store->createConversation("C-late", testDate(5));
    store->moveConversation("C-low", std::string("F-1"));
    store->moveConversation("C-high", std::string("F-1"));
    store->moveConversation("C-late", std::string("F-1"));
    store->moveConversation("C-mid", std::string("F-2"));
    const auto ids = [&](const ConversationFilter& filter, std::optional<ChatPageCursor> after = std::nullopt) {
        std::vector<std::string> found;
        for (const auto& row : store->conversationPage({ filter, after, 50 }))
            found.push_back(row.id);
        return found;
    };
    struct Case {
        const char* name;
        ConversationFilter filter;
        std::vector<std::string> expected;
    };
    const Case cases[] {
        { "all", {}, { "C-late", "C-high", "C-mid", "C-low", "C-early" } },
        { "a folder hides the unfiled", { std::string("F-1"), {}, {} }, { "C-late", "C-high", "C-low" } },
        { "both bounds included", { {}, testDate(2), testDate(4) }, { "C-high", "C-mid", "C-low" } },
        { "folder and range", { std::string("F-1"), testDate(2), testDate(4) }, { "C-high", "C-low" } },
        { "an empty folder", { std::string("F-none"), {}, {} }, {} },
        { "a range of one instant", { {}, testDate(3), testDate(3) }, { "C-mid" } },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ids(test.filter), test.expected) << test.name;
        EXPECT_EQ(store->conversationCount(test.filter), static_cast<std::int64_t>(test.expected.size())) << test.name;
    }
    // A cursor inside a bounded range, and one past its latest bound.
    EXPECT_EQ(ids({ {}, testDate(2), testDate(4) }, ChatPageCursor { testDate(4), "C-high" }),
        (std::vector<std::string> { "C-mid", "C-low" }));
    EXPECT_EQ(ids({ {}, testDate(2), testDate(4) }, ChatPageCursor { testDate(9), "C-z" }),
        (std::vector<std::string> { "C-high", "C-mid", "C-low" }));
}

TEST_P(ChatStoringContract, MessagePagesGiveTheNewestBeforeTheCursorOldestFirstWithTheirSources)
{
    store->createConversation("C-1", testDate(0));
    std::vector<std::string> all;
    for (int i = 0; i < 9; ++i) {
        // Two messages share each time but the last: ties keep the order they were stored in.
        const auto id = "M-" + std::to_string(i);
        store->appendMessage(message(id, "C-1", i % 2 ? Role::assistant : Role::user, "text " + std::to_string(i),
            testDate(1 + i / 2), i == 8 ? twoSources : std::vector<ZibboSource> {}));
        all.push_back(id);
    }
    store->appendMessage(message("X-1", "C-other", Role::user, "elsewhere", testDate(3)));
    const auto ids = [](const std::vector<ZibboMessage>& messages) {
        std::vector<std::string> found;
        for (const auto& item : messages)
            found.push_back(item.id);
        return found;
    };
    const auto newest = store->messagePage("C-1", std::nullopt, 4);
    EXPECT_EQ(ids(newest), (std::vector<std::string> { "M-5", "M-6", "M-7", "M-8" }));
    EXPECT_EQ(newest.back().sources, twoSources);
    std::vector<std::string> walked = ids(newest);
    auto cursor = ChatPageCursor { newest.front().createdAt, newest.front().id };
    while (true) {
        const auto older = store->messagePage("C-1", cursor, 3);
        if (older.empty())
            break;
        auto page = ids(older);
        walked.insert(walked.begin(), page.begin(), page.end());
        cursor = ChatPageCursor { older.front().createdAt, older.front().id };
    }
    EXPECT_EQ(walked, all);
    EXPECT_EQ(ids(store->messagePage("C-1", std::nullopt, -1)), all);
    EXPECT_TRUE(store->messagePage("C-unknown", std::nullopt, 10).empty());

    // An answer stored at its question's very time still comes after it.
    store->createConversation("C-tie", testDate(0));
    store->appendMessage(message("Z-question", "C-tie", Role::user, "q", testDate(7)));
    store->appendMessage(message("A-answer", "C-tie", Role::assistant, "a", testDate(7)));
    EXPECT_EQ(ids(store->messagePage("C-tie", std::nullopt, 10)), (std::vector<std::string> { "Z-question", "A-answer" }));
    EXPECT_EQ(ids(store->messagePage("C-tie", ChatPageCursor { testDate(7), "A-answer" }, 10)),
        std::vector<std::string> { "Z-question" });
}

TEST_P(ChatStoringContract, OneConversationIsReadByItsIdWithItsTitleFolderAndTimes)
{
    store->createConversation("C-a", testDate(1));
    store->createConversation("C-b", testDate(2));
    store->renameConversation("C-a", "<b>kickoff</b> &amp; notes");
    store->moveConversation("C-a", std::string("F-1"));
    store->appendMessage(message("M-1", "C-a", Role::user, "hi", testDate(3)));

    EXPECT_EQ(store->conversation("C-a"),
        (ChatConversation { "C-a", std::string("<b>kickoff</b> &amp; notes"), std::string("F-1"), testDate(1),
            testDate(3) }));
    EXPECT_EQ(store->conversation("C-b"),
        (ChatConversation { "C-b", std::nullopt, std::nullopt, testDate(2), testDate(2) }));
    EXPECT_EQ(store->conversation("C-unknown"), std::nullopt);
    store->deleteConversation("C-a");
    EXPECT_EQ(store->conversation("C-a"), std::nullopt);
}

TEST_P(ChatStoringContract, DeletingAConversationTakesAllItsMessagesAndOnlyThose)
{
    store->createConversation("C-1", testDate(0));
    store->createConversation("C-2", testDate(0.5));
    store->appendMessage(message("M-1", "C-1", Role::user, "a", testDate(1)));
    store->appendMessage(message("M-2", "C-1", Role::assistant, "b", testDate(2)));
    store->appendMessage(message("M-3", "C-2", Role::user, "c", testDate(3)));

    store->deleteConversation("C-1");
    store->deleteConversation("C-unknown");
    EXPECT_EQ(conversationIDs(), std::vector<std::string> { "C-2" });
    EXPECT_TRUE(store->messages("C-1").empty());
    EXPECT_EQ(store->messages("C-2").size(), 1u);
}

TEST_P(ChatStoringContract, ChatFoldersComeOldestFirstAndDeletingOneUnfilesItsConversations)
{
    EXPECT_TRUE(store->chatFolders().empty());
    const auto later = store->createChatFolder("F-2", "Später", testDate(2));
    const auto earlier = store->createChatFolder("F-1", "Clientes 💼", testDate(1));
    EXPECT_EQ(earlier, (ChatFolder { "F-1", "Clientes 💼", testDate(1) }));
    store->renameChatFolder("F-2", "Arquivo");
    store->renameChatFolder("F-unknown", "nothing");
    EXPECT_EQ(
        store->chatFolders(), (std::vector<ChatFolder> { earlier, ChatFolder { "F-2", "Arquivo", later.createdAt } }));

    store->createConversation("C-1", testDate(3));
    store->createConversation("C-2", testDate(4));
    store->moveConversation("C-1", std::string("F-1"));
    store->moveConversation("C-2", std::string("F-2"));
    store->appendMessage(message("M-1", "C-1", Role::user, "kept", testDate(5)));

    store->deleteChatFolder("F-1");
    EXPECT_EQ(store->chatFolders().size(), 1u);
    const auto conversations = store->conversations();
    ASSERT_EQ(conversations.size(), 2u);
    EXPECT_EQ(conversations[0].id, "C-1");
    EXPECT_FALSE(conversations[0].folderID.has_value());
    EXPECT_EQ(conversations[0].updatedAt, testDate(5));
    EXPECT_EQ(conversations[1].folderID, std::optional<std::string>("F-2"));
    EXPECT_EQ(store->messages("C-1").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ChatStoringContract,
    testing::Values(
        ChatStoreFactory { "Memory", [] { return std::shared_ptr<ChatStoring>(std::make_shared<MemoryStore>()); } },
        ChatStoreFactory {
            "SQLite", [] { return std::shared_ptr<ChatStoring>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

// ---- What only the database does ----

class SQLiteChatTables : public testing::Test {
protected:
    std::shared_ptr<StoreTesting::ScratchStore> scratch = std::make_shared<StoreTesting::ScratchStore>();
    SQLiteStore& store = *scratch->store;
};

TEST_F(SQLiteChatTables, CreatingAConversationOrFolderWithAUsedIdFails)
{
    store.createConversation("C-1", testDate(1));
    store.createChatFolder("F-1", "Um", testDate(1));
    EXPECT_THROW(store.createConversation("C-1", testDate(2)), StoreError);
    EXPECT_THROW(store.createChatFolder("F-1", "Dois", testDate(2)), StoreError);
    EXPECT_EQ(store.conversations().at(0).createdAt, testDate(1));
    EXPECT_EQ(store.chatFolders().at(0).name, "Um");
}

TEST_F(SQLiteChatTables, SourcesAreStoredAsTheirTextOrNull)
{
    store.appendMessage(message("M-none", "C", Role::user, "q", testDate(1)));
    store.appendMessage(message("M-two", "C", Role::assistant, "a", testDate(2), twoSources));
    EXPECT_FALSE(
        RawConnection(scratch->path()).text("SELECT sources FROM chat_messages WHERE id = 'M-none';").has_value());
    EXPECT_EQ(RawConnection(scratch->path()).text("SELECT sources FROM chat_messages WHERE id = 'M-two';"),
        ZibboSource::encodeList(twoSources));
    EXPECT_EQ(RawConnection(scratch->path()).text("SELECT role FROM chat_messages WHERE id = 'M-two';"),
        std::optional<std::string>("assistant"));
}

TEST_F(SQLiteChatTables, DamagedRowsReadAsUserMessagesWithoutSources)
{
    RawConnection(scratch->path())
        .exec("INSERT INTO chat_messages (id, conversation_id, role, content, created_at, sources) VALUES "
              "('M-1', 'C', 'system', 'intact text', 1.25, 'not json'), "
              "('M-2', 'C', 'assistant', 'no kind', 2.5, '[{\"date\":1,\"id\":\"R\"}]');");
    const auto messages = store.messages("C");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], message("M-1", "C", Role::user, "intact text", Date::fromSecondsSince1970(1.25)));
    EXPECT_EQ(messages[1], message("M-2", "C", Role::assistant, "no kind", Date::fromSecondsSince1970(2.5)));
}

TEST_F(SQLiteChatTables, ASourceListThatCannotBeEncodedIsDroppedAndTheMessageKept)
{
    const std::vector<ZibboSource> broken { { "REC-1", "call", std::string("bad \xff byte"), testDate(1) } };
    EXPECT_FALSE(ZibboSource::encodeList(broken).has_value());
    store.appendMessage(message("M-1", "C", Role::assistant, "reply", testDate(1), broken));
    const auto messages = store.messages("C");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].sources.empty());
    EXPECT_EQ(messages[0].content, "reply");
}

TEST_F(SQLiteChatTables, AFailedConversationDeleteKeepsItsMessages)
{
    store.createConversation("C-1", testDate(0));
    store.appendMessage(message("M-1", "C-1", Role::user, "a", testDate(1)));
    RawConnection(scratch->path())
        .exec("CREATE TRIGGER refuse_delete BEFORE DELETE ON chat_conversations "
              "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    EXPECT_THROW(store.deleteConversation("C-1"), StoreError);
    EXPECT_EQ(store.messages("C-1").size(), 1u);
    EXPECT_EQ(store.conversations().size(), 1u);
}

} // namespace
