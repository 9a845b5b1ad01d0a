#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "Store/MemoryStore.h"

namespace {

using AppCore::Recording;
using Store::NoteFolder;
using Store::StoreError;
using StoreTesting::bareRecording;
using StoreTesting::fullRecording;
using StoreTesting::RawConnection;
using StoreTesting::StoreFixture;
using StoreTesting::testDate;

class SQLiteStoreRecordings : public StoreFixture {
protected:
    std::vector<std::string> ids(const std::vector<Recording>& recordings)
    {
        std::vector<std::string> result;
        for (const auto& recording : recordings)
            result.push_back(recording.id);
        return result;
    }
};

TEST_F(SQLiteStoreRecordings, ReadsNothingFromAnEmptyTable)
{
    EXPECT_TRUE(store->allRecordings().empty());
    EXPECT_EQ(store->recording("missing"), std::nullopt);
    EXPECT_EQ(store->latestRecording(Recording::Kind::call), std::nullopt);
    EXPECT_TRUE(store->noteFolders().empty());
}

TEST_F(SQLiteStoreRecordings, KeptStatementsHoldNoSnapshotAndStayUsableAfterAFailure)
{
    store->saveRecording(bareRecording("a", Recording::Kind::note, "first", testDate(1)));
    EXPECT_EQ(ids(store->recordingPage({ .limit = 1 })), std::vector<std::string> { "a" });
    EXPECT_EQ(store->latestRecording(Recording::Kind::note)->id, "a");

    // Another connection writes, and the next reads through the kept statements see it; a
    // checkpoint is not held back by a read snapshot.
    RawConnection raw(databasePath());
    raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
             "VALUES ('b', 'note', 'second', 1, 1767225700, 1767225700);");
    EXPECT_EQ(ids(store->recordingPage({ .limit = 1 })), std::vector<std::string> { "b" });
    EXPECT_EQ(store->latestRecording(Recording::Kind::note)->id, "b");
    EXPECT_EQ(raw.integer("PRAGMA wal_checkpoint(TRUNCATE);"), 0);

    // A save that fails on a constraint leaves its kept statement ready for the next save.
    raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON recordings WHEN new.id = 'refused' "
             "BEGIN SELECT RAISE(ABORT, 'refused here'); END;");
    EXPECT_THROW(store->saveRecording(bareRecording("refused", Recording::Kind::note, "x", testDate(3))), StoreError);
    store->saveRecording(bareRecording("c", Recording::Kind::note, "third", testDate(200)));
    EXPECT_EQ(ids(store->recordingPage({ .limit = -1 })), (std::vector<std::string> { "c", "b", "a" }));
}

TEST_F(SQLiteStoreRecordings, SavingTheSameIdTwiceKeepsOneRowAndOneIndexEntry)
{
    store->saveRecording(bareRecording("r", Recording::Kind::dictation, "firstword", testDate(1)));
    const Recording second = fullRecording("r", testDate(5));
    store->saveRecording(second);

    EXPECT_EQ(store->allRecordings(), std::vector<Recording> { second });
    EXPECT_TRUE(store->searchRecordings("firstword").empty());
    EXPECT_EQ(ids(store->searchRecordings("orçamento revisado")), std::vector<std::string> { "r" });
    RawConnection raw(databasePath());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM recordings_fts_docsize;"), 1);
    raw.checkFullTextIndex();
}

TEST_F(SQLiteStoreRecordings, ListsNewestFirstAndFindsTheLatestOfAKind)
{
    store->saveRecording(bareRecording("call-old", Recording::Kind::call, "a", testDate(10)));
    store->saveRecording(bareRecording("call-new", Recording::Kind::call, "b", testDate(20)));
    store->saveRecording(bareRecording("dictation", Recording::Kind::dictation, "c", testDate(30)));

    EXPECT_EQ(ids(store->allRecordings()), (std::vector<std::string> { "dictation", "call-new", "call-old" }));
    EXPECT_EQ(store->latestRecording(Recording::Kind::call)->id, "call-new");
    EXPECT_EQ(store->latestRecording(Recording::Kind::dictation)->id, "dictation");
    EXPECT_EQ(store->latestRecording(Recording::Kind::note), std::nullopt);
}

