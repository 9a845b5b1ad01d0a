// The store's side of library sync: local change times stamped by every local write, the rows
// the backend does not have, and the deletions made here waiting in the tombstone queue.
#include <functional>

#include <gtest/gtest.h>

#include "AppCore/DictionaryEntry.h"
#include "Store/Schema.h"
#include "StoreFixture.h"
#include "Support/Clock.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace SyncChangeTimesTests {

namespace {

using AppCore::DictionaryEntry;
using AppCore::Recording;
using Store::SQLiteStore;
using Store::SyncTable;
using Store::SyncTombstone;
using StoreTesting::bareRecording;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;

Support::Date seconds(double value)
{
    return Support::Date::fromSecondsSince1970(value);
}

DictionaryEntry entry(const std::string& id, const std::optional<std::string>& wrong, const std::string& right,
    Support::Date createdAt, std::optional<Support::Date> lastUsedAt = std::nullopt)
{
    return DictionaryEntry(id, wrong, right, wrong ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab,
        DictionaryEntry::Source::manual, 0, 0, false, false, createdAt, lastUsedAt);
}

class SyncChangeTimes : public ::testing::Test {
protected:
    std::filesystem::path path() const { return scratch.path() / "library.sqlite"; }

    ScratchFolder scratch;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>(seconds(1000));
    std::shared_ptr<SQLiteStore> store
        = std::make_shared<SQLiteStore>(path().string(), SQLiteStore::IndexCheck::whileOpening, clock);

    // The ids the push would send now, per table, with their change times.
    std::vector<std::pair<std::string, Support::Date>> unsent(SyncTable table)
    {
        std::vector<std::pair<std::string, Support::Date>> rows;
        switch (table) {
        case SyncTable::recordings:
            for (const auto& change : store->unsentRecordingsAfter({}, "", 100))
                rows.emplace_back(change.record.id, change.changedAt);
            break;
        case SyncTable::conversations:
            for (const auto& change : store->unsentConversationsAfter({}, "", 100))
                rows.emplace_back(change.record.id, change.changedAt);
            break;
        case SyncTable::folders:
            for (const auto& folder : store->unsentFoldersAfter({}, "", 100))
                rows.emplace_back(folder.scope + ":" + folder.id, folder.changedAt);
            break;
        case SyncTable::dictionary:
            for (const auto& change : store->unsentDictionaryEntriesAfter({}, "", 100))
                rows.emplace_back(change.record.id, change.changedAt);
            break;
        case SyncTable::messages:
            break;
        }
        return rows;
    }
};

// Every local write of a synchronised row, done on a row the backend already has as it was: the
// row is reported again, at the clock's time.
TEST_F(SyncChangeTimes, EveryLocalWriteStampsTheClocksTimeAndIsReportedAgain)
{
    struct Case {
        const char* name;
        SyncTable table;
        std::string reported;
        std::function<void(SQLiteStore&)> write;
    };
    const std::vector<Case> cases {
        { "a saved recording", SyncTable::recordings, "r",
            [](SQLiteStore& s) { s.saveRecording(bareRecording("r", Recording::Kind::note, "edited", seconds(1))); } },
        { "a recording filed into a folder", SyncTable::recordings, "r",
            [](SQLiteStore& s) { s.moveRecording("r", std::string("nf")); } },
        { "a renamed conversation", SyncTable::conversations, "c",
            [](SQLiteStore& s) { s.renameConversation("c", "Plans"); } },
        { "a filed conversation", SyncTable::conversations, "c",
            [](SQLiteStore& s) { s.moveConversation("c", std::string("cf")); } },
        { "a message appended to a conversation", SyncTable::conversations, "c",
            [](SQLiteStore& s) {
                s.appendMessage({ "m", "c", Store::ZibboMessage::Role::user, "hi", seconds(1), {} });
            } },
        { "a renamed note folder", SyncTable::folders, "note:nf",
            [](SQLiteStore& s) { s.renameNoteFolder("nf", "Work"); } },
        { "a renamed chat folder", SyncTable::folders, "chat:cf",
            [](SQLiteStore& s) { s.renameChatFolder("cf", "Home"); } },
        { "a starred dictionary entry", SyncTable::dictionary, "d",
            [](SQLiteStore& s) {
                auto starred = entry("d", std::string("teh"), "the", seconds(1));
                starred.starred = true;
                s.saveDictionaryEntry(starred);
            } },
        { "a rejected dictionary entry", SyncTable::dictionary, "d",
            [](SQLiteStore& s) { s.rejectCorrection(std::string("TEH"), "The"); } },
        { "an applied dictionary entry", SyncTable::dictionary, "d",
            [](SQLiteStore& s) { s.markDictionaryApplied("d"); } },
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.name);
        store = std::make_shared<SQLiteStore>((scratch.path() / ("case-" + std::to_string(index) + ".sqlite")).string(),
            SQLiteStore::IndexCheck::whileOpening, clock);
        // As they came from the backend at 500 s.
        store->applyRemoteRecordingPage(
            { { bareRecording("r", Recording::Kind::note, "remote", seconds(500)), false } }, "", "");
        store->upsertConversation("c", std::nullopt, std::nullopt, seconds(1), seconds(500), seconds(500));
        store->upsertNoteFolder("nf", "Notes", seconds(1), seconds(500));
        store->upsertChatFolder("cf", "Chats", seconds(1), seconds(500));
        store->upsertDictionaryEntry(entry("d", std::string("teh"), "the", seconds(1)), seconds(500));
        for (auto table :
            { SyncTable::recordings, SyncTable::conversations, SyncTable::folders, SyncTable::dictionary })
            EXPECT_TRUE(unsent(table).empty()) << "a pulled row is not sent back";

        clock->setNow(seconds(2000));
        c.write(*store);
        using Rows = std::vector<std::pair<std::string, Support::Date>>;
        EXPECT_EQ(unsent(c.table), (Rows { { c.reported, seconds(2000) } }));
        EXPECT_EQ(store->syncChangeTime(c.table, c.reported.substr(c.reported.find(':') + 1),
                      c.reported.starts_with("note:") ? "note" : "chat"),
            seconds(2000));
        clock->setNow(seconds(1000));
    }
}

