#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "LibrarySync/RestRequest.h"
#include "SyncTestFixture.h"

namespace {

using namespace LibrarySync;
using LibrarySyncTests::BackendFixture;
using LibrarySyncTests::Computer;
using LibrarySyncTests::makeRecording;
using Json = nlohmann::json;

const Date t0 = Date::fromSecondsSince1970(Computer::startTime);

Json remoteRecordingRow(const std::string& id, Date time, const std::string& transcript = "remote")
{
    return Json {
        { "id", id },
        { "kind", "dictation" },
        { "title", nullptr },
        { "transcript", transcript },
        { "raw_transcript", nullptr },
        { "summary", nullptr },
        { "notes", nullptr },
        { "live_notes", nullptr },
        { "highlights", nullptr },
        { "lens_id", nullptr },
        { "folder_id", nullptr },
        { "mood", nullptr },
        { "app_target", nullptr },
        { "mode_used", nullptr },
        { "duration_seconds", 1.0 },
        { "created_at", writeTimestamp(time) },
        { "updated_at", writeTimestamp(time) },
        { "deleted", false },
    };
}

// The adapter, except that the named recordings' durations read as not a number.
class UnencodableDuration final : public LibrarySyncLocalStore {
public:
    UnencodableDuration(std::shared_ptr<LibrarySyncLocalStore> inner, std::set<std::string> ids)
        : inner_(std::move(inner))
        , ids_(std::move(ids))
    {
    }
    std::vector<LibraryRecordingDTO> changedRecordings(const KeysetCursor& after, std::size_t limit) override
    {
        auto rows = inner_->changedRecordings(after, limit);
        for (auto& row : rows)
            if (ids_.count(row.id) > 0)
                row.durationSeconds = std::numeric_limits<double>::quiet_NaN();
        return rows;
    }
#define FORWARD(result, name, params, args)                                                                            \
    result name params override                                                                                        \
    {                                                                                                                  \
        return inner_->name args;                                                                                      \
    }
    FORWARD(
        std::vector<LibraryChatConversationDTO>, changedConversations, (const KeysetCursor& a, std::size_t l), (a, l))
    FORWARD(std::vector<LibraryChatMessageDTO>, changedMessages, (const KeysetCursor& a, std::size_t l), (a, l))
    FORWARD(std::vector<LibraryFolderDTO>, changedFolders, (const KeysetCursor& a, std::size_t l), (a, l))
    FORWARD(std::vector<LibraryDictionaryDTO>, changedDictionaryEntries, (const KeysetCursor& a, std::size_t l), (a, l))
    FORWARD(std::optional<LibraryMetaDTO>, changedMeta, (Date d), (d))
    FORWARD(void, markSent, (LibrarySyncTable t, const std::vector<SentRow>& r), (t, r))
    FORWARD(std::vector<LocalTombstone>, tombstones, (LibrarySyncTable t, std::size_t l), (t, l))
    FORWARD(void, tombstoneSent, (const LocalTombstone& t), (t))
    FORWARD(std::optional<Date>, recordingUpdatedAt, (const std::string& i), (i))
    FORWARD(std::optional<Date>, conversationUpdatedAt, (const std::string& i), (i))
    FORWARD(std::optional<Date>, messageUpdatedAt, (const std::string& i), (i))
    FORWARD(std::optional<Date>, folderUpdatedAt, (const std::string& i, const std::string& s), (i, s))
    FORWARD(std::optional<Date>, dictionaryEntryUpdatedAt, (const std::string& i), (i))
    FORWARD(std::optional<Date>, metaUpdatedAt, (), ())
    FORWARD(void, applyRemoteRecording, (const LibraryRecordingDTO& r), (r))
    FORWARD(void, applyRemoteConversation, (const LibraryChatConversationDTO& r), (r))
    FORWARD(void, applyRemoteMessage, (const LibraryChatMessageDTO& r), (r))
    FORWARD(void, applyRemoteFolder, (const LibraryFolderDTO& r), (r))
    FORWARD(void, applyRemoteDictionaryEntry, (const LibraryDictionaryDTO& r), (r))
    FORWARD(void, applyRemoteMeta, (const LibraryMetaDTO& r), (r))
    FORWARD(void, applyRecordingTombstone, (const std::string& i), (i))
    FORWARD(void, applyConversationTombstone, (const std::string& i), (i))
    FORWARD(void, applyMessageTombstone, (const std::string& i), (i))
    FORWARD(void, applyFolderTombstone, (const std::string& i, const std::string& s), (i, s))
    FORWARD(void, applyDictionaryEntryTombstone, (const std::string& i), (i))
#undef FORWARD

private:
    std::shared_ptr<LibrarySyncLocalStore> inner_;
    std::set<std::string> ids_;
};

struct SyncFixture : ::testing::Test {
    BackendFixture fixture;
    Computer here { fixture, "here" };

