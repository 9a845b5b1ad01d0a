// Every statement the SQLite store runs, caught as it runs and then explained by SQLite's query
// planner: no read may sort a whole table, no statement may scan the recordings or the chat
// messages row by row, and every index the store makes for its reads must serve one.
#include <algorithm>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "AppCore/CallLens.h"
#include "AppCore/DictionaryEntry.h"
#include "AppCore/Mode.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"
#include "Store/Schema.h"

#include "StoreFixture.h"

namespace {

using AppCore::Recording;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;
using StoreTesting::testDate;

// ---- Catching the statements of every connection the process opens ----

std::mutex caughtLock;
std::set<std::string> caught;

int catchStatement(unsigned type, void*, void* statement, void*)
{
    if (type == SQLITE_TRACE_STMT) {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)); sql != nullptr) {
            std::lock_guard guard(caughtLock);
            caught.insert(sql);
        }
    }
    return 0;
}

int traceNewConnection(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, catchStatement, nullptr);
    return SQLITE_OK;
}

// While it lives, every connection opened in the process reports its statements to `caught`.
class StatementCatcher {
public:
    StatementCatcher()
    {
        std::lock_guard guard(caughtLock);
        caught.clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceNewConnection));
    }
    ~StatementCatcher() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(traceNewConnection)); }
    StatementCatcher(const StatementCatcher&) = delete;
    StatementCatcher& operator=(const StatementCatcher&) = delete;

    std::set<std::string> statements() const
    {
        std::lock_guard guard(caughtLock);
        return caught;
    }
};

