#include "Store/LibrarySyncQueries.h"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "StoreFixture.h"

namespace {

using AppCore::Recording;
using Store::ChatConversation;
using Store::GhostNameForSync;
using Store::StoreError;
using Store::ZibboMessage;
using StoreTesting::bareRecording;
using StoreTesting::RawConnection;
using StoreTesting::StoreFixture;

Support::Date seconds(double value)
{
    return Support::Date::fromSecondsSince1970(value);
}

class LibrarySyncQueries : public StoreFixture { };

TEST_F(LibrarySyncQueries, ReturnsRecordingsChangedStrictlyAfterTheCursorInTimeThenIdOrder)
{
    auto save = [&](const std::string& id, double updated) {
        Recording recording = bareRecording(id, Recording::Kind::note, "x", seconds(1));
        recording.updatedAt = seconds(updated);
        store->saveRecording(recording);
    };
    save("c", 20);
    save("a", 10);
    save("b", 20);

    const auto changed = store->recordingsChangedSince(seconds(10));
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].id, "b");
    EXPECT_EQ(changed[1].id, "c");
    EXPECT_EQ(changed[0], *store->recording("b"));
    EXPECT_TRUE(store->recordingsChangedSince(seconds(20)).empty());
}

TEST_F(LibrarySyncQueries, UpsertsConversationsAndReadsTheirChanges)
{
    store->upsertConversation("c1", std::nullopt, std::nullopt, seconds(1), seconds(5), seconds(5));
    store->upsertConversation("c2", std::string("Plano"), std::string("f"), seconds(2), seconds(3), seconds(3));
    store->upsertConversation("c2", std::string("Plano B"), std::nullopt, seconds(2), seconds(7), seconds(7));

    EXPECT_EQ(store->conversationsChangedSince(seconds(0)),
        (std::vector<ChatConversation> { { "c1", std::nullopt, std::nullopt, seconds(1), seconds(5) },
            { "c2", "Plano B", std::nullopt, seconds(2), seconds(7) } }));
    EXPECT_EQ(store->conversationsChangedSince(seconds(5)).size(), 1u);
    EXPECT_EQ(store->syncChangeTime(Store::SyncTable::conversations, "c2"), seconds(7));
    EXPECT_EQ(store->syncChangeTime(Store::SyncTable::conversations, "missing"), std::nullopt);
}

TEST_F(LibrarySyncQueries, UpsertsMessagesAsReceivedEvenWithoutTheirConversation)
{
    const std::string sources = R"([{"date":100.5,"id":"r1","kind":"call","title":"Café"}])";
    store->upsertMessage("m1", "no-such-conversation", "assistant", "first", seconds(10), sources);
    store->upsertMessage("m1", "no-such-conversation", "assistant", "second", seconds(10), sources);
    store->upsertMessage("m2", "c", "user", "question", seconds(20), std::nullopt);

    const auto messages = store->messagesCreatedSince(seconds(0));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, "m1");
    EXPECT_EQ(messages[0].content, "second");
    EXPECT_EQ(messages[0].role, ZibboMessage::Role::assistant);
    ASSERT_EQ(messages[0].sources.size(), 1u);
    EXPECT_EQ(messages[0].sources[0].title, "Café");
    EXPECT_EQ(messages[0].sources[0].date, seconds(100.5));
    EXPECT_TRUE(messages[1].sources.empty());
    EXPECT_EQ(store->messagesCreatedSince(seconds(10)).size(), 1u);
    EXPECT_EQ(RawConnection(databasePath()).text("SELECT sources FROM chat_messages WHERE id = 'm1';"), sources);

    EXPECT_EQ(store->syncChangeTime(Store::SyncTable::messages, "m2"), seconds(20));
    store->applyRemoteDeletion(Store::SyncTable::messages, "m2");
    store->applyRemoteDeletion(Store::SyncTable::messages, "missing");
    EXPECT_EQ(store->syncChangeTime(Store::SyncTable::messages, "m2"), std::nullopt);
}