TEST_F(SQLiteStoreRecordings, ReadsOnlyRecordingsWithAudioCreatedBeforeTheCutoff)
{
    auto withAudio = [](std::string id, std::optional<std::string> audioRef, double seconds) {
        auto recording = bareRecording(std::move(id), Recording::Kind::call, "t", testDate(seconds));
        recording.audioRef = std::move(audioRef);
        return recording;
    };
    store->saveRecording(withAudio("old-audio", "/calls/old", 10));
    store->saveRecording(withAudio("older-audio", "/calls/older", 5));
    store->saveRecording(withAudio("old-no-audio", std::nullopt, 10));
    store->saveRecording(withAudio("old-empty-audio", "", 10));
    store->saveRecording(withAudio("at-cutoff", "/calls/edge", 20));
    store->saveRecording(withAudio("new-audio", "/calls/new", 30));

    EXPECT_EQ(
        ids(store->recordingsWithAudioBefore(testDate(20))), (std::vector<std::string> { "old-audio", "older-audio" }));
    EXPECT_EQ(store->recordingsWithAudioBefore(testDate(21)).front().id, "at-cutoff");
    EXPECT_TRUE(store->recordingsWithAudioBefore(testDate(0)).empty());
}

TEST_F(SQLiteStoreRecordings, ReadsTheDictationsThatWaitForTheirTextNewestFirst)
{
    const struct {
        const char* id;
        Recording::Kind kind;
        const char* transcript;
        std::optional<std::string> audioRef;
        double seconds;
        bool waits;
    } rows[] = {
        { "waiting", Recording::Kind::dictation, "", "/takes/waiting.wav", 10, true },
        { "waiting-newer", Recording::Kind::dictation, "", "/takes/newer.wav", 30, true },
        { "has-text", Recording::Kind::dictation, "words", "/takes/has-text.wav", 20, false },
        { "no-audio", Recording::Kind::dictation, "", std::nullopt, 20, false },
        { "empty-audio", Recording::Kind::dictation, "", "", 20, false },
        { "a-call", Recording::Kind::call, "", "/calls/one", 20, false },
        { "a-note", Recording::Kind::note, "", "/notes/one", 20, false },
    };
    for (const auto& row : rows) {
        auto recording = bareRecording(row.id, row.kind, row.transcript, testDate(row.seconds));
        recording.audioRef = row.audioRef;
        store->saveRecording(recording);
    }
    EXPECT_EQ(ids(store->dictationsAwaitingText()), (std::vector<std::string> { "waiting-newer", "waiting" }));
    // Every store gives the same selection.
    Store::MemoryStore memory;
    for (const auto& recording : store->allRecordings()) {
        memory.saveRecording(recording);
    }
    EXPECT_EQ(ids(memory.dictationsAwaitingText()), (std::vector<std::string> { "waiting-newer", "waiting" }));
}

TEST_F(SQLiteStoreRecordings, SearchesTheQueryAsOneConsecutivePhrase)
{
    store->saveRecording(bareRecording("together", Recording::Kind::dictation, "say alpha beta now", testDate(1)));
    store->saveRecording(bareRecording("reversed", Recording::Kind::dictation, "say beta alpha now", testDate(2)));
    store->saveRecording(bareRecording("apart", Recording::Kind::dictation, "alpha and then beta", testDate(3)));
    Recording summarised = bareRecording("summary", Recording::Kind::call, "nothing", testDate(4));
    summarised.summary = "Alpha Beta in the summary";
    store->saveRecording(summarised);

    EXPECT_EQ(ids(store->searchRecordings("alpha beta")), (std::vector<std::string> { "summary", "together" }));
}

TEST_F(SQLiteStoreRecordings, SearchesHostilePhrasesAsPlainText)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "he said \"alpha\" beta OR gamma", testDate(1)));
    const std::string queries[] = {
        "\"alpha\" beta",
        "alpha\" beta",
        "\"",
        "",
        "beta OR",
        "NEAR(alpha",
        "alpha*",
        "title:alpha",
        "(alpha",
        std::string("alpha\0\"", 7),
    };
    for (const auto& query : queries)
        EXPECT_NO_THROW(store->searchRecordings(query)) << query;
    EXPECT_EQ(ids(store->searchRecordings("said \"alpha\" beta")), std::vector<std::string> { "r" });
    EXPECT_EQ(ids(store->searchRecordings("beta OR gamma")), std::vector<std::string> { "r" });
    // Operators keep no meaning: "alp*" is no prefix, "NOT" no negation.
    EXPECT_TRUE(store->searchRecordings("alp*").empty());
    EXPECT_TRUE(store->searchRecordings("alpha NOT gamma").empty());
}