// Calls every public operation of the store and of the searcher at least once, each read with
// every shape its SQL can take.
void runEveryOperation(Store::SQLiteStore& store, const std::shared_ptr<Store::SQLiteStore>& shared)
{
    using Kind = Recording::Kind;
    auto recording = StoreTesting::fullRecording("r1", testDate(10));
    store.saveRecording(recording);
    store.saveRecording(StoreTesting::bareRecording("r2", Kind::dictation, "budget review", testDate(20)));
    store.allRecordings();
    store.recordingsWithAudioBefore(testDate(100));
    store.dictationsAwaitingText();
    store.recording("r1");
    store.latestRecording(Kind::call);
    store.searchRecordings("budget");
    const Store::RecordingPageCursor cursor { testDate(20), "r2" };
    for (const auto& kind : { std::optional<Kind>(), std::optional(Kind::call) })
        for (const auto& earliest : { std::optional<Support::Date>(), std::optional(testDate(1)) })
            for (const auto& latest : { std::optional<Support::Date>(), std::optional(testDate(30)) })
                for (const auto& after : { std::optional<Store::RecordingPageCursor>(), std::optional(cursor) })
                    for (const std::int64_t offset : { 0, 40 }) {
                        store.recordingPage({ kind, earliest, latest, after, 20, offset });
                        store.recordingCount({ kind, earliest, latest, after });
                    }
    // The narrowed reads: kinds, a folder and a phrase, each alone and together, first pages
    // and pages further on, and a place.
    for (const auto& kinds : { std::vector<Kind>(), std::vector<Kind> { Kind::dictation, Kind::call } })
        for (const auto& folder : { std::optional<std::string>(), std::optional<std::string>("f1") })
            for (const auto& phrase : { std::optional<std::string>(), std::optional<std::string>("budget") })
                for (const auto& after : { std::optional<Store::RecordingPageCursor>(), std::optional(cursor) })
                    for (const std::int64_t offset : { 0, 40 }) {
                        if (kinds.empty() && !folder && !phrase)
                            continue;
                        const Store::RecordingPageRequest request { .earliest = testDate(1), .after = after,
                            .limit = 20, .offset = offset, .kinds = kinds, .folderID = folder, .phrase = phrase };
                        store.recordingPage(request);
                        store.recordingCount(request);
                        store.countedRecordingPage(request);
                        store.recordingPosition(request, "r1");
                    }
    store.recordingPage({ .kind = Kind::note, .folderID = "f1" });
    store.recordingPosition({}, "r2");
    const std::vector<std::vector<Kind>> kindLists { {}, { Kind::call }, { Kind::note, Kind::dictation },
        { Kind::call, Kind::note, Kind::dictation } };
    for (const auto& kinds : kindLists)
        for (const auto& earliest : { std::optional<Support::Date>(), std::optional(testDate(1)) })
            for (const auto& latest : { std::optional<Support::Date>(), std::optional(testDate(30)) })
                store.recordingsInPeriod(earliest, latest, kinds, 50);
    for (const auto& kinds : kindLists)
        for (const auto& before : { std::optional<Support::Date>(), std::optional(testDate(30)) })
            store.recordingCreationTimes(kinds, before, 50);
    for (const auto order : { Store::TallyOrder::oldestFirst, Store::TallyOrder::newestFirst })
        for (const auto& from : { std::optional<Support::Date>(), std::optional(testDate(1)) })
            for (const auto& until : { std::optional<Support::Date>(), std::optional(testDate(30)) })
                store.recordingTallies(Kind::dictation, from, until, order);
    store.recordingWordBuckets(Kind::dictation, { testDate(1), testDate(2), testDate(30) });
    store.countMissingWords(100);
    store.createNoteFolder("f1", "Folder", testDate(1));
    store.noteFolders();
    store.renameNoteFolder("f1", "Renamed");
    store.moveRecording("r1", "f1");
    store.deleteNoteFolder("f1");
    store.clearAudioRef("r1");
    store.deleteRecording("r2");
    store.checkFullTextIndex();

    // A search that matches a handful of recordings, and one that matches more than are looked
    // up one by one.
    Store::RecordingSearcher searcher(shared);
    for (int i = 0; i < 300; ++i)
        store.saveRecording(
            StoreTesting::bareRecording("many-" + std::to_string(i), Kind::note, "everywhere", testDate(100 + i)));
    for (const auto& earliest : { std::optional<Support::Date>(), std::optional(testDate(1)) })
        for (const auto& latest : { std::optional<Support::Date>(), std::optional(testDate(30)) })
            for (const char* query : { "budget review", "everywhere" })
                searcher.search(query, earliest, latest, 20);
    // A phrase with kinds alone: paged from its hits (none, and more than a page stored in the
    // order they were made), counted by joining few hits or along the kind index for many.
    for (const char* phrase : { "budget", "everywhere" })
        for (const auto& kinds : { std::vector<Kind>(), std::vector<Kind> { Kind::note, Kind::call } })
            for (const std::int64_t offset : { 0, 40 }) {
                const Store::RecordingPageRequest request { .limit = 20, .offset = offset, .kinds = kinds, .phrase = phrase };
                store.recordingPage(request);
                store.recordingCount(request);
                store.countedRecordingPage(request);
            }

    store.recordingsChangedSince(testDate(0));
    store.unsentRecordingsAfter(testDate(0), "r0", 50);
    store.markSent(Store::SyncTable::recordings, { { "r1", "", testDate(10) } });
    store.createConversation("c1", testDate(1));
    store.conversations();
    store.renameConversation("c1", "Title");
    store.appendMessage({ "m1", "c1", Store::ZibboMessage::Role::user, "olá", testDate(2), {} });
    store.messages("c1");
    for (const auto& folder : { std::optional<std::string>(), std::optional<std::string>("f1") })
        for (const auto& earliest : { std::optional<Support::Date>(), std::optional(testDate(1)) })
            for (const auto& latest : { std::optional<Support::Date>(), std::optional(testDate(30)) }) {
                const Store::ConversationFilter filter { folder, earliest, latest };
                store.conversationCount(filter);
                for (const auto& after :
                    { std::optional<Store::ChatPageCursor>(), std::optional(Store::ChatPageCursor { testDate(20), "c1" }) })
                    store.conversationPage({ filter, after, 50 });
            }
    store.messagePage("c1", std::nullopt, 100);
    store.messagePage("c1", Store::ChatPageCursor { testDate(20), "m1" }, 100);
    store.conversationsChangedSince(testDate(0));
    store.unsentConversationsAfter(testDate(0), "c0", 50);
    store.markSent(Store::SyncTable::conversations, { { "c1", "", testDate(10) } });
    store.syncChangeTime(Store::SyncTable::recordings, "r1");
    store.messagesCreatedAfter(testDate(0), "m0", 50);
    store.applyRemoteRecordingPage(
        { { StoreTesting::bareRecording("page-1", Kind::note, "remote", testDate(5)), false },
            { StoreTesting::bareRecording("many-1", Kind::note, "gone", testDate(900)), true } },
        "k", "v");
    store.messagesCreatedSince(testDate(0));
    store.syncChangeTime(Store::SyncTable::conversations, "c1");
    store.syncChangeTime(Store::SyncTable::messages, "m1");
    store.syncChangeTime(Store::SyncTable::folders, "nf2", "note");
    store.syncChangeTimes(Store::SyncTable::folders, { { "nf2", "note" }, { "cf1", "chat" } });
    store.syncChangeTimes(Store::SyncTable::messages, { { "m1", "" } });
    store.upsertConversation("c2", "T", std::nullopt, testDate(1), testDate(2), testDate(2));
    store.upsertMessage("m2", "c2", "assistant", "oi", testDate(3), std::nullopt);
    store.upsertChatFolder("cf2", "F", testDate(1), testDate(1));
    store.upsertNoteFolder("nf2", "F", testDate(1), testDate(1));
    store.unsentFoldersAfter(testDate(0), "", 50);
    store.markSent(Store::SyncTable::folders, { { "nf2", "note", testDate(1) } });
    store.applyRemoteDeletion(Store::SyncTable::messages, "m2");
    store.applyRemoteDeletion(Store::SyncTable::conversations, "c2");
    store.applyRemoteDeletion(Store::SyncTable::folders, "nf2", "note");
    store.applyRemoteDeletion(Store::SyncTable::folders, "cf2", "chat");
    store.createChatFolder("cf1", "Chats", testDate(1));
    store.chatFolders();
    store.renameChatFolder("cf1", "Renamed");
    store.moveConversation("c1", "cf1");
    store.deleteChatFolder("cf1");
    store.deleteConversation("c1");
    for (const auto& tombstone : store.syncTombstones(Store::SyncTable::messages, 50))
        store.removeSyncTombstone(tombstone);
    store.ghostNameForSync();
    store.applyRemoteGhostName("Boo", testDate(4));

    store.saveMode(AppCore::Mode(
        "mine", "Mine", "Rewrite.", AppCore::ModeWeight::light, std::nullopt, {}, AppCore::Mode::Scope::user));
    store.userModes();
    store.setAppMapping("org.gnome.gedit", "mine");
    store.appMappings();
    store.removeAppMapping("org.gnome.gedit");
    store.deleteMode("mine");
    store.setFlag("flag");
    store.isFlagSet("flag");
    store.clearFlag("flag");

    store.loadIdentity();
    store.saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Boo"; });
    store.grantSkin("skin_rare", std::nullopt);
    store.ownedSkins();
    store.saveMission({ "m_one", 1, std::nullopt, std::nullopt, false });
    store.missions();
    store.pinMission("m_one");
    store.pinMission(std::nullopt);
    store.enqueueCeremony("cer", std::nullopt);
    store.pendingCeremonies();
    store.markCeremonyPlayed(1);
    store.logEvent("opened", { { "from", "menu" } });
    store.recentEvents(std::nullopt, 10);
    store.recentEvents("opened", 10);
    store.pruneEvents(testDate(0));

    store.lenses();
    store.saveLens({ "lens_mine", "Mine", "Listen.", "", false, testDate(1) });
    store.deleteLens("lens_mine");
    store.saveDictionaryEntry(
        AppCore::DictionaryEntry("d1", std::string("teh"), "the", AppCore::DictionaryEntry::Kind::replacement,
            AppCore::DictionaryEntry::Source::manual, 0, 0, false, false, testDate(1), std::nullopt));
    store.dictionaryEntries();
    store.markDictionaryApplied("d1");
    store.rejectCorrection(std::string("teh"), "the");
    store.unsentDictionaryEntriesAfter(testDate(0), "", 50);
    store.upsertDictionaryEntry(
        AppCore::DictionaryEntry("d2", std::nullopt, "Zib", AppCore::DictionaryEntry::Kind::vocab,
            AppCore::DictionaryEntry::Source::manual, 0, 0, false, false, testDate(1), std::nullopt),
        testDate(1));
    store.markSent(Store::SyncTable::dictionary, { { "d2", "", testDate(1) } });
    store.deleteDictionaryEntry("d1");
    store.setSetting("v", "k");
    store.setting("k");
    store.removeSetting("k");
}

