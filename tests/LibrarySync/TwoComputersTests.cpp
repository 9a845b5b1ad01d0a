// One user on two computers: two SQLite files, each with its own manual clock and sync client,
// against the one fake backend on 127.0.0.1.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "SyncTestFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace TwoComputersTests {

namespace {

using namespace LibrarySync;
using LibrarySyncTests::BackendFixture;
using LibrarySyncTests::Computer;
using LibrarySyncTests::makeRecording;
using Entry = AppCore::DictionaryEntry;
using Json = nlohmann::json;

const Date t0 = Date::fromSecondsSince1970(Computer::startTime);

// What a library holds, table by table, in the fields the sync carries: "table/id" to content.
using Library = std::map<std::string, std::string>;

std::string text(const std::optional<std::string>& value)
{
    return value.value_or("-");
}

std::string text(const Json& value)
{
    return value.is_null() ? "-" : value.is_string() ? value.get<std::string>() : value.dump();
}

Library localLibrary(Computer& computer)
{
    auto& store = *computer.store;
    Library library;
    for (const auto& r : store.allRecordings())
        library["recordings/" + r.id] = r.transcript + "|" + text(r.title) + "|" + text(r.folderID);
    for (const auto& c : store.conversations()) {
        library["conversations/" + c.id] = text(c.title) + "|" + text(c.folderID);
        for (const auto& m : store.messages(c.id))
            library["messages/" + m.id] = m.conversationID + "|" + m.content;
    }
    for (const auto& f : store.chatFolders())
        library["folders/" + f.id] = "chat|" + f.name;
    for (const auto& f : store.noteFolders())
        library["folders/" + f.id] = "note|" + f.name;
    for (const auto& e : store.dictionaryEntries())
        library["dictionary/" + e.id]
            = text(e.wrong) + "|" + e.right + "|" + std::to_string(e.starred) + "|" + std::to_string(e.rejected);
    if (const auto name = store.ghostNameForSync().ghostName)
        library["meta/name"] = *name;
    return library;
}

Library backendLibrary(BackendFixture& fixture, const std::string& user)
{
    auto& tables = fixture.backend.tables();
    Library library;
    for (const auto& r : tables.liveRows("library_recordings", user))
        library["recordings/" + r["id"].get<std::string>()]
            = text(r["transcript"]) + "|" + text(r["title"]) + "|" + text(r["folder_id"]);
    for (const auto& c : tables.liveRows("library_chat_conversations", user))
        library["conversations/" + c["id"].get<std::string>()] = text(c["title"]) + "|" + text(c["folder_id"]);
    for (const auto& m : tables.liveRows("library_chat_messages", user))
        library["messages/" + m["id"].get<std::string>()] = text(m["conversation_id"]) + "|" + text(m["content"]);
    for (const auto& f : tables.liveRows("library_folders", user))
        library["folders/" + f["id"].get<std::string>()] = text(f["scope"]) + "|" + text(f["name"]);
    for (const auto& e : tables.liveRows("library_dictionary", user))
        library["dictionary/" + e["id"].get<std::string>()] = text(e["wrong"]) + "|" + text(e["right"]) + "|"
            + std::to_string(e["starred"].get<bool>()) + "|" + std::to_string(e["rejected"].get<bool>());
    for (const auto& meta : tables.liveRows("library_meta", user))
        if (meta.contains("ghost_name") && !meta["ghost_name"].is_null())
            library["meta/name"] = meta["ghost_name"].get<std::string>();
    return library;
}

// The entries where two libraries differ, as "key: left / right" ("none" for a missing one).
std::vector<std::string> differences(const Library& left, const Library& right)
{
    std::vector<std::string> found;
    auto describe = [](const Library& library, const std::string& key) {
        const auto entry = library.find(key);
        return entry == library.end() ? std::string("none") : entry->second;
    };
    std::set<std::string> keys;
    for (const auto* library : { &left, &right })
        for (const auto& [key, value] : *library)
            keys.insert(key);
    for (const auto& key : keys)
        if (describe(left, key) != describe(right, key))
            found.push_back(key + ": " + describe(left, key) + " / " + describe(right, key));
    return found;
}

std::size_t queuedDeletions(Computer& computer)
{
    std::size_t count = 0;
    for (auto table : { LibrarySyncTable::recordings, LibrarySyncTable::chatConversations,
             LibrarySyncTable::chatMessages, LibrarySyncTable::folders, LibrarySyncTable::dictionary })
        count += computer.adapter->tombstones(table, 1000).size();
    return count;
}

struct TwoComputers : ::testing::Test {
    BackendFixture fixture;
    Computer here { fixture, "here" };
    Computer there { fixture, "there" };