    void SetUp() override { here.signIn("alice@example.com", fixture.alice); }
    std::vector<Json> backendRecordings(const std::string& user)
    {
        return fixture.backend.tables().rows("library_recordings", user);
    }
};

TEST_F(SyncFixture, PushesEveryOneOfManyRowsChangedInOneSecond)
{
    for (int i = 0; i < 120; ++i)
        here.store->saveRecording(makeRecording("r" + std::to_string(1000 + i), t0));
    here.push();
    EXPECT_EQ(backendRecordings(fixture.alice).size(), 120u);
    EXPECT_EQ(fixture.backend.tables().count("POST", "library_recordings"), 3u);
    const auto cursors = here.client->currentCursors();
    EXPECT_EQ(cursors.push.at("recordings"), (KeysetCursor { t0, "r1119" }));
    EXPECT_EQ(cursors.owner, fixture.alice);

    // Nothing changed since: the next push sends nothing.
    here.push();
    EXPECT_EQ(fixture.backend.tables().count("POST", "library_recordings"), 3u);
}

TEST_F(SyncFixture, ARefusedBatchEndsItsTableOnlyAndTheNextPushResumes)
{
    for (int i = 0; i < 120; ++i) {
        here.clock->setNow(t0.addingSeconds(i));
        here.store->saveRecording(makeRecording("r" + std::to_string(1000 + i), t0.addingSeconds(i)));
    }
    using Entry = AppCore::DictionaryEntry;
    here.store->saveDictionaryEntry(Entry("d1", std::nullopt, "Corvelle", Entry::Kind::vocab, Entry::Source::manual, 0,
        0, false, false, t0, std::nullopt));
    fixture.backend.tables().failNext(1, 500);
    here.push();
    EXPECT_TRUE(backendRecordings(fixture.alice).empty());
    EXPECT_EQ(fixture.backend.tables().rows("library_dictionary", fixture.alice).size(), 1u);
    const auto cursors = here.client->currentCursors();
    EXPECT_EQ(cursors.push.count("recordings"), 0u);
    EXPECT_EQ(cursors.push.count("dictionary"), 1u);

    here.push();
    EXPECT_EQ(backendRecordings(fixture.alice).size(), 120u);
    EXPECT_EQ(here.client->currentCursors().push.at("recordings"), (KeysetCursor { t0.addingSeconds(119), "r1119" }));
}

TEST_F(SyncFixture, PullsAWholeInstantOfRowsAcrossPagesAndEnds)
{
    for (int i = 0; i < 450; ++i)
        fixture.backend.tables().put(
            "library_recordings", fixture.alice, remoteRecordingRow("x" + std::to_string(1000 + i), t0));
    here.pull();
    EXPECT_EQ(here.store->allRecordings().size(), 450u);
    EXPECT_EQ(fixture.backend.tables().count("GET", "library_recordings"), 3u);

    EXPECT_EQ(here.client->currentCursors().pull.at("recordings"), (KeysetCursor { t0, "x1449" }));

    // A second pull reads the hour before the cursor again: from its time, then by the keyset,
    // and ends there with the cursor where it was.
    here.pull();
    const auto requests = fixture.backend.tables().requests("library_recordings");
    ASSERT_EQ(requests.size(), 6u);
    const auto first = Support::Url::parse("http://127.0.0.1" + requests[3].target);
    const auto last = Support::Url::parse("http://127.0.0.1" + requests.back().target);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->queryValue("updated_at"),
        "gt." + writeTimestamp(t0.addingSeconds(-LibrarySyncClient::pullLookBackSeconds)));
    EXPECT_EQ(last->queryValue("or"), keysetFilter({ t0, "x1399" }));
    EXPECT_EQ(last->queryValue("order"), "updated_at.asc,id.asc");
    EXPECT_EQ(last->queryValue("limit"), "200");
    EXPECT_EQ(here.client->currentCursors().pull.at("recordings"), (KeysetCursor { t0, "x1449" }));
    EXPECT_EQ(here.store->allRecordings().size(), 450u);
}