// Every statement of every operation, from opening the store onwards.
const std::set<std::string>& everyStatement()
{
    static const std::set<std::string> statements = [] {
        ScratchFolder scratch;
        StatementCatcher catcher;
        {
            auto store = std::make_shared<Store::SQLiteStore>((scratch.path() / "quorrel.sqlite").string());
            runEveryOperation(*store, store);
        }
        return catcher.statements();
    }();
    return statements;
}

// The indexes the store makes for its reads, outside the versioned schema.
const std::vector<std::string> readIndexes { "recordings_audio_created_at_idx", "recordings_created_at_id_idx",
    "recordings_kind_created_at_id_idx", "recordings_updated_at_id_idx", "recordings_folder_id_idx",
    "chat_conversations_updated_at_id_idx", "chat_conversations_folder_id_updated_at_id_idx",
    "chat_messages_conversation_id_created_at_idx",
    "chat_messages_created_at_id_idx", "skins_owned_unlocked_at_idx", "events_local_created_at_idx",
    "events_local_name_created_at_idx", "dictionary_entries_created_at_id_idx", "recordings_unsent_idx",
    "chat_conversations_unsent_idx", "chat_folders_unsent_idx", "note_folders_unsent_idx",
    "dictionary_entries_unsent_idx", "sync_tombstones_deleted_at_idx", "recordings_uncounted_idx" };