    void SetUp() override
    {
        here.signIn("alice@example.com", fixture.alice);
        there.signIn("alice@example.com", fixture.alice);
    }

    // Both clocks move on together (the computers' clocks agree unless a test says otherwise).
    void advance(double seconds)
    {
        for (auto* computer : { &here, &there })
            computer->clock->setNow(computer->clock->now().addingSeconds(seconds));
    }

    // A library of every kind on this computer, pushed and pulled by both.
    void makeLibraryHereAndShareIt()
    {
        auto& store = *here.store;
        store.saveRecording(makeRecording("r1", t0, "first note"));
        auto filed = makeRecording("r2", t0, "filed note");
        filed.folderID = "nf";
        store.saveRecording(filed);
        store.createNoteFolder("nf", "Notes", t0);
        store.createChatFolder("cf", "Chats", t0);
        store.createConversation("c1", t0);
        store.appendMessage({ "m1", "c1", Store::ZibboMessage::Role::user, "question", t0, {} });
        store.appendMessage({ "m2", "c1", Store::ZibboMessage::Role::assistant, "answer", t0.addingSeconds(1), {} });
        store.saveDictionaryEntry(Entry("d1", std::nullopt, "Corvelle", Entry::Kind::vocab, Entry::Source::manual, 0, 0,
            false, false, t0, std::nullopt));
        store.saveDictionaryEntry(Entry("d2", std::string("teh"), "the", Entry::Kind::replacement,
            Entry::Source::correction, 1, 0, false, false, t0, std::nullopt));
        store.saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Zib"; });
        here.sync();
        there.sync();
        ASSERT_EQ(localLibrary(there), localLibrary(here));
        ASSERT_EQ(localLibrary(here).size(), 10u);
    }

    void expectBothEqualTheBackend()
    {
        const auto backend = backendLibrary(fixture, fixture.alice);
        EXPECT_EQ(differences(localLibrary(here), backend), std::vector<std::string> {}) << "here / backend";
        EXPECT_EQ(differences(localLibrary(there), backend), std::vector<std::string> {}) << "there / backend";
    }
};

TEST_F(TwoComputers, RenamesMovesAndDictionaryEditsReachTheOtherComputer)
{
    makeLibraryHereAndShareIt();
    using SQLite = Store::SQLiteStore;
    struct Edit {
        const char* name;
        // Made by the computer `who` ("here" or "there"), each time to a value of its own.
        std::function<void(SQLite&, const std::string& who)> make;
    };
    const Edit edits[] = {
        { "a renamed note folder", [](SQLite& s, const std::string& who) { s.renameNoteFolder("nf", "Work " + who); } },
        { "a renamed chat folder", [](SQLite& s, const std::string& who) { s.renameChatFolder("cf", "Home " + who); } },
        { "a starred dictionary entry",
            [](SQLite& s, const std::string& who) {
                s.saveDictionaryEntry(Entry("d1", std::nullopt, "Corvelle " + who, Entry::Kind::vocab,
                    Entry::Source::manual, 0, 0, true, false, t0, std::nullopt));
            } },
        { "a rejected dictionary entry",
            [](SQLite& s, const std::string& who) {
                if (who == "here")
                    s.rejectCorrection(std::string("teh"), "the");
                else
                    s.rejectCorrection(std::nullopt, "Corvelle there");
            } },
        { "a renamed conversation",
            [](SQLite& s, const std::string& who) { s.renameConversation("c1", "Plans " + who); } },
        { "a filed conversation",
            [](SQLite& s, const std::string& who) {
                s.moveConversation("c1", who == "here" ? std::optional<std::string>("cf") : std::nullopt);
            } },
        { "a filed note",
            [](SQLite& s, const std::string& who) {
                s.moveRecording("r1", who == "here" ? std::optional<std::string>("nf") : std::nullopt);
            } },
        { "a renamed companion",
            [](SQLite& s, const std::string& who) {
                s.saveIdentity([&](AppCore::GhostIdentityRow& row) { row.name = "Boo " + who; });
            } },
    };
    // Every edit is made once on each computer, so that each way across is crossed.
    for (auto* maker : { &here, &there }) {
        auto* other = maker == &here ? &there : &here;
        const std::string who = maker == &here ? "here" : "there";
        for (const auto& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + " made " + who);
            advance(10);
            const auto before = localLibrary(*maker);
            edit.make(*maker->store, who);
            ASSERT_NE(localLibrary(*maker), before);
            maker->sync();
            other->sync();
            EXPECT_EQ(differences(localLibrary(*other), localLibrary(*maker)), std::vector<std::string> {});
            expectBothEqualTheBackend();
        }
    }
    // Rows that came from the backend are not sent back: a quiet cycle sends nothing.
    const auto posts = fixture.backend.tables().count("POST", "library_recordings")
        + fixture.backend.tables().count("POST", "library_folders")
        + fixture.backend.tables().count("POST", "library_dictionary")
        + fixture.backend.tables().count("POST", "library_chat_conversations");
    here.sync();
    there.sync();
    EXPECT_EQ(fixture.backend.tables().count("POST", "library_recordings")
            + fixture.backend.tables().count("POST", "library_folders")
            + fixture.backend.tables().count("POST", "library_dictionary")
            + fixture.backend.tables().count("POST", "library_chat_conversations"),
        posts);
}