TEST_F(SyncChangeTimes, AChangeIsLaterThanTheVersionItChangesEvenWhenTheClockIsBehind)
{
    // The row came from a computer whose clock runs an hour ahead of this one.
    store->upsertNoteFolder("nf", "Notes", seconds(1), seconds(4600));
    store->renameNoteFolder("nf", "Work");
    const auto rows = store->unsentFoldersAfter({}, "", 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].changedAt, Support::Date::fromMicrosecondsSince1970(4'600'000'001));
    EXPECT_EQ(rows[0].name, "Work");
}

TEST_F(SyncChangeTimes, ASentRowLeavesTheFeedUnlessItChangedSince)
{
    store->saveRecording(bareRecording("a", Recording::Kind::note, "one", seconds(1)));
    store->saveRecording(bareRecording("b", Recording::Kind::note, "two", seconds(1)));
    const auto sent = store->unsentRecordingsAfter({}, "", 10);
    ASSERT_EQ(sent.size(), 2u);
    // "b" changes while its batch is on its way.
    clock->advance(std::chrono::seconds(1));
    store->moveRecording("b", std::string("f"));
    store->markSent(SyncTable::recordings,
        { { "a", "", sent[0].changedAt }, { "b", "", sent[1].changedAt }, { "gone", "", seconds(1) } });
    const auto left = store->unsentRecordingsAfter({}, "", 10);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].record.id, "b");
    EXPECT_EQ(left[0].changedAt, seconds(1001));
    // The feed walks on from a keyset.
    EXPECT_TRUE(store->unsentRecordingsAfter(seconds(1001), "b", 10).empty());
}