// Tables that grow with the years of use, by the names plans give them (the searches call the
// recordings "r", the narrowed reads "filtered").
const std::set<std::string> growingTables { "recordings", "r", "filtered", "chat_messages", "chat_conversations", "ghost_identity",
    "skins_owned", "missions", "ceremonies_queue", "events_local", "dictionary_entries" };
// Of those, the ones no statement may read row by row.
const std::set<std::string> neverScanned { "recordings", "r", "filtered", "chat_messages" };

// A schema step's own statements run once, when a file is migrated: the step that gives the
// existing rows their change times reads each table whole, as it must.
const std::set<std::string> migrationStatements { "UPDATE recordings SET changed_at = updated_at;" };

// A read narrowed by kinds, a folder or a phrase: the recordings go by "filtered" there.
bool isNarrowedRead(const std::string& sql)
{
    return sql.find(" FROM recordings AS filtered ") != std::string::npos;
}

bool isExplainable(const std::string& sql)
{
    if (migrationStatements.contains(sql))
        return false;
    for (const char* start : { "SELECT", "WITH", "INSERT", "UPDATE", "DELETE" }) {
        if (sql.starts_with(start))
            return true;
    }
    return false;
}

std::vector<std::string> planOf(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    std::vector<std::string> lines;
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    sqlite3_finalize(statement);
    return lines;
}