TEST_F(SyncFixture, RefusesABadPageWholeAndAsksForItAgain)
{
    fixture.backend.tables().put("library_recordings", fixture.alice, remoteRecordingRow("good", t0));
    auto bad = remoteRecordingRow("bad", t0.addingSeconds(1));
    bad["created_at"] = "2025-01-31";
    fixture.backend.tables().put("library_recordings", fixture.alice, bad);
    here.pull();
    EXPECT_TRUE(here.store->allRecordings().empty());
    EXPECT_EQ(here.client->currentCursors().pull.count("recordings"), 0u);

    bad["created_at"] = writeTimestamp(t0);
    fixture.backend.tables().put("library_recordings", fixture.alice, bad);
    here.pull();
    EXPECT_EQ(here.store->allRecordings().size(), 2u);
}

TEST_F(SyncFixture, CreationsOfEveryKindReachTheOtherComputer)
{
    here.store->saveRecording(makeRecording("r1", t0));
    here.store->createNoteFolder("nf", "Notes", t0);
    here.store->createChatFolder("cf", "Chats", t0);
    here.store->createConversation("c1", t0);
    here.store->appendMessage({ "m1", "c1", Store::ZibboMessage::Role::assistant, "hello", t0.addingSeconds(1), {} });
    using Entry = AppCore::DictionaryEntry;
    here.store->saveDictionaryEntry(Entry("d1", std::nullopt, "Corvelle", Entry::Kind::vocab, Entry::Source::manual, 0,
        0, false, false, t0, std::nullopt));
    here.sync();

    Computer there { fixture, "there" };
    there.signIn("alice@example.com", fixture.alice);
    there.sync();
    EXPECT_TRUE(there.store->recording("r1"));
    EXPECT_EQ(there.store->noteFolders().size(), 1u);
    EXPECT_EQ(there.store->chatFolders().size(), 1u);
    ASSERT_EQ(there.store->messages("c1").size(), 1u);
    EXPECT_EQ(there.store->messages("c1")[0].role, Store::ZibboMessage::Role::assistant);
    EXPECT_EQ(there.store->dictionaryEntries().size(), 1u);
}

TEST_F(SyncFixture, ReadsAndWritesNothingOfAnotherUsersLibrary)
{
    fixture.backend.tables().put("library_recordings", fixture.alice, remoteRecordingRow("alices", t0));
    Computer bobs { fixture, "bob" };
    bobs.signIn("bob@example.com", fixture.bob);
    bobs.store->saveRecording(makeRecording("bobs", t0));
    bobs.sync();
    bobs.reconcile();
    EXPECT_FALSE(bobs.store->recording("alices"));
    EXPECT_EQ(backendRecordings(fixture.alice).size(), 1u);
    ASSERT_EQ(backendRecordings(fixture.bob).size(), 1u);
    // Asked by id, with or without a column list, another user's row is not there for bob.
    for (const auto& query :
        std::vector<std::vector<Support::QueryItem>> { { { "id", std::string(R"(in.("alices","bobs"))") } },
            { { "select", std::string("id,updated_at,deleted") }, { "id", std::string("in.(alices,bobs)") } } }) {
        const auto url = fixture.restURL().appendingPathComponent("library_recordings").withQueryItems(query);
        std::string body;
        EXPECT_EQ(sendForStatus(fixture.curl->transport(),
                      restRequest(url, "GET", fixture.backend.publishableKey(), fixture.tokenOf("bob@example.com"),
                          std::nullopt, std::nullopt),
                      {}, &body),
            200);
        const auto rows = Json::parse(body);
        ASSERT_EQ(rows.size(), 1u) << body;
        EXPECT_EQ(rows[0]["id"], "bobs");
        EXPECT_EQ(rows[0].contains("transcript"), query.size() == 1) << body;
    }

    // A row id another user holds is refused, and the cursor stays before it.
    here.clock->setNow(t0.addingSeconds(5));
    here.store->saveRecording(makeRecording("bobs", t0.addingSeconds(5)));
    here.push();
    EXPECT_EQ(backendRecordings(fixture.bob)[0]["transcript"], "words");
    EXPECT_EQ(here.client->currentCursors().push.count("recordings"), 0u);
}