TEST_F(SyncChangeTimes, LocalDeletionsQueueTombstonesAndDeletionsFromTheBackendQueueNone)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "x", seconds(1)));
    auto filed = bareRecording("filed", Recording::Kind::note, "x", seconds(1));
    filed.folderID = "nf";
    store->saveRecording(filed);
    store->createNoteFolder("nf", "Notes", seconds(1));
    store->createChatFolder("cf", "Chats", seconds(1));
    store->createConversation("c", seconds(1));
    store->moveConversation("c", std::string("cf"));
    store->appendMessage({ "m1", "c", Store::ZibboMessage::Role::user, "hi", seconds(900), {} });
    store->appendMessage({ "m2", "c", Store::ZibboMessage::Role::assistant, "hello", seconds(901), {} });
    store->saveDictionaryEntry(entry("d", std::nullopt, "Zib", seconds(1)));
    store->markSent(SyncTable::recordings, { { "filed", "", seconds(1000) } });

    clock->setNow(seconds(3000));
    store->deleteRecording("r");
    store->deleteRecording("never-there");
    store->deleteNoteFolder("nf");
    store->deleteDictionaryEntry("d");
    store->deleteConversation("c");
    clock->setNow(seconds(3001));
    store->deleteChatFolder("cf");

    using Tombstones = std::vector<SyncTombstone>;
    EXPECT_EQ(store->syncTombstones(SyncTable::recordings, 10),
        (Tombstones { { SyncTable::recordings, "r", std::nullopt, seconds(3000) } }));
    EXPECT_EQ(store->syncTombstones(SyncTable::folders, 10),
        (Tombstones { { SyncTable::folders, "nf", "note", seconds(3000) },
            { SyncTable::folders, "cf", "chat", seconds(3001) } }));
    EXPECT_EQ(store->syncTombstones(SyncTable::dictionary, 10),
        (Tombstones { { SyncTable::dictionary, "d", std::nullopt, seconds(3000) } }));
    EXPECT_EQ(store->syncTombstones(SyncTable::conversations, 10),
        (Tombstones { { SyncTable::conversations, "c", std::nullopt, seconds(3000) } }));
    EXPECT_EQ(store->syncTombstones(SyncTable::messages, 10),
        (Tombstones { { SyncTable::messages, "m1", std::nullopt, seconds(3000) },
            { SyncTable::messages, "m2", std::nullopt, seconds(3000) } }));
    EXPECT_EQ(store->syncTombstones(SyncTable::folders, 1).size(), 1u);

    // The folder's notes stay, unfiled, and go out as changed.
    ASSERT_TRUE(store->recording("filed"));
    EXPECT_FALSE(store->recording("filed")->folderID);
    EXPECT_EQ(unsent(SyncTable::recordings),
        (std::vector<std::pair<std::string, Support::Date>> { { "filed", seconds(3000) } }));

    // Until the backend has it, a deletion is the id's change time.
    EXPECT_EQ(store->syncChangeTime(SyncTable::recordings, "r"), seconds(3000));
    EXPECT_EQ(store->syncChangeTime(SyncTable::messages, "m2"), seconds(3000));
    EXPECT_EQ(store->syncChangeTime(SyncTable::folders, "cf", "chat"), seconds(3001));
    EXPECT_FALSE(store->syncChangeTime(SyncTable::recordings, "never-there"));

    // A tombstone sent while a later deletion of the same id was queued leaves that one.
    store->saveRecording(bareRecording("r", Recording::Kind::note, "again", seconds(1)));
    clock->setNow(seconds(4000));
    store->deleteRecording("r");
    store->removeSyncTombstone({ SyncTable::recordings, "r", std::nullopt, seconds(3000) });
    EXPECT_EQ(store->syncTombstones(SyncTable::recordings, 10).size(), 1u);
    store->removeSyncTombstone({ SyncTable::recordings, "r", std::nullopt, seconds(4000) });
    EXPECT_TRUE(store->syncTombstones(SyncTable::recordings, 10).empty());

    // Deletions applied from the backend.
    const auto queued = [&] {
        std::size_t count = 0;
        for (auto table : { SyncTable::recordings, SyncTable::conversations, SyncTable::messages, SyncTable::folders })
            count += store->syncTombstones(table, 10).size();
        return count;
    };
    const auto queuedBefore = queued();
    store->saveRecording(bareRecording("remote-r", Recording::Kind::note, "x", seconds(1)));
    auto inFolder = bareRecording("in-folder", Recording::Kind::note, "x", seconds(1));
    inFolder.folderID = "nf2";
    store->applyRemoteRecordingPage({ { inFolder, false } }, "", "");
    store->upsertNoteFolder("nf2", "Remote", seconds(1), seconds(1));
    store->upsertConversation("c2", std::nullopt, std::nullopt, seconds(1), seconds(1), seconds(1));
    store->upsertMessage("m3", "c2", "user", "hi", seconds(1), std::nullopt);
    store->applyRemoteDeletion(SyncTable::recordings, "remote-r");
    store->applyRemoteDeletion(SyncTable::folders, "nf2", "note");
    store->applyRemoteDeletion(SyncTable::conversations, "c2");
    EXPECT_EQ(queued(), queuedBefore);
    EXPECT_FALSE(store->recording("remote-r"));
    EXPECT_FALSE(store->recording("in-folder")->folderID);
    EXPECT_TRUE(store->messages("c2").empty());
    EXPECT_EQ(unsent(SyncTable::recordings),
        (std::vector<std::pair<std::string, Support::Date>> { { "filed", seconds(3000) } }))
        << "a folder deleted elsewhere unfiles here without a change to send";
}