TEST_F(TwoComputers, DeletionsReachTheOtherComputerAndAPullBeforeThePushBringsNothingBack)
{
    makeLibraryHereAndShareIt();
    struct Deletion {
        const char* name;
        std::function<void(Store::SQLiteStore&)> make;
        std::vector<std::string> gone;
    };
    const Deletion deletions[] = {
        { "a recording", [](Store::SQLiteStore& s) { s.deleteRecording("r1"); }, { "recordings/r1" } },
        { "a conversation with its messages", [](Store::SQLiteStore& s) { s.deleteConversation("c1"); },
            { "conversations/c1", "messages/m1", "messages/m2" } },
        { "a note folder", [](Store::SQLiteStore& s) { s.deleteNoteFolder("nf"); }, { "folders/nf" } },
        { "a dictionary entry", [](Store::SQLiteStore& s) { s.deleteDictionaryEntry("d2"); }, { "dictionary/d2" } },
    };
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.name);
        advance(10);
        deletion.make(*here.store);
        // The backend still holds the rows, older than the deletion.
        here.pull();
        const auto afterPull = localLibrary(here);
        for (const auto& key : deletion.gone)
            EXPECT_FALSE(afterPull.contains(key)) << key << " came back";
        here.push();
        EXPECT_EQ(queuedDeletions(here), 0u);
        there.sync();
        for (const auto& key : deletion.gone)
            EXPECT_FALSE(localLibrary(there).contains(key)) << key;
        expectBothEqualTheBackend();
    }
    // The folder's note stays on both, unfiled.
    EXPECT_EQ(localLibrary(there).at("recordings/r2"), "filed note|-|-");
    EXPECT_EQ(fixture.backend.tables().count("PATCH", "library_chat_messages"), 2u);
}

TEST_F(TwoComputers, TheLaterOfTwoConflictingEditsOrOfAnEditAndADeletionWinsEverywhere)
{
    enum class Act { edit, remove };
    struct Case {
        const char* name;
        Act here;
        double hereAt;
        Act there;
        double thereAt;
        std::optional<std::string> outcome; // the transcript at the end, none when deleted
    };
    const Case cases[] = {
        { "the later edit there", Act::edit, 0.2, Act::edit, 0.7, "there" },
        { "the later edit here", Act::edit, 0.7, Act::edit, 0.2, "here" },
        { "a deletion against an earlier edit", Act::remove, 0.7, Act::edit, 0.2, std::nullopt },
        { "a later edit against a deletion", Act::remove, 0.2, Act::edit, 0.7, "there" },
    };
    int round = 0;
    for (const auto& c : cases) {
        for (const bool herePushesFirst : { true, false }) {
            const std::string id = "r" + std::to_string(round++);
            SCOPED_TRACE(std::string(c.name) + (herePushesFirst ? ", here pushes first" : ", there pushes first"));
            advance(10);
            here.store->saveRecording(makeRecording(id, t0, "original"));
            here.sync();
            there.sync();
            ASSERT_TRUE(there.store->recording(id));

            advance(10);
            const auto act = [&](Computer& computer, Act what, double at, const char* words) {
                computer.clock->setNow(computer.clock->now().addingSeconds(at));
                if (what == Act::remove)
                    computer.store->deleteRecording(id);
                else
                    computer.store->saveRecording(makeRecording(id, t0, words));
                computer.clock->setNow(computer.clock->now().addingSeconds(-at));
            };
            act(here, c.here, c.hereAt, "here");
            act(there, c.there, c.thereAt, "there");
            auto& first = herePushesFirst ? here : there;
            auto& second = herePushesFirst ? there : here;
            first.sync();
            second.sync();
            first.sync();
            for (auto* computer : { &here, &there }) {
                const auto recording = computer->store->recording(id);
                EXPECT_EQ(recording ? std::optional(recording->transcript) : std::nullopt, c.outcome);
            }
            expectBothEqualTheBackend();
        }
    }
}