// The table a plan line of `sql` reads whole ("SCAN recordings", not "SCAN r USING INDEX ..."),
// if any. A bare "SEARCH r" in a statement with conditions is such a read too: it is the minimum
// or maximum of the rowid taken by reading the table in rowid order until a row meets them
// (without conditions it is one step to the table's first or last row).
std::optional<std::string> wholeTableScan(const std::string& line, const std::string& sql)
{
    if (line.starts_with("SEARCH ") && line.find(' ', 7) == std::string::npos)
        return sql.find(" WHERE ") != std::string::npos ? std::optional(line.substr(7)) : std::nullopt;
    if (!line.starts_with("SCAN ") || line.find(" USING ") != std::string::npos
        || line.find(" VIRTUAL TABLE") != std::string::npos)
        return std::nullopt;
    return line.substr(5);
}

// What is wrong with the plans of `statements` on `db`; empty when nothing is.
std::vector<std::string> planFaults(sqlite3* db, const std::set<std::string>& statements)
{
    std::vector<std::string> faults;
    std::set<std::string> usedIndexes;
    for (const auto& sql : statements) {
        if (!isExplainable(sql))
            continue;
        const auto plan = planOf(db, sql);
        const bool sorts = std::any_of(plan.begin(), plan.end(),
            [](const std::string& line) { return line.find("USE TEMP B-TREE FOR ORDER BY") != std::string::npos; });
        for (const auto& line : plan) {
            for (const auto& index : readIndexes) {
                if (line.find(" INDEX " + index + " ") != std::string::npos || line.ends_with(" INDEX " + index))
                    usedIndexes.insert(index);
            }
            const auto scanned = wholeTableScan(line, sql);
            if (scanned && sorts && growingTables.contains(*scanned))
                faults.push_back("sorts the whole of " + *scanned + ": " + sql);
            else if (scanned && neverScanned.contains(*scanned))
                faults.push_back("reads every row of " + *scanned + ": " + sql);
        }
    }
    for (const auto& index : readIndexes) {
        if (!usedIndexes.contains(index))
            faults.push_back("no statement uses " + index);
    }
    return faults;
}