TEST_F(SyncChangeTimes, ADeletionThatFailsKeepsTheRowAndQueuesNothing)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "x", seconds(1)));
    RawConnection raw(path());
    raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON recordings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(store->deleteRecording("r"), Store::StoreError);
    EXPECT_TRUE(store->recording("r"));
    EXPECT_TRUE(store->syncTombstones(SyncTable::recordings, 10).empty());
}

TEST_F(SyncChangeTimes, TheAccountScopeResetEmptiesTheQueue)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "x", seconds(1)));
    store->deleteRecording("r");
    store->resetAccountScope(scratch.path() / "copies" / "previous.sqlite");
    EXPECT_TRUE(store->syncTombstones(SyncTable::recordings, 10).empty());
}

TEST(SyncChangeTimesStep, GivesAnOlderFilesRowsTheirChangeTimesAndKeepsOlderBuildsWriting)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "library.sqlite";
    {
        RawConnection raw(path);
        Store::Schema::migrate(raw.get(), 14);
        raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
                 "VALUES ('r', 'note', 'older words', 1, 10, 20);"
                 "INSERT INTO chat_conversations (id, created_at, updated_at) VALUES ('c', 10, 30);"
                 "INSERT INTO chat_folders (id, name, created_at) VALUES ('cf', 'Chats', 40);"
                 "INSERT INTO note_folders (id, name, created_at) VALUES ('nf', 'Notes', 50);"
                 "INSERT INTO dictionary_entries (id, right, created_at, last_used_at) VALUES ('used', 'a', 60, 70);"
                 "INSERT INTO dictionary_entries (id, right, created_at, last_used_at) VALUES ('early', 'b', 80, 5);"
                 "INSERT INTO dictionary_entries (id, right, created_at) VALUES ('never', 'c', 90);");
    }
    {
        SQLiteStore store(path.string());
        EXPECT_EQ(store.unsentRecordingsAfter({}, "", 10).at(0).changedAt, seconds(20));
        EXPECT_EQ(store.unsentConversationsAfter({}, "", 10).at(0).changedAt, seconds(30));
        const auto folders = store.unsentFoldersAfter({}, "", 10);
        ASSERT_EQ(folders.size(), 2u);
        EXPECT_EQ(folders[0], (Store::SyncFolder { "cf", "chat", "Chats", seconds(40), seconds(40) }));
        EXPECT_EQ(folders[1], (Store::SyncFolder { "nf", "note", "Notes", seconds(50), seconds(50) }));
        std::vector<std::pair<std::string, Support::Date>> dictionary;
        for (const auto& change : store.unsentDictionaryEntriesAfter({}, "", 10))
            dictionary.emplace_back(change.record.id, change.changedAt);
        EXPECT_EQ(dictionary,
            (std::vector<std::pair<std::string, Support::Date>> {
                { "used", seconds(70) }, { "early", seconds(80) }, { "never", seconds(90) } }));
        EXPECT_EQ(store.searchRecordings("older").size(), 1u);
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
    raw.checkFullTextIndex();
    // What a build of version 14 writes afterwards still reaches the feed, at change time 0.
    raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
             "VALUES ('older-build', 'note', 'x', 1, 10, 500);");
    SQLiteStore store(path.string());
    const auto rows = store.unsentRecordingsAfter({}, "", 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].record.id, "older-build");
    EXPECT_EQ(rows[0].changedAt, seconds(0));
}