TEST_F(TwoComputers, RowsSharingOneChangeTimeCrossBatchesAndPagesAndAllArrive)
{
    for (int i = 0; i < 450; ++i)
        here.store->saveRecording(makeRecording("x" + std::to_string(1000 + i), t0));
    here.push();
    EXPECT_EQ(fixture.backend.tables().count("POST", "library_recordings"), 9u);
    there.pull();
    EXPECT_EQ(there.store->allRecordings().size(), 450u);
    EXPECT_EQ(fixture.backend.tables().count("GET", "library_recordings"), 3u) << "200, 200 and 50 rows";
    expectBothEqualTheBackend();
}

// Changes on both computers, then the four halves of their cycles in every order, then each
// syncs twice: both libraries should end equal to the backend's live rows, whatever the order was.
// In the orders where "there" pulls its own later rows before "here" pushes a row it changed
// earlier, that row reaches the backend behind the cursor of "there": the next pull's look-back
// reads it.
TEST_F(TwoComputers, AfterEveryInterleavingOfCyclesBothLibrariesEqualTheBackend)
{
    std::array<int, 4> order { 0, 1, 2, 3 };
    int round = 0;
    do {
        const std::string n = std::to_string(round++);
        SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2])
            + std::to_string(order[3]));
        advance(10);
        here.store->saveRecording(makeRecording("shared" + n, t0, "base"));
        here.store->createNoteFolder("folder" + n, "Folder", t0);
        here.store->saveRecording(makeRecording("doomed" + n, t0, "base"));
        here.sync();
        there.sync();

        advance(10);
        here.store->saveRecording(makeRecording("shared" + n, t0, "edited here"));
        here.store->deleteRecording("doomed" + n);
        here.store->saveRecording(makeRecording("new-here" + n, t0, "created here"));
        advance(0.5);
        there.store->saveRecording(makeRecording("shared" + n, t0, "edited there"));
        there.store->renameNoteFolder("folder" + n, "Renamed there");
        there.store->moveRecording("doomed" + n, "folder" + n);
        there.store->saveDictionaryEntry(Entry("entry" + n, std::nullopt, "word" + n, Entry::Kind::vocab,
            Entry::Source::manual, 0, 0, false, false, t0, std::nullopt));

        const std::function<void()> steps[]
            = { [&] { here.push(); }, [&] { here.pull(); }, [&] { there.push(); }, [&] { there.pull(); } };
        for (int step : order)
            steps[step]();
        for (int settle = 0; settle < 2; ++settle) {
            here.sync();
            there.sync();
        }
        expectBothEqualTheBackend();
        const auto library = localLibrary(here);
        EXPECT_EQ(library.at("recordings/shared" + n), "edited there|-|-");
        EXPECT_EQ(library.at("folders/folder" + n), "note|Renamed there");
        EXPECT_TRUE(library.contains("recordings/doomed" + n)) << "the later move brings the row back";
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace

namespace {

// One computer ("here") changes rows while offline, stamped at its own time; two days later, after
// "there" has synced past that time, it comes back and pushes them. They lie far behind the
// cursors of "there": its pulls do not read them, its next reconciliation does.
struct OfflineForTwoDays : TwoComputers {
    std::string n;