TEST_F(SQLiteStoreRecordings, DeletesARecordingAndItsIndexEntry)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "ephemeral", testDate(1)));
    store->deleteRecording("r");
    store->deleteRecording("never-there");
    EXPECT_EQ(store->recording("r"), std::nullopt);
    EXPECT_TRUE(store->searchRecordings("ephemeral").empty());
    RawConnection(databasePath()).checkFullTextIndex();
}

TEST_F(SQLiteStoreRecordings, DamagedTimesAndDurationsReadAsValuesThatStillWriteToJson)
{
    store->saveRecording(bareRecording("r", Recording::Kind::dictation, "words", testDate(1)));
    RawConnection(databasePath())
        .exec("UPDATE recordings SET created_at = 1e300, updated_at = -1e300, duration_seconds = 9e999 "
              "WHERE id = 'r';");

    const auto recording = store->recording("r");
    ASSERT_TRUE(recording.has_value());
    EXPECT_EQ(recording->createdAt, Support::Date::latest());
    EXPECT_EQ(recording->updatedAt, Support::Date::earliest());
    EXPECT_EQ(recording->durationSeconds, 0.0);
    const Support::Json::json json = *recording;
    EXPECT_EQ(Support::Json::json::parse(json.dump()).get<Recording>(), *recording);
}

TEST_F(SQLiteStoreRecordings, CreatesRenamesAndListsFoldersOldestFirst)
{
    const NoteFolder later = store->createNoteFolder("b", "Späť", testDate(20));
    const NoteFolder earlier = store->createNoteFolder("a", "Ideias", testDate(10));
    EXPECT_EQ(later, (NoteFolder { "b", "Späť", testDate(20) }));
    EXPECT_EQ(store->noteFolders(), (std::vector<NoteFolder> { earlier, later }));

    store->renameNoteFolder("a", "Projetos");
    store->renameNoteFolder("missing", "x");
    EXPECT_EQ(store->noteFolders()[0].name, "Projetos");
}

TEST_F(SQLiteStoreRecordings, DeletingAFolderUnfilesItsRecordingsAndKeepsThem)
{
    store->createNoteFolder("f", "Folder", testDate(1));
    for (const char* id : { "one", "two", "three" }) {
        Recording recording = bareRecording(id, Recording::Kind::note, "x", testDate(1));
        recording.folderID = "f";
        store->saveRecording(recording);
    }
    store->deleteNoteFolder("f");
    store->deleteNoteFolder("missing");

    EXPECT_TRUE(store->noteFolders().empty());
    const auto recordings = store->allRecordings();
    ASSERT_EQ(recordings.size(), 3u);
    for (const auto& recording : recordings)
        EXPECT_EQ(recording.folderID, std::nullopt) << recording.id;
}

TEST_F(SQLiteStoreRecordings, MovesARecordingIntoAndOutOfAFolder)
{
    store->saveRecording(bareRecording("r", Recording::Kind::note, "x", testDate(1)));
    store->moveRecording("r", std::string("anywhere"));
    EXPECT_EQ(store->recording("r")->folderID, "anywhere");
    store->moveRecording("r", std::nullopt);
    EXPECT_EQ(store->recording("r")->folderID, std::nullopt);
    store->moveRecording("missing", std::string("f"));
}

TEST_F(SQLiteStoreRecordings, ClearingTheAudioReferenceChangesNothingElse)
{
    const Recording full = fullRecording("r", testDate(1));
    store->saveRecording(full);
    store->clearAudioRef("r");
    store->clearAudioRef("missing");

    Recording expected = full;
    expected.audioRef = std::nullopt;
    EXPECT_EQ(store->recording("r"), expected);
    EXPECT_EQ(ids(store->searchRecordings("orçamento")), std::vector<std::string> { "r" });
}

} // namespace