TEST_F(SyncFixture, ASwitchOfUserDuringAHeldBatchEndsTheCycleWithoutSendingOrWriting)
{
    for (int i = 0; i < 60; ++i)
        here.store->saveRecording(makeRecording("r" + std::to_string(100 + i), t0));
    fixture.backend.tables().holdNextWrite();
    auto cycle = here.client->pushAll();
    ASSERT_TRUE(fixture.backend.tables().waitForHeld());
    here.signIn("bob@example.com", fixture.bob);
    fixture.backend.tables().releaseHeld();
    cycle.wait();

    EXPECT_TRUE(backendRecordings(fixture.bob).empty());
    EXPECT_EQ(backendRecordings(fixture.alice).size(), 50u);
    EXPECT_FALSE(here.store->setting(LibrarySyncClient::cursorsKey)) << "no cursor is written";
    std::lock_guard lock(here.logMutex);
    EXPECT_EQ(here.logLines,
        std::vector<std::string> { "Corvelle library-sync path=cycle outcome=ended reason=user-changed" });
}

TEST_F(SyncFixture, ATokenTheBackendRefusesMovesNoCursor)
{
    here.store->saveRecording(makeRecording("r1", t0));
    fixture.backend.tables().put("library_recordings", fixture.alice, remoteRecordingRow("x1", t0));
    fixture.backend.setClockAhead(3 * 3600);
    here.sync();
    EXPECT_TRUE(here.client->currentCursors().empty());
    EXPECT_TRUE(backendRecordings(fixture.alice).size() == 1u);
    EXPECT_FALSE(here.store->recording("x1"));

    fixture.backend.setClockAhead(0);
    here.sync();
    EXPECT_EQ(backendRecordings(fixture.alice).size(), 2u);
    EXPECT_TRUE(here.store->recording("x1"));
}

TEST_F(SyncFixture, RunsTheInitialCycleOncePerAccountAndAgainAfterTheScopeReset)
{
    here.store->saveRecording(makeRecording("r1", t0));
    here.client->initialSyncIfNeeded().wait();
    const auto posts = fixture.backend.tables().count("POST", "library_recordings");
    EXPECT_EQ(posts, 1u);
    here.client->initialSyncIfNeeded().wait();
    EXPECT_EQ(fixture.backend.tables().count("GET", "library_folders"), 1u) << "the second call ran no cycle";

    // What the account-scope reset does to the library, then what it tells the client.
    here.store->deleteRecording("r1");
    here.store->removeSetting(LibrarySyncClient::cursorsKey);
    here.store->saveRecording(makeRecording("r2", t0));
    here.client->resetForNewAccount().wait();
    here.signIn("bob@example.com", fixture.bob);
    here.client->initialSyncIfNeeded().wait();
    EXPECT_EQ(fixture.backend.tables().count("GET", "library_folders"), 2u);
    EXPECT_EQ(backendRecordings(fixture.bob).size(), 1u);
}

TEST_F(SyncFixture, JoinsACycleAskedForWhileAnEqualOneWaitsAndPushesBeforeItPulls)
{
    here.store->saveRecording(makeRecording("r1", t0));
    fixture.backend.tables().holdNextWrite();
    auto running = here.client->sync();
    ASSERT_TRUE(fixture.backend.tables().waitForHeld());
    auto first = here.client->pushAll();
    auto second = here.client->pushAll();
    fixture.backend.tables().releaseHeld();
    running.wait();
    first.wait();
    second.wait();

    std::vector<std::string> methods;
    for (const auto& request : fixture.backend.requests())
        if (request.path.rfind("/rest/v1/library_", 0) == 0)
            methods.push_back(request.method);
    // The sync: one POST (recordings) then six GETs; the joined push: nothing changed, no request.
    ASSERT_EQ(methods.size(), 7u);
    EXPECT_EQ(methods.front(), "POST");
    for (std::size_t i = 1; i < methods.size(); ++i)
        EXPECT_EQ(methods[i], "GET");
}

TEST_F(SyncFixture, LeavesOutARowThatCannotBeWrittenWithOneLineAndPassesIt)
{
    for (const char* id : { "a", "b", "c" })
        here.store->saveRecording(makeRecording(id, t0));
    std::vector<std::string> lines;
    LibrarySyncClient client({
        .restBaseURL = fixture.restURL(),
        .apikey = fixture.backend.publishableKey(),
        .tokenProvider = here.session->provider(),
        .localStore = std::make_shared<UnencodableDuration>(here.adapter, std::set<std::string> { "b" }),
        .transport = fixture.curl->transport(),
        .log = [&](const std::string& line) { lines.push_back(line); },
    });
    client.pushAll().wait();
    std::string sent;
    for (const auto& row : backendRecordings(fixture.alice))
        sent += row["id"].get<std::string>();
    EXPECT_EQ(sent, "ac");
    EXPECT_EQ(lines,
        std::vector<std::string> {
            "Corvelle library-sync path=push table=library_recordings outcome=row-skipped reason=unencodable" });
    EXPECT_EQ(client.currentCursors().push.at("recordings"), (KeysetCursor { t0, "c" }));
}