TEST(QueryPlans, NoStatementOfTheStoreSortsOrScansAGrowingTableAndEveryIndexServesOne)
{
    const auto& statements = everyStatement();
    ASSERT_GT(statements.size(), 80U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    const auto faults = planFaults(raw.get(), statements);
    EXPECT_TRUE(faults.empty()) << testing::PrintToString(faults);
}

TEST(QueryPlans, ACountedPageLooksItsPhraseUpInTheFullTextIndexOnceForThePageAndTheCount)
{
    std::vector<std::string> counted;
    for (const auto& sql : everyStatement()) {
        if (sql.starts_with("WITH hits"))
            counted.push_back(sql);
    }
    // A phrase with and without kinds, a folder and a cursor (one text for every page).
    ASSERT_EQ(counted.size(), 8U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& sql : counted) {
        const auto plan = planOf(raw.get(), sql);
        const auto lookups = std::count_if(plan.begin(), plan.end(),
            [](const std::string& line) { return line.find("recordings_fts") != std::string::npos; });
        EXPECT_EQ(lookups, 1) << testing::PrintToString(plan) << " in: " << sql;
    }
}

TEST(QueryPlans, APeriodsRecordingsAreReadAlongTheIndexesWithoutSorting)
{
    // The period listing's statements (the only ones that number their limit's placeholder):
    // with kinds, one arm per kind merged; without, one read.
    const std::regex periodListing(R"(ORDER BY created_at DESC, id DESC LIMIT \?[0-9]+;$)");
    std::vector<std::string> periodStatements;
    for (const auto& sql : everyStatement()) {
        if (std::regex_search(sql, periodListing) && !isNarrowedRead(sql))
            periodStatements.push_back(sql);
    }
    ASSERT_EQ(periodStatements.size(), 16U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& sql : periodStatements) {
        const auto plan = planOf(raw.get(), sql);
        const std::string index = sql.find("kind = ?") != std::string::npos ? "recordings_kind_created_at_id_idx"
                                                                            : "recordings_created_at_id_idx";
        for (const auto& line : plan) {
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line << " in: " << sql;
            if (line.starts_with("SCAN ") || line.starts_with("SEARCH "))
                EXPECT_NE(line.find(" INDEX " + index), std::string::npos) << line << " in: " << sql;
        }
    }
}

TEST(QueryPlans, TalliesAreReadAlongTheKindIndexWithoutSortingInEitherOrder)
{
    std::vector<std::string> tallyStatements;
    for (const auto& sql : everyStatement()) {
        if (sql.starts_with("SELECT id, created_at, duration_seconds, word_count"))
            tallyStatements.push_back(sql);
    }
    ASSERT_EQ(tallyStatements.size(), 8U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& sql : tallyStatements) {
        for (const auto& line : planOf(raw.get(), sql)) {
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line << " in: " << sql;
            if (line.starts_with("SCAN ") || line.starts_with("SEARCH "))
                EXPECT_NE(line.find(" INDEX recordings_kind_created_at_id_idx"), std::string::npos)
                    << line << " in: " << sql;
        }
    }
}

TEST(QueryPlans, WordBucketsAreSummedAlongTheKindIndexWithoutSorting)
{
    std::vector<std::string> bucketStatements;
    for (const auto& sql : everyStatement()) {
        if (sql.starts_with("SELECT created_at, word_count"))
            bucketStatements.push_back(sql);
    }
    ASSERT_EQ(bucketStatements.size(), 1U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    const auto plan = planOf(raw.get(), bucketStatements.front());
    ASSERT_FALSE(plan.empty());
    for (const auto& line : plan) {
        EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line;
        EXPECT_NE(line.find("SEARCH recordings USING INDEX recordings_kind_created_at_id_idx"), std::string::npos)
            << line;
    }
}

TEST(QueryPlans, TheReadsOfRecordingsThatHoldAudioGoAlongTheAudioIndexAlone)
{
    // The retention sweep and the stranded dictations read the few recordings that still hold
    // audio; along the kind or creation-time index they would visit the rows of a whole library.
    std::vector<std::string> audioReads;
    for (const auto& sql : everyStatement()) {
        if (sql.find("audio_ref IS NOT NULL AND audio_ref != ''") != std::string::npos && sql.starts_with("SELECT"))
            audioReads.push_back(sql);
    }
    ASSERT_EQ(audioReads.size(), 2U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& sql : audioReads) {
        const auto plan = planOf(raw.get(), sql);
        ASSERT_EQ(plan.size(), 1U) << testing::PrintToString(plan) << " in: " << sql;
        EXPECT_NE(plan.front().find(" INDEX recordings_audio_created_at_idx"), std::string::npos) << plan.front() << " in: " << sql;
    }
}

TEST(QueryPlans, CreationTimesAreReadFromTheIndexesAloneWithoutSorting)
{
    std::vector<std::string> timeStatements;
    for (const auto& sql : everyStatement()) {
        if (sql.starts_with("SELECT created_at FROM recordings"))
            timeStatements.push_back(sql);
    }
    ASSERT_EQ(timeStatements.size(), 8U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& sql : timeStatements) {
        const auto plan = planOf(raw.get(), sql);
        const std::string index = sql.find("kind = ?") != std::string::npos ? "recordings_kind_created_at_id_idx"
                                                                            : "recordings_created_at_id_idx";
        for (const auto& line : plan) {
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line << " in: " << sql;
            if (line.starts_with("SCAN ") || line.starts_with("SEARCH "))
                EXPECT_NE(line.find(" COVERING INDEX " + index), std::string::npos) << line << " in: " << sql;
        }
    }
}

TEST(QueryPlans, NumberedPagesSkipAndCountInsideAnIndexAndReadOnlyThePagesRows)
{
    std::vector<std::string> skipping;
    std::vector<std::string> counting;
    for (const auto& sql : everyStatement()) {
        if (isNarrowedRead(sql))
            continue;
        if (sql.find("OFFSET ?") != std::string::npos)
            skipping.push_back(sql);
        if (sql == "SELECT count(*) FROM recordings;" || sql.starts_with("SELECT count(*) FROM recordings WHERE "))
            counting.push_back(sql);
    }
    // Every shape of kind, bounds and cursor (a cursor beside a latest time is one bound); the
    // counts without bounds or cursor read the kept tallies instead.
    ASSERT_EQ(skipping.size(), 12U);
    ASSERT_GE(counting.size(), 10U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    const auto indexFor = [](const std::string& sql) {
        return sql.find("kind = ?") != std::string::npos ? std::string("recordings_kind_created_at_id_idx")
                                                         : std::string("recordings_created_at_id_idx");
    };
    for (const auto& sql : skipping) {
        // The offset is walked in the index alone; the table gives only the page's rows, found
        // by row id, and only those are put in order.
        const auto plan = planOf(raw.get(), sql);
        bool skipsInTheIndex = false;
        for (const auto& line : plan) {
            if (line.starts_with("SCAN ") || line.starts_with("SEARCH ")) {
                const bool byRowID = line == "SEARCH recordings USING INTEGER PRIMARY KEY (rowid=?)";
                const bool inTheIndex = line.find(" USING COVERING INDEX " + indexFor(sql)) != std::string::npos;
                EXPECT_TRUE(byRowID || inTheIndex) << line << " in: " << sql;
                skipsInTheIndex = skipsInTheIndex || inTheIndex;
            }
        }
        EXPECT_TRUE(skipsInTheIndex) << testing::PrintToString(plan) << " in: " << sql;
    }
    for (const auto& sql : counting) {
        const bool narrowed = sql.find(" WHERE ") != std::string::npos;
        for (const auto& line : planOf(raw.get(), sql)) {
            EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line << " in: " << sql;
            if (line.starts_with("SCAN ") || line.starts_with("SEARCH ")) {
                // Counting everything may take the smallest index there is.
                const auto expected = narrowed ? " USING COVERING INDEX " + indexFor(sql) : std::string(" USING COVERING INDEX ");
                EXPECT_NE(line.find(expected), std::string::npos) << line << " in: " << sql;
            }
        }
    }
}

TEST(QueryPlans, NarrowedReadsWalkTheKindAndFolderIndexesAndSortOnlyThePagesRows)
{
    std::vector<std::string> narrowed;
    for (const auto& sql : everyStatement()) {
        if (isNarrowedRead(sql))
            narrowed.push_back(sql);
    }
    // 7 filter shapes × cursor × offset pages, their counts by cursor, the places, a folder of
    // one kind, and the place's look-up of a time.
    ASSERT_GE(narrowed.size(), 40U);
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    const std::vector<std::string> indexes { "recordings_kind_created_at_id_idx", "recordings_created_at_id_idx",
        "recordings_folder_id_kind_created_at_id_idx", "sqlite_autoindex_recordings_1" };
    int folderReads = 0;
    for (const auto& sql : narrowed) {
        const auto plan = planOf(raw.get(), sql);
        const bool folder = sql.find("folder_id = ?") != std::string::npos;
        const bool skips = sql.find(" OFFSET ?") != std::string::npos;
        for (const auto& line : plan) {
            // Only a page further on puts rows in order: its own, found by row id.
            if (line.find("TEMP B-TREE") != std::string::npos)
                EXPECT_TRUE(skips && line == "USE TEMP B-TREE FOR ORDER BY") << line << " in: " << sql;
            if (!(line.starts_with("SCAN ") || line.starts_with("SEARCH ")) || line.find("recordings_fts") != std::string::npos)
                continue;
            // The row ids of a page, its merged runs, the one row the two counts make, and the
            // phrase's hits a counted page looked up once.
            if (line == "SEARCH filtered USING INTEGER PRIMARY KEY (rowid=?)" || line.starts_with("SCAN (subquery-")
                || line == "SCAN CONSTANT ROW" || line == "SCAN hits")
                continue;
            EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(),
                [&](const std::string& index) { return line.find(" INDEX " + index) != std::string::npos; }))
                << line << " in: " << sql;
            if (folder && line.find(" INDEX recordings_folder_id_kind_created_at_id_idx (folder_id=? AND kind=?") != std::string::npos)
                ++folderReads;
            if (folder && line.find("sqlite_autoindex") == std::string::npos)
                EXPECT_NE(line.find("recordings_folder_id_kind_created_at_id_idx"), std::string::npos)
                    << line << " in: " << sql;
        }
    }
    EXPECT_GT(folderReads, 0);
}

TEST(QueryPlans, DroppingAnyOfTheReadIndexesIsCaught)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    for (const auto& index : readIndexes) {
        raw.exec("BEGIN; DROP INDEX " + index + ";");
        EXPECT_FALSE(planFaults(raw.get(), everyStatement()).empty()) << index;
        raw.exec("ROLLBACK;");
    }
}