    void changeOfflineThenComeBackAfterTheOther()
    {
        n = std::to_string(round++);
        advance(10);
        here.store->saveRecording(makeRecording("kept" + n, t0, "base"));
        here.store->saveRecording(makeRecording("doomed" + n, t0, "base"));
        here.store->createNoteFolder("folder" + n, "Folder", t0);
        here.sync();
        there.sync();

        // Offline here: every kind of change, each stamped now.
        advance(10);
        here.store->saveRecording(makeRecording("kept" + n, t0, "edited offline"));
        here.store->deleteRecording("doomed" + n);
        here.store->saveRecording(makeRecording("offline" + n, t0, "made offline"));
        here.store->renameNoteFolder("folder" + n, "Renamed offline");
        here.store->createConversation("talk" + n, t0);
        here.store->appendMessage(
            { "said" + n, "talk" + n, Store::ZibboMessage::Role::user, "offline words", t0.addingSeconds(1), {} });
        here.store->saveDictionaryEntry(Entry("word" + n, std::nullopt, "Offline" + n, Entry::Kind::vocab,
            Entry::Source::manual, 0, 0, false, false, t0, std::nullopt));

        // Two days on, the other computer works and syncs (a reconciliation being due, its pull runs
        // one) before this one is back.
        advance(2 * 24 * 3600);
        // Its own rows of every table, so that every cursor there passes the offline changes.
        there.store->saveRecording(makeRecording("there" + n, t0, "made there"));
        there.store->createChatFolder("there-folder" + n, "There", t0);
        there.store->createConversation("there-talk" + n, t0);
        there.store->appendMessage({ "there-said" + n, "there-talk" + n, Store::ZibboMessage::Role::user, "there",
            t0.addingSeconds(3 * 24 * 3600), {} });
        there.store->saveDictionaryEntry(Entry("there-word" + n, std::nullopt, "There" + n, Entry::Kind::vocab,
            Entry::Source::manual, 0, 0, false, false, t0, std::nullopt));
        there.sync();
        there.sync();
        here.sync();
        ASSERT_EQ(fixture.backend.tables().liveRows("library_recordings", fixture.alice).size(), expectedRecordings());
    }

    std::size_t expectedRecordings() const { return 3 * (std::stoul(n) + 1); }

    // Whether "there" holds each change made offline.
    void expectChangesThere(bool arrived)
    {
        const auto library = localLibrary(there);
        const auto has = [&](const std::string& key, const std::string& value) {
            const auto found = library.find(key);
            return found != library.end() && found->second == value;
        };
        EXPECT_EQ(has("recordings/kept" + n, "edited offline|-|-"), arrived);
        EXPECT_EQ(!library.contains("recordings/doomed" + n), arrived);
        EXPECT_EQ(has("recordings/offline" + n, "made offline|-|-"), arrived);
        EXPECT_EQ(has("folders/folder" + n, "note|Renamed offline"), arrived);
        EXPECT_EQ(library.contains("conversations/talk" + n), arrived);
        EXPECT_EQ(has("messages/said" + n, "talk" + n + "|offline words"), arrived);
        EXPECT_EQ(has("dictionary/word" + n, "-|Offline" + n + "|0|0"), arrived);
        if (arrived)
            expectBothEqualTheBackend();
    }

