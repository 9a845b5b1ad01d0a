#include <gtest/gtest.h>

#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "Store/SQLiteStore.h"
#include "SyncTestFixture.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using namespace LibrarySync;
using LibrarySyncTests::makeRecording;

struct AdapterFixture : ::testing::Test {
    Date t0 = Date::fromSecondsSince1970(1'700'000'000);
    TestSupport::ScratchFolder folder { "adapter" };
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>(t0);
    std::shared_ptr<Store::SQLiteStore> store = std::make_shared<Store::SQLiteStore>(
        (folder / "library.sqlite").string(), Store::SQLiteStore::IndexCheck::whileOpening, clock);
    LibrarySyncStoreAdapter adapter { store };

    // A local write at `time` on this computer's clock.
    void saveAt(Date time, const AppCore::Recording& recording)
    {
        clock->setNow(time);
        store->saveRecording(recording);
    }
};

LibraryRecordingDTO remoteRecording(const std::string& id, Date time)
{
    LibraryRecordingDTO row;
    row.id = id;
    row.kind = "call";
    row.transcript = "remote";
    row.durationSeconds = 3;
    row.createdAt = time;
    row.updatedAt = time;
    return row;
}

TEST_F(AdapterFixture, ReportsChangedRowsAfterTheKeysetInTimeThenIdOrder)
{
    for (const char* id : { "c", "a", "b" })
        saveAt(t0, makeRecording(id, t0));
    saveAt(t0.addingSeconds(-1), makeRecording("early", t0));
    saveAt(t0.addingSeconds(0.000001), makeRecording("late", t0));

    std::string order;
    for (const auto& row : adapter.changedRecordings({ t0, "a" }, 50))
        order += row.id + " ";
    EXPECT_EQ(order, "b c late ");
    EXPECT_EQ(adapter.changedRecordings({}, 2).size(), 2u);
    EXPECT_EQ(adapter.changedRecordings({}, 50).front().id, "early");
}

TEST_F(AdapterFixture, CarriesHighlightsMoodsAndKindsBothWays)
{
    auto local = makeRecording("r1", t0);
    local.highlights = std::vector<std::int64_t> {};
    local.audioRef = "take.wav";
    store->saveRecording(local);
    const auto sent = adapter.changedRecordings({}, 50);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].highlights, "[]");
    EXPECT_FALSE(sent[0].mood);

    struct Case {
        std::optional<std::string> highlights;
        std::optional<std::vector<std::int64_t>> stored;
        std::optional<std::string> mood;
        std::optional<AppCore::Mood> storedMood;
        std::string kind;
        AppCore::Recording::Kind storedKind;
    };
    const Case cases[] = {
        { "[]", std::vector<std::int64_t> {}, "up", AppCore::Mood::up, "call", AppCore::Recording::Kind::call },
        { "[3,-7]", std::vector<std::int64_t> { 3, -7 }, "sideways", std::nullopt, "memo",
            AppCore::Recording::Kind::dictation },
        { "", std::nullopt, std::nullopt, std::nullopt, "note", AppCore::Recording::Kind::note },
        { "[1.5]", std::nullopt, "heavy", AppCore::Mood::heavy, "call", AppCore::Recording::Kind::call },
    };
    double later = 5;
    for (const auto& c : cases) {
        auto row = remoteRecording("r1", t0.addingSeconds(later++));
        row.highlights = c.highlights;
        row.mood = c.mood;
        row.kind = c.kind;
        adapter.applyRemoteRecording(row);
        const auto stored = store->recording("r1");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->highlights, c.stored) << c.highlights.value_or("none");
        EXPECT_EQ(stored->mood, c.storedMood);
        EXPECT_EQ(stored->kind, c.storedKind);
        EXPECT_EQ(stored->audioRef, "take.wav") << "the local audio survives a remote update";
    }
    adapter.applyRemoteRecording(remoteRecording("new", t0));
    EXPECT_FALSE(store->recording("new")->audioRef);
    EXPECT_EQ(adapter.recordingUpdatedAt("new"), t0);
    EXPECT_FALSE(adapter.recordingUpdatedAt("missing"));
}

TEST_F(AdapterFixture, KeepsAnUnknownRoleAsReceivedAndSendsItAsUser)
{
    adapter.applyRemoteMessage({ "m1", "c1", "system", "hi", std::nullopt, t0, t0, false });
    const auto rows = adapter.changedMessages({}, 50);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].role, "user");
    EXPECT_EQ(rows[0].conversationId, "c1");
    EXPECT_EQ(adapter.messageUpdatedAt("m1"), t0);
}

TEST_F(AdapterFixture, ReportsFoldersOfBothScopesAndUnfilesOnAFolderTombstone)
{
    store->createChatFolder("chat-1", "Chats", t0);
    store->createNoteFolder("note-1", "Notes", t0);
    auto filed = makeRecording("r1", t0);
    filed.folderID = "note-1";
    store->saveRecording(filed);

    const auto folders = adapter.changedFolders({}, 50);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].scope, "chat");
    EXPECT_EQ(folders[1].scope, "note");
    EXPECT_EQ(adapter.folderUpdatedAt("note-1", "note"), t0);
    EXPECT_FALSE(adapter.folderUpdatedAt("note-1", "chat"));

    adapter.applyFolderTombstone("note-1", "note");
    EXPECT_TRUE(store->noteFolders().empty());
    ASSERT_TRUE(store->recording("r1"));
    EXPECT_FALSE(store->recording("r1")->folderID);
    EXPECT_NO_THROW(adapter.applyFolderTombstone("never-there", "chat"));
}