TEST_F(SyncFixture, SendsTheRestOfABatchWhereverItsUnencodableRowsAre)
{
    struct Case {
        int rows;
        std::set<int> unencodable;
    };
    const Case cases[] = {
        { 3, { 0 } },
        { 3, { 2 } },
        { 3, { 0, 2 } },
        { 3, { 0, 1, 2 } },
        // The last row of a full batch: the next batch is still asked for.
        { 51, { 49 } },
        { 101, { 0, 49, 50, 100 } },
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        const std::string prefix = "case" + std::to_string(caseNumber++) + "-";
        SCOPED_TRACE(prefix);
        Computer there { fixture, prefix };
        there.signIn("alice@example.com", fixture.alice);
        const auto idOf = [&](int row) {
            const std::string number = std::to_string(row);
            return prefix + std::string(3 - number.size(), '0') + number;
        };
        std::set<std::string> skipped;
        std::vector<std::string> expected;
        for (int row = 0; row < c.rows; ++row) {
            there.store->saveRecording(makeRecording(idOf(row), t0));
            if (c.unencodable.count(row) > 0)
                skipped.insert(idOf(row));
            else
                expected.push_back(idOf(row));
        }
        std::vector<std::string> lines;
        LibrarySyncClient client({
            .restBaseURL = fixture.restURL(),
            .apikey = fixture.backend.publishableKey(),
            .tokenProvider = there.session->provider(),
            .localStore = std::make_shared<UnencodableDuration>(there.adapter, skipped),
            .transport = fixture.curl->transport(),
            .log = [&](const std::string& line) { lines.push_back(line); },
        });
        const auto postsBefore = fixture.backend.tables().count("POST", "library_recordings");
        client.pushAll().wait();
        std::vector<std::string> sent;
        for (const auto& row : backendRecordings(fixture.alice)) {
            const auto id = row["id"].get<std::string>();
            if (id.rfind(prefix, 0) == 0)
                sent.push_back(id);
        }
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(lines.size(), skipped.size());
        // A batch of nothing but unencodable rows posts nothing.
        std::size_t batchesWithARow = 0;
        for (int first = 0; first < c.rows; first += static_cast<int>(LibrarySyncClient::pushBatchSize)) {
            for (int row = first; row < std::min(c.rows, first + static_cast<int>(LibrarySyncClient::pushBatchSize)); ++row)
                if (c.unencodable.count(row) == 0) {
                    ++batchesWithARow;
                    break;
                }
        }
        EXPECT_EQ(fixture.backend.tables().count("POST", "library_recordings") - postsBefore, batchesWithARow);
        EXPECT_EQ(client.currentCursors().push.at("recordings"), (KeysetCursor { t0, idOf(c.rows - 1) }));
    }
}

TEST_F(SyncFixture, APageOfRecordingsThatFailsToApplyLeavesNothingAndIsAskedAgain)
{
    for (int i = 0; i < 5; ++i)
        fixture.backend.tables().put(
            "library_recordings", fixture.alice, remoteRecordingRow("x" + std::to_string(i), t0.addingSeconds(i)));
    // A writer holding the database makes the page's transaction fail (SQLITE_BUSY).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((here.folder / "library.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA busy_timeout=0; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    here.pull();
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(here.store->allRecordings().empty());
    EXPECT_EQ(here.client->currentCursors().pull.count("recordings"), 0u);

    here.pull();
    EXPECT_EQ(here.store->allRecordings().size(), 5u);
    EXPECT_EQ(here.client->currentCursors().pull.at("recordings"), (KeysetCursor { t0.addingSeconds(4), "x4" }));
}