    int round = 0;
};

TEST_F(OfflineForTwoDays, RowsPushedLateArriveAtTheNextDueReconciliationAndNotBefore)
{
    changeOfflineThenComeBackAfterTheOther();
    there.pull();
    expectChangesThere(false);
    advance(23 * 3600);
    there.pull();
    expectChangesThere(false);

    advance(3600);
    there.pull();
    expectChangesThere(true);
    // Once more: the reconciliation "there" ran before these rows were pushed makes the next one
    // due a day after it.
    changeOfflineThenComeBackAfterTheOther();
    there.pull();
    expectChangesThere(false);
}

TEST_F(OfflineForTwoDays, RowsPushedLateArriveAtOnceAfterASignIn)
{
    changeOfflineThenComeBackAfterTheOther();
    there.pull();
    expectChangesThere(false);
    there.signInCycles();
    expectChangesThere(true);
}

TEST_F(OfflineForTwoDays, AFailedReconciliationIsDueAgainAtTheNextPullAndLosesNothing)
{
    changeOfflineThenComeBackAfterTheOther();
    advance(24 * 3600);
    // Every table's pull, then the reconciliation's first page, refused.
    fixture.backend.tables().failNext(7, 503);
    there.pull();
    expectChangesThere(false);
    EXPECT_NE(
        std::find(there.logLines.begin(), there.logLines.end(), "Corvelle library-sync path=reconcile outcome=ended"),
        there.logLines.end());
    there.pull();
    expectChangesThere(true);
}

TEST_F(OfflineForTwoDays, AReconciliationKeepsALaterLocalEdit)
{
    changeOfflineThenComeBackAfterTheOther();
    // "there" edits the row after "here" did offline (its clock is two days on), and reconciles
    // before pushing: its edit stays, and wins everywhere once pushed.
    advance(10);
    there.store->saveRecording(makeRecording("kept" + n, t0, "edited there later"));
    there.reconcile();
    EXPECT_EQ(localLibrary(there).at("recordings/kept" + n), "edited there later|-|-");
    EXPECT_EQ(localLibrary(there).at("recordings/offline" + n), "made offline|-|-");
    there.sync();
    here.sync();
    EXPECT_EQ(localLibrary(there).at("recordings/kept" + n), "edited there later|-|-");
    EXPECT_EQ(localLibrary(here).at("recordings/kept" + n), "edited there later|-|-");
    expectBothEqualTheBackend();
}

// What a reconciliation asks: only pages of ids and change times when nothing is missing, in keyset
// pages of 1 000; by id, in chunks, for rows that are, whatever characters their ids hold.
TEST_F(TwoComputers, AReconciliationWithNothingToFetchSendsOnlyTheIdPages)
{
    auto& tables = fixture.backend.tables();
    for (int i = 0; i < 2000; ++i)
        here.store->saveRecording(makeRecording("r" + std::to_string(10000 + i), t0, "words"));
    here.store->createNoteFolder("nf", "Notes", t0);
    here.sync();
    there.sync();
    ASSERT_EQ(there.store->allRecordings().size(), 2000u);

    const auto before = tables.requests("library_recordings").size();
    there.reconcile();
    const auto all = tables.requests("library_recordings");
    std::vector<Support::Url> asked;
    for (auto i = before; i < all.size(); ++i)
        asked.push_back(*Support::Url::parse("http://127.0.0.1" + all[i].target));
    ASSERT_EQ(asked.size(), 3u) << "1 000, 1 000 and none";
    for (const auto& url : asked) {
        EXPECT_EQ(url.queryValue("select"), "id,updated_at,deleted");
        EXPECT_EQ(url.queryValue("order"), "updated_at.asc,id.asc");
        EXPECT_EQ(url.queryValue("limit"), "1000");
        EXPECT_EQ(url.queryValue("id"), std::nullopt);
    }
    EXPECT_EQ(asked[0].queryValue("or"), std::nullopt);
    const auto pageEnd = tables.rows("library_recordings", fixture.alice)[999];
    EXPECT_EQ(asked[1].queryValue("or"),
        keysetFilter({ *parseTimestamp(pageEnd["updated_at"].get<std::string>()), pageEnd["id"].get<std::string>() }));
    const auto folders = tables.requests("library_folders");
    EXPECT_EQ(*Support::Url::parse("http://127.0.0.1" + folders.back().target)->queryValue("select"),
        "id,updated_at,deleted,scope");
    for (const char* table : { "library_chat_conversations", "library_chat_messages", "library_dictionary" })
        EXPECT_EQ(*Support::Url::parse("http://127.0.0.1" + tables.requests(table).back().target)->queryValue("select"),
            "id,updated_at,deleted")
            << table;

    // Rows the backend holds and "there" lacks, stamped long before its cursor, with ids that a
    // list would split or end: fetched by id, 50 to a request, and applied.
    const std::vector<std::string> odd { "a,b", "q\"x", "back\\slash", "p)", "(", "in.(x)", " space " };
    std::vector<std::string> ids = odd;
    for (int i = 0; i < 60; ++i)
        ids.push_back("late" + std::to_string(i));
    for (const auto& id : ids)
        here.store->saveRecording(makeRecording(id, t0, "late " + id));
    here.push();
    const auto metaBefore = tables.count("GET", "library_meta");
    const auto fetchesBefore = tables.requests("library_recordings").size();
    there.reconcile();
    const auto after = tables.requests("library_recordings");
    std::size_t byID = 0;
    for (auto i = fetchesBefore; i < after.size(); ++i)
        if (Support::Url::parse("http://127.0.0.1" + after[i].target)->queryValue("id"))
            ++byID;
    EXPECT_EQ(byID, 2u) << "67 ids, 50 to a request";
    for (const auto& id : ids) {
        const auto recording = there.store->recording(id);
        ASSERT_TRUE(recording) << id;
        EXPECT_EQ(recording->transcript, "late " + id);
    }
    EXPECT_EQ(tables.count("GET", "library_meta"), metaBefore) << "the companion's name needs no reconciliation";
    expectBothEqualTheBackend();
}

} // namespace

} // namespace TwoComputersTests