TEST_F(LibrarySyncQueries, UpsertsFoldersAndAppliesANoteFolderTombstone)
{
    store->upsertNoteFolder("n", "Old", seconds(1), seconds(1));
    store->upsertNoteFolder("n", "New", seconds(2), seconds(2));
    store->upsertChatFolder("c", "Chats", seconds(3), seconds(3));
    EXPECT_EQ(store->noteFolders(), (std::vector<Store::NoteFolder> { { "n", "New", seconds(2) } }));
    EXPECT_EQ(RawConnection(databasePath()).text("SELECT name FROM chat_folders WHERE id = 'c';"), "Chats");

    Recording filed = bareRecording("r", Recording::Kind::note, "x", seconds(1));
    filed.folderID = "n";
    store->saveRecording(filed);
    store->deleteNoteFolder("n");
    EXPECT_EQ(store->recording("r")->folderID, std::nullopt);
}

TEST_F(LibrarySyncQueries, ReadsTheNameWithItsChangeTimeWithoutCreatingTheRow)
{
    EXPECT_EQ(store->ghostNameForSync(), (GhostNameForSync { std::nullopt, seconds(0) }));
    RawConnection raw(databasePath());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM ghost_identity;"), 0);

    raw.exec("INSERT INTO ghost_identity (id, name, adopted_at, last_activity_at) VALUES (1, 'Pip', 500.5, 600);");
    EXPECT_EQ(store->ghostNameForSync(), (GhostNameForSync { "Pip", seconds(500.5) }));

    const struct {
        const char* stored;
        double expected;
    } times[] = { { "1234.5", 1234.5 }, { "not a number", 500.5 }, { " 1234.5", 500.5 }, { "1234.5s", 500.5 } };
    for (const auto& time : times) {
        raw.exec(std::string("INSERT INTO settings_kv (key, value) VALUES ('library.meta.ghost_name.updated_at', '")
            + time.stored + "') ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
        EXPECT_EQ(store->ghostNameForSync().updatedAt, seconds(time.expected)) << time.stored;
    }

    // Without a name, an unreadable time falls back to 0.
    raw.exec("UPDATE ghost_identity SET name = NULL;");
    EXPECT_EQ(store->ghostNameForSync(), (GhostNameForSync { std::nullopt, seconds(0) }));
}

TEST_F(LibrarySyncQueries, AppliesARemoteNameWithTheRemoteTime)
{
    const Support::Date remote = Support::Date::fromMicrosecondsSince1970(1767225600123456);
    store->applyRemoteGhostName(std::string("Żółw"), remote);
    EXPECT_EQ(store->ghostNameForSync(), (GhostNameForSync { "Żółw", remote }));
    RawConnection raw(databasePath());
    EXPECT_EQ(raw.text("SELECT equipped_skin_id FROM ghost_identity WHERE id = 1;"), "skin_common");
    EXPECT_EQ(raw.text("SELECT value FROM settings_kv WHERE key = 'library.meta.ghost_name.updated_at';"),
        "1767225600.123456");

    raw.exec("UPDATE ghost_identity SET dormant = 1;");
    store->applyRemoteGhostName(std::nullopt, seconds(2000));
    EXPECT_EQ(store->ghostNameForSync(), (GhostNameForSync { std::nullopt, seconds(2000) }));
    EXPECT_EQ(raw.integer("SELECT dormant FROM ghost_identity WHERE id = 1;"), 1);
    EXPECT_EQ(raw.text("SELECT value FROM settings_kv WHERE key = 'library.meta.ghost_name.updated_at';"), "2000.0");
}

TEST_F(LibrarySyncQueries, RollsBackARemoteNameWhenItsTimeCannotBeStored)
{
    RawConnection raw(databasePath());
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings_kv BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(store->applyRemoteGhostName(std::string("Pip"), seconds(10)), StoreError);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM ghost_identity;"), 0);
}

TEST_F(LibrarySyncQueries, LooksUpManyChangeTimesAsTheSingleLookupDoes)
{
    using Store::SyncKey;
    using Store::SyncTable;
    store->upsertConversation("c1", std::nullopt, std::nullopt, seconds(1), seconds(5), seconds(5));
    store->upsertConversation("c2", std::nullopt, std::nullopt, seconds(1), seconds(6), seconds(6));
    store->upsertMessage("m1", "c1", "user", "hi", seconds(7), std::nullopt);
    store->upsertNoteFolder("f", "Notes", seconds(1), seconds(8));
    store->upsertChatFolder("f", "Chats", seconds(1), seconds(9));
    store->upsertChatFolder("g", "Chats", seconds(1), seconds(10));
    // A deletion made here stands for its row until it is sent, later than the row was.
    store->deleteConversation("c2");
    store->deleteChatFolder("g");
    struct Case {
        SyncTable table;
        std::vector<SyncKey> keys;
    };
    const Case cases[] = {
        { SyncTable::conversations, { { "c1", "" }, { "missing", "" }, { "c2", "" }, { "c1", "" } } },
        { SyncTable::messages, { { "m1", "" }, { "c1", "" } } },
        { SyncTable::folders, { { "f", "note" }, { "f", "chat" }, { "g", "chat" }, { "g", "note" }, { "f", "" } } },
        { SyncTable::recordings, { { "c1", "" } } },
        { SyncTable::dictionary, {} },
    };
    for (const auto& c : cases) {
        std::vector<std::optional<Support::Date>> single;
        for (const auto& key : c.keys)
            single.push_back(store->syncChangeTime(c.table, key.id, key.scope));
        EXPECT_EQ(store->syncChangeTimes(c.table, c.keys), single) << Store::queueName(c.table);
    }
    const auto conversations
        = store->syncChangeTimes(SyncTable::conversations, { { "c1", "" }, { "missing", "" }, { "c2", "" } });
    EXPECT_EQ(conversations[0], seconds(5));
    EXPECT_EQ(conversations[1], std::nullopt);
    ASSERT_TRUE(conversations[2]);
    EXPECT_GT(*conversations[2], seconds(6));
    EXPECT_EQ(store->syncChangeTimes(SyncTable::folders, { { "f", "note" }, { "f", "chat" } }),
        (std::vector<std::optional<Support::Date>> { seconds(8), seconds(9) }));
}

// Keys are read in shared statements of several hundred: a page of more than one statement's
// worth, with folders of both scopes, missing ids, queued deletions and ids that need quoting,
// gives what one lookup per key gives, in the keys' order.
TEST_F(LibrarySyncQueries, LooksUpAPageOfChangeTimesAcrossSeveralStatementsAsTheSingleLookupDoes)
{
    using Store::SyncKey;
    using Store::SyncTable;
    std::vector<SyncKey> keys;
    for (int i = 0; i < 1203; ++i) {
        const std::string id = fmt::format("{}-{}", i % 7 == 0 ? "o'dd \"ø\"" : "f", i);
        if (i % 3 == 0)
            store->upsertNoteFolder(id, "Notes", seconds(1), seconds(100 + i));
        else if (i % 3 == 1)
            store->upsertChatFolder(id, "Chats", seconds(1), seconds(100 + i));
        if (i % 11 == 0)
            store->deleteChatFolder(id);
        // Every third key is asked for in the scope it does not live in, or is missing.
        keys.push_back({ id, i % 2 == 0 ? "note" : "chat" });
    }
    std::vector<std::optional<Support::Date>> single;
    for (const auto& key : keys)
        single.push_back(store->syncChangeTime(SyncTable::folders, key.id, key.scope));
    ASSERT_GT(std::count(single.begin(), single.end(), std::nullopt), 0);
    ASSERT_GT(std::count_if(single.begin(), single.end(), [](const auto& time) { return time.has_value(); }), 0);
    EXPECT_EQ(store->syncChangeTimes(SyncTable::folders, keys), single);
    // Again, now that the statements are held ready.
    std::reverse(keys.begin(), keys.end());
    std::reverse(single.begin(), single.end());
    EXPECT_EQ(store->syncChangeTimes(SyncTable::folders, keys), single);

    // Every key of a page found, so that a key lost or moved at a statement's edge shows.
    std::vector<SyncKey> found;
    std::vector<std::optional<Support::Date>> foundTimes;
    for (int i = 0; i < 1001; ++i) {
        const std::string id = fmt::format("all-{}", i);
        store->upsertChatFolder(id, "Chats", seconds(1), seconds(5000 + i));
        if (i % 13 == 0)
            store->deleteChatFolder(id);
        found.push_back({ id, "chat" });
        foundTimes.push_back(store->syncChangeTime(SyncTable::folders, id, "chat"));
    }
    ASSERT_EQ(std::count(foundTimes.begin(), foundTimes.end(), std::nullopt), 0);
    EXPECT_EQ(store->syncChangeTimes(SyncTable::folders, found), foundTimes);
}

} // namespace