TEST_F(AdapterFixture, SendsADictionaryEntryAtItsLastLocalChangeAndStoresOddKindsAsThePartSays)
{
    using Entry = AppCore::DictionaryEntry;
    store->saveDictionaryEntry(Entry("d1", std::nullopt, "Corvelle", Entry::Kind::vocab, Entry::Source::manual, 0, 0,
        false, false, t0.addingSeconds(-500), std::nullopt));
    clock->setNow(t0.addingSeconds(30));
    store->saveDictionaryEntry(Entry("d2", "teh", "the", Entry::Kind::replacement, Entry::Source::correction, 2, 1,
        true, false, t0.addingSeconds(-100), t0.addingSeconds(-60)));
    EXPECT_EQ(adapter.dictionaryEntryUpdatedAt("d1"), t0);
    EXPECT_EQ(adapter.dictionaryEntryUpdatedAt("d2"), t0.addingSeconds(30));
    const auto rows = adapter.changedDictionaryEntries({ t0, "d1" }, 50);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "d2");
    EXPECT_EQ(rows[0].kind, "replacement");
    EXPECT_EQ(rows[0].updatedAt, t0.addingSeconds(30));

    auto odd = rows[0];
    odd.id = "d3";
    odd.kind = "phrase";
    odd.source = "import";
    odd.updatedAt = t0.addingSeconds(40);
    adapter.applyRemoteDictionaryEntry(odd);
    bool found = false;
    for (const auto& entry : store->dictionaryEntries()) {
        if (entry.id == "d3") {
            found = true;
            EXPECT_EQ(entry.kind, Entry::Kind::vocab);
            EXPECT_EQ(entry.source, Entry::Source::manual);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(adapter.dictionaryEntryUpdatedAt("d3"), t0.addingSeconds(40));
    EXPECT_EQ(adapter.changedDictionaryEntries({ t0, "d1" }, 50).size(), 1u) << "the pulled entry is not sent back";

    // An unknown folder scope is a chat folder.
    adapter.applyRemoteFolder({ "f1", "shelf", "Odd", t0, t0.addingSeconds(1), false });
    ASSERT_EQ(store->chatFolders().size(), 1u);
    EXPECT_EQ(store->chatFolders()[0].name, "Odd");
}

TEST_F(AdapterFixture, StampsTheCompanionsNameWithTheRemoteTime)
{
    EXPECT_FALSE(adapter.metaUpdatedAt());
    EXPECT_FALSE(adapter.changedMeta(Date {}));
    adapter.applyRemoteMeta({ std::nullopt, t0 });
    EXPECT_EQ(adapter.metaUpdatedAt(), t0);
    adapter.applyRemoteMeta({ std::string("Zib"), t0.addingSeconds(1) });
    const auto changed = adapter.changedMeta(t0);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->ghostName, "Zib");
    EXPECT_FALSE(adapter.changedMeta(t0.addingSeconds(1)));
}

TEST_F(AdapterFixture, DeletesAConversationWithItsMessagesAndQueuesNothingForARemoteDeletion)
{
    store->createConversation("c1", t0);
    adapter.applyRemoteMessage({ "m1", "c1", "user", "hi", std::nullopt, t0, t0, false });
    adapter.applyConversationTombstone("c1");
    EXPECT_FALSE(adapter.conversationUpdatedAt("c1"));
    EXPECT_FALSE(adapter.messageUpdatedAt("m1"));
    for (auto table : { LibrarySyncTable::chatConversations, LibrarySyncTable::chatMessages })
        EXPECT_TRUE(adapter.tombstones(table, 50).empty());
}

TEST_F(AdapterFixture, HandsOutTheLocalDeletionsAndTakesOutTheOnesSent)
{
    store->createNoteFolder("nf", "Notes", t0);
    clock->setNow(t0.addingSeconds(7));
    store->deleteNoteFolder("nf");
    const auto queued = adapter.tombstones(LibrarySyncTable::folders, 50);
    ASSERT_EQ(
        queued, (std::vector<LocalTombstone> { { LibrarySyncTable::folders, "nf", "note", t0.addingSeconds(7) } }));
    EXPECT_EQ(adapter.folderUpdatedAt("nf", "note"), t0.addingSeconds(7));
    EXPECT_TRUE(adapter.tombstones(LibrarySyncTable::meta, 50).empty());
    adapter.tombstoneSent(queued[0]);
    EXPECT_TRUE(adapter.tombstones(LibrarySyncTable::folders, 50).empty());
    EXPECT_FALSE(adapter.folderUpdatedAt("nf", "note"));
}

} // namespace