// Bad input from the backend, in each way a page can be refused and on each road a page takes
// (the recordings' one transaction, the other tables row by row): nothing of the page is applied,
// nothing local is lost, no cursor moves, and the next pull asks for the same page again.
TEST_F(SyncFixture, APageWithBadInputAppliesNothingLosesNothingAndIsAskedForAgain)
{
    struct Table {
        const char* rest;
        const char* required; // a field that may not be null
        std::function<Json(const std::string& id, Date time, const std::string& words)> row;
        std::function<std::optional<std::string>()> localWords;
    };
    const Table tables[] = {
        { "library_recordings", "transcript",
            [](const std::string& id, Date time, const std::string& words) {
                return remoteRecordingRow(id, time, words);
            },
            [&] {
                const auto recording = here.store->recording("kept");
                return recording ? std::optional(recording->transcript) : std::nullopt;
            } },
        { "library_folders", "name",
            [](const std::string& id, Date time, const std::string& words) {
                return toJson(LibraryFolderDTO { id, "note", words, time, time, false });
            },
            [&]() -> std::optional<std::string> {
                for (const auto& folder : here.store->noteFolders())
                    if (folder.id == "kept")
                        return folder.name;
                return std::nullopt;
            } },
        { "library_dictionary", "right",
            [](const std::string& id, Date time, const std::string& words) {
                return toJson(LibraryDictionaryDTO { .id = id,
                    .right = words,
                    .kind = "vocab",
                    .source = "manual",
                    .createdAt = time,
                    .updatedAt = time });
            },
            [&]() -> std::optional<std::string> {
                for (const auto& entry : here.store->dictionaryEntries())
                    if (entry.id == "kept")
                        return entry.right;
                return std::nullopt;
            } },
    };
    struct Fault {
        const char* name;
        std::function<void(Json& row, const Table& table)> spoil;
        const char* body; // in place of the rows, when set
    };
    const Fault faults[] = {
        { "a date without its time", [](Json& row, const Table&) { row["created_at"] = "2025-01-31"; }, nullptr },
        { "a space for the T", [](Json& row, const Table&) { row["created_at"] = "2025-01-31 08:00:00Z"; }, nullptr },
        { "a missing key", [](Json& row, const Table&) { row.erase("deleted"); }, nullptr },
        { "a null in a required field", [](Json& row, const Table& table) { row[table.required] = nullptr; }, nullptr },
        { "a body that is not JSON", nullptr, "<html>busy</html>" },
    };
    // The local rows the page would overwrite, made here before the page arrives.
    here.store->saveRecording(makeRecording("kept", t0, "local words"));
    here.store->createNoteFolder("kept", "local words", t0);
    here.store->saveDictionaryEntry(
        AppCore::DictionaryEntry("kept", std::nullopt, "local words", AppCore::DictionaryEntry::Kind::vocab,
            AppCore::DictionaryEntry::Source::manual, 0, 0, false, false, t0, std::nullopt));
    here.pull(); // binds the cursors to the user
    int round = 0;
    for (const auto& table : tables) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(table.rest) + ", " + fault.name);
            const auto later = t0.addingSeconds(100 + round++);
            fixture.backend.tables().put(table.rest, fixture.alice, table.row("kept", later, "remote words"));
            auto bad = table.row("bad", later.addingSeconds(0.5), "bad words");
            if (fault.spoil)
                fault.spoil(bad, table);
            fixture.backend.tables().put(table.rest, fixture.alice, bad);
            if (fault.body)
                fixture.backend.tables().replaceNextBody(table.rest, fault.body);
            const auto cursorsBefore = here.client->currentCursors();
            const auto asked = fixture.backend.tables().count("GET", table.rest);
            here.pull();
            EXPECT_EQ(table.localWords(), "local words");
            EXPECT_EQ(here.client->currentCursors(), cursorsBefore);

            // Mended at the backend, the same page is asked for and applied.
            fixture.backend.tables().put(
                table.rest, fixture.alice, table.row("bad", later.addingSeconds(0.5), "mended"));
            here.pull();
            const auto requests = fixture.backend.tables().requests(table.rest);
            ASSERT_GE(requests.size(), asked + 2);
            EXPECT_EQ(requests[asked + 1].target, requests[asked].target);
            EXPECT_EQ(table.localWords(), "remote words");
            // Back to local words, later than the backend's, for the next fault.
            here.clock->setNow(later.addingSeconds(0.7));
            if (std::string(table.rest) == "library_recordings")
                here.store->saveRecording(makeRecording("kept", t0, "local words"));
            else if (std::string(table.rest) == "library_folders")
                here.store->renameNoteFolder("kept", "local words");
            else
                here.store->saveDictionaryEntry(
                    AppCore::DictionaryEntry("kept", std::nullopt, "local words", AppCore::DictionaryEntry::Kind::vocab,
                        AppCore::DictionaryEntry::Source::manual, 0, 0, false, false, t0, std::nullopt));
        }
    }
}

} // namespace