TEST(QueryPlans, AFileWithoutTheReadIndexesGainsThemOnOpeningAndKeepsItsVersion)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    {
        Store::SQLiteStore store(path.string());
        store.saveRecording(StoreTesting::fullRecording("kept", testDate(1)));
    }
    {
        // As a file written by a build that made none of them.
        RawConnection raw(path);
        for (const auto& index : readIndexes)
            raw.exec("DROP INDEX " + index + ";");
    }
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
    for (const auto& index : readIndexes)
        EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '" + index + "';"), 1)
            << index;
    EXPECT_EQ(store.recordingPage({ .limit = -1 }),
        std::vector<Recording> { StoreTesting::fullRecording("kept", testDate(1)) });
    EXPECT_EQ(raw.text("PRAGMA integrity_check;"), "ok");
}

TEST(QueryPlans, AnOlderBuildsStatementsStillWorkOnAFileWithTheReadIndexes)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    {
        Store::SQLiteStore store(path.string());
    }
    // What a build of the same schema version without the indexes runs on opening and writing:
    // the version check, its own index, then writes through the triggers.
    RawConnection raw(path);
    EXPECT_EQ(Store::Schema::userVersion(raw.get()), Store::Schema::latestVersion);
    raw.exec("CREATE INDEX IF NOT EXISTS recordings_audio_created_at_idx ON recordings(created_at) "
             "WHERE audio_ref IS NOT NULL AND audio_ref != '';");
    raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at, folder_id) "
             "VALUES ('old-build', 'note', 'written elsewhere', 1, 5, 5, 'f');");
    raw.exec("UPDATE recordings SET kind = 'call', created_at = 7 WHERE id = 'old-build';");
    raw.exec("INSERT INTO chat_messages (id, conversation_id, role, content, created_at) VALUES ('m', 'c', 'user', "
             "'x', 1);");
    raw.exec("INSERT INTO events_local (name, created_at) VALUES ('e', 1);");
    EXPECT_EQ(raw.text("PRAGMA integrity_check;"), "ok");
    raw.checkFullTextIndex();

    Store::SQLiteStore store(path.string());
    EXPECT_EQ(store.latestRecording(Recording::Kind::call)->id, "old-build");
    EXPECT_EQ(store.recordingPage({ .kind = Recording::Kind::call, .limit = 1 }).front().id, "old-build");
}

} // namespace