// A page of remote recordings is compared with the local rows and the queued deletions it names,
// whatever bytes its ids hold, and a page naming one id twice compares the second row with what
// the first one wrote.
TEST_F(SyncChangeTimes, APageIsComparedWithEachLocalRowAndQueuedDeletionItNames)
{
    struct Local {
        std::string id;
        double changedAt;
        enum class Then { stays, isDeleted } then = Then::stays;
        std::optional<std::string> audioRef = std::nullopt;
    };
    struct Remote {
        std::string id;
        double updatedAt;
        bool deleted = false;
        const char* transcript = "remote words";
    };
    struct Outcome {
        std::string id;
        // The transcript left, or none when the row is gone; and its change time.
        std::optional<std::string> transcript;
        double changedAt = 0;
        std::optional<std::string> audioRef = std::nullopt;
    };
    const std::string quoted = "id \"with\" \\quotes\\ and ] , '";
    const std::string control = std::string("id\twith") + '\x01' + "control\n";
    const std::string unicode = "idé☕📞";
    using Then = Local::Then;
    const std::vector<Local> locals {
        { "older", 100, Then::stays, std::string("/audio/older.wav") },
        { "later", 900 },
        { "equal", 500 },
        { "deleted-later", 900, Then::isDeleted },
        { "deleted-earlier", 100, Then::isDeleted },
        { "tombstoned", 100 },
        { quoted, 900 },
        { control, 900 },
        { unicode, 900 },
        { "twice-newer-first", 100 },
    };
    const std::vector<Remote> page {
        { "new", 500 },
        { "older", 500 },
        { "later", 500 },
        { "equal", 500 },
        { "deleted-later", 500 },
        { "deleted-earlier", 500 },
        { "tombstoned", 500, true },
        { quoted, 500 },
        { control, 500 },
        { unicode, 500 },
        { "twice-newer-first", 700, false, "newer" },
        { "twice-newer-first", 600, false, "older" },
        { "twice-deleted-then-back", 600, true },
        { "twice-deleted-then-back", 700, false, "back" },
    };
    const std::vector<Outcome> expected {
        { "new", "remote words", 500 },
        { "older", "remote words", 500, std::string("/audio/older.wav") },
        { "later", "local words", 900 },
        { "equal", "local words", 500 },
        { "deleted-later", std::nullopt },
        { "deleted-earlier", "remote words", 500 },
        { "tombstoned", std::nullopt },
        { quoted, "local words", 900 },
        { control, "local words", 900 },
        { unicode, "local words", 900 },
        { "twice-newer-first", "newer", 700 },
        { "twice-deleted-then-back", "back", 700 },
    };

    for (const auto& local : locals) {
        clock->setNow(seconds(local.changedAt));
        auto recording = bareRecording(local.id, Recording::Kind::note, "local words", seconds(1));
        recording.audioRef = local.audioRef;
        store->saveRecording(recording);
        if (local.then == Then::isDeleted)
            store->deleteRecording(local.id);
    }
    std::vector<SQLiteStore::RemoteRecording> remote;
    for (const auto& row : page) {
        auto recording = bareRecording(row.id, Recording::Kind::note, row.transcript, seconds(1));
        recording.updatedAt = seconds(row.updatedAt);
        remote.push_back({ recording, row.deleted });
    }
    store->applyRemoteRecordingPage(remote, "cursor", "after the page");

    for (const auto& outcome : expected) {
        SCOPED_TRACE(outcome.id);
        const auto found = store->recording(outcome.id);
        ASSERT_EQ(found.has_value(), outcome.transcript.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->transcript, *outcome.transcript);
        EXPECT_EQ(found->audioRef, outcome.audioRef);
        EXPECT_EQ(store->syncChangeTime(SyncTable::recordings, outcome.id), seconds(outcome.changedAt));
    }
    EXPECT_EQ(store->allRecordings().size(), expected.size() - 2);
    EXPECT_EQ(store->setting("cursor"), "after the page");
    RawConnection raw(path());
    raw.checkFullTextIndex();
}

} // namespace

} // namespace SyncChangeTimesTests
