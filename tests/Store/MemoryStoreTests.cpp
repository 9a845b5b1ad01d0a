#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/CallLens.h"
#include "AppCore/DictionaryEntry.h"
#include "AppCore/Recording.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStatement.h"
#include "Store/SettingsStore.h"
#include "Support/Date.h"
#include "Support/Uuid.h"

#include "StoreFixture.h"

namespace {

using AppCore::DictionaryEntry;
using AppCore::Recording;
using Store::MemoryStore;
using Store::NoteFolder;
using StoreTesting::bareRecording;
using StoreTesting::fullRecording;
using StoreTesting::testDate;
using Support::Date;

Date at(double seconds)
{
    return Date::fromSecondsSince1970(1767225600.0 + seconds + 0.123456);
}

std::vector<std::string> idsOf(const std::vector<Recording>& recordings)
{
    std::vector<std::string> ids;
    for (const auto& recording : recordings)
        ids.push_back(recording.id);
    return ids;
}

Store::ZibboMessage messageOf(std::string id, std::string conversationID, Date createdAt)
{
    return { std::move(id), std::move(conversationID), Store::ZibboMessage::Role::user, "olá", createdAt, {} };
}

DictionaryEntry entryOf(std::string id, std::optional<std::string> wrong, std::string right, Date createdAt)
{
    return DictionaryEntry(std::move(id), std::move(wrong), std::move(right), DictionaryEntry::Kind::replacement,
        DictionaryEntry::Source::manual, 5, 2, true, false, createdAt, std::nullopt);
}

TEST(MemoryStore, StartsEmptyButForTheFiveBuiltInLensesInCatalogueOrder)
{
    MemoryStore store;
    EXPECT_TRUE(store.allRecordings().empty());
    EXPECT_TRUE(store.noteFolders().empty());
    EXPECT_TRUE(store.conversations().empty());
    EXPECT_TRUE(store.chatFolders().empty());
    EXPECT_TRUE(store.ownedSkins().empty());
    EXPECT_TRUE(store.missions().empty());
    EXPECT_TRUE(store.pendingCeremonies().empty());
    EXPECT_TRUE(store.recentEvents(std::nullopt, 10).empty());
    EXPECT_TRUE(store.dictionaryEntries().empty());
    EXPECT_FALSE(store.setting(Store::SettingsKeys::deviceID).has_value());
    EXPECT_EQ(store.lenses(), AppCore::BuiltinCallLenses::all());
}

// ---- Recordings: the contract both stores keep ----

// Each RecordingStore implementation joins the suite with one factory.
using RecordingStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<Store::RecordingStore>>;

class RecordingStoreContract : public testing::TestWithParam<RecordingStoreFactory> {
protected:
    std::shared_ptr<Store::RecordingStore> store = GetParam().make();
    bool isMemory() const { return GetParam().name == "Memory"; }
};

TEST_P(RecordingStoreContract, ReadsNothingFromAnEmptyStore)
{
    EXPECT_TRUE(store->allRecordings().empty());
    EXPECT_EQ(store->recording("missing"), std::nullopt);
    EXPECT_EQ(store->latestRecording(Recording::Kind::call), std::nullopt);
    EXPECT_TRUE(store->searchRecordings("anything").empty());
    EXPECT_TRUE(store->noteFolders().empty());
}

TEST_P(RecordingStoreContract, SavingAnIdAgainKeepsOneRecordingWithEveryFieldOfTheSecond)
{
    store->saveRecording(bareRecording("r", Recording::Kind::dictation, "firstword", testDate(1)));
    const auto second = fullRecording("r", testDate(5));
    store->saveRecording(second);

    EXPECT_EQ(store->allRecordings(), std::vector<Recording> { second });
    EXPECT_EQ(store->recording("r"), second);
    EXPECT_TRUE(store->searchRecordings("firstword").empty());
}

TEST_P(RecordingStoreContract, ListsNewestFirstAndFindsTheLatestOfAKind)
{
    store->saveRecording(bareRecording("call-old", Recording::Kind::call, "a", testDate(10)));
    store->saveRecording(bareRecording("dictation", Recording::Kind::dictation, "c", testDate(30)));
    store->saveRecording(bareRecording("call-new", Recording::Kind::call, "b", testDate(20)));

    EXPECT_EQ(idsOf(store->allRecordings()), (std::vector<std::string> { "dictation", "call-new", "call-old" }));
    EXPECT_EQ(store->latestRecording(Recording::Kind::call)->id, "call-new");
    EXPECT_EQ(store->latestRecording(Recording::Kind::note), std::nullopt);

    store->deleteRecording("call-new");
    store->deleteRecording("never-there");
    EXPECT_EQ(store->latestRecording(Recording::Kind::call)->id, "call-old");
    EXPECT_EQ(store->recording("call-new"), std::nullopt);
}

TEST_P(RecordingStoreContract, SearchesTheQueryAsOneRunOfTextIgnoringCaseNewestFirst)
{
    auto titled = bareRecording("title-only", Recording::Kind::note, "nothing here", testDate(4));
    titled.title = "Budget review";
    titled.summary = "Budget review";
    store->saveRecording(titled);
    store->saveRecording(bareRecording("caps", Recording::Kind::dictation, "The BUDGET review is tight", testDate(1)));
    store->saveRecording(bareRecording("part", Recording::Kind::call, "budgeting for ÉTÉ", testDate(3)));
    store->saveRecording(bareRecording("apart", Recording::Kind::call, "review the budget", testDate(2)));

    const std::vector<std::string> viaTitle
        = isMemory() ? std::vector<std::string> {} : std::vector<std::string> { "title-only" };
    auto withTitle = [&](std::vector<std::string> ids) {
        ids.insert(ids.begin(), viaTitle.begin(), viaTitle.end()); // the newest
        return ids;
    };
    const struct {
        const char* query;
        std::vector<std::string> ids;
    } cases[] = {
        { "budget review", withTitle({ "caps" }) },
        { "BUDGET REVIEW", withTitle({ "caps" }) },
        { "review budget", {} },
        { "été", { "part" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(idsOf(store->searchRecordings(c.query)), c.ids);
    }

    // By design the memory store matches plain substrings of the transcript alone, so parts of
    // words match there; the database matches whole tokens of every indexed text.
    if (isMemory())
        EXPECT_EQ(idsOf(store->searchRecordings("budget")), (std::vector<std::string> { "part", "apart", "caps" }));
    else
        EXPECT_EQ(
            idsOf(store->searchRecordings("budget")), (std::vector<std::string> { "title-only", "apart", "caps" }));
    EXPECT_TRUE(store->searchRecordings("").empty());
}

TEST_P(RecordingStoreContract, FoldersComeOldestFirstAndDeletingOneUnfilesItsRecordings)
{
    EXPECT_EQ(store->createNoteFolder("f", "Späť", testDate(2)), (NoteFolder { "f", "Späť", testDate(2) }));
    store->createNoteFolder("g", "Other", testDate(1));
    for (const char* id : { "r1", "r2", "r3" }) {
        store->saveRecording(bareRecording(id, Recording::Kind::note, "", testDate(0)));
        store->moveRecording(id, std::string("f"));
    }
    store->moveRecording("r3", std::string("g"));
    store->moveRecording("unknown", std::string("f"));
    store->renameNoteFolder("f", "Ideas");
    store->renameNoteFolder("missing", "x");
    EXPECT_EQ(store->noteFolders(),
        (std::vector<NoteFolder> { { "g", "Other", testDate(1) }, { "f", "Ideas", testDate(2) } }));

    store->deleteNoteFolder("f");
    store->deleteNoteFolder("missing");
    EXPECT_EQ(store->noteFolders(), (std::vector<NoteFolder> { { "g", "Other", testDate(1) } }));
    EXPECT_EQ(store->allRecordings().size(), 3u);
    EXPECT_EQ(store->recording("r1")->folderID, std::nullopt);
    EXPECT_EQ(store->recording("r2")->folderID, std::nullopt);
    EXPECT_EQ(store->recording("r3")->folderID, std::optional<std::string>("g"));
    store->moveRecording("r3", std::nullopt);
    EXPECT_EQ(store->recording("r3")->folderID, std::nullopt);
}

TEST_P(RecordingStoreContract, CreatingANoteFolderWithAUsedId)
{
    store->createNoteFolder("f", "Old", testDate(1));
    if (isMemory()) {
        // By design the memory store replaces the folder; the database refuses the id.
        EXPECT_EQ(store->createNoteFolder("f", "New", testDate(2)), (NoteFolder { "f", "New", testDate(2) }));
        EXPECT_EQ(store->noteFolders(), (std::vector<NoteFolder> { { "f", "New", testDate(2) } }));
    } else {
        EXPECT_THROW(store->createNoteFolder("f", "New", testDate(2)), Store::StoreError);
        EXPECT_EQ(store->noteFolders(), (std::vector<NoteFolder> { { "f", "Old", testDate(1) } }));
    }
}

// ---- The library's pages ----

// Reads the whole library page by page with `pageSize`, each page continuing after the last
// row of the one before; the pages' ids in reading order.
std::vector<std::string> readByPages(Store::RecordingStore& store, Store::RecordingPageRequest request)
{
    std::vector<std::string> ids;
    request.after.reset();
    while (true) {
        const auto page = store.recordingPage(request);
        for (const auto& recording : page)
            ids.push_back(recording.id);
        if (page.size() < static_cast<std::size_t>(request.limit))
            return ids;
        request.after = Store::RecordingPageCursor { page.back().createdAt, page.back().id };
    }
}

// Recordings with shared creation times and kinds, saved out of order: "t<time>-<kind><n>".
void saveLibraryWithTies(Store::RecordingStore& store)
{
    const struct {
        const char* id;
        Recording::Kind kind;
        double seconds;
    } rows[] = {
        { "t20-call-b", Recording::Kind::call, 20 },
        { "t10-dict-a", Recording::Kind::dictation, 10 },
        { "t20-dict-a", Recording::Kind::dictation, 20 },
        { "t30-note-a", Recording::Kind::note, 30 },
        { "t20-call-a", Recording::Kind::call, 20 },
        { "t10-call-c", Recording::Kind::call, 10 },
        { "t20-note-c", Recording::Kind::note, 20 },
        { "t05-dict-b", Recording::Kind::dictation, 5 },
        { "t10-dict-d", Recording::Kind::dictation, 10 },
        { "t30-call-d", Recording::Kind::call, 30 },
    };
    for (const auto& row : rows)
        store.saveRecording(bareRecording(row.id, row.kind, "text", testDate(row.seconds)));
}

TEST_P(RecordingStoreContract, PagesComeNewestFirstWithEqualTimesByDescendingId)
{
    saveLibraryWithTies(*store);
    const std::vector<std::string> everything { "t30-note-a", "t30-call-d", "t20-note-c", "t20-dict-a", "t20-call-b",
        "t20-call-a", "t10-dict-d", "t10-dict-a", "t10-call-c", "t05-dict-b" };

    EXPECT_EQ(idsOf(store->recordingPage({ .limit = -1 })), everything);
    EXPECT_EQ(idsOf(store->recordingPage({ .limit = 3 })),
        (std::vector<std::string>(everything.begin(), everything.begin() + 3)));
    EXPECT_TRUE(store->recordingPage({ .limit = 0 }).empty());
    // Every page size, including ones that cut a run of equal times: nothing skipped or repeated.
    for (std::int64_t size = 1; size <= 11; ++size)
        EXPECT_EQ(readByPages(*store, { .limit = size }), everything) << "page size " << size;
}

TEST_P(RecordingStoreContract, PagesFilterByKindAndInclusiveDateRange)
{
    saveLibraryWithTies(*store);
    const struct {
        const char* name;
        Store::RecordingPageRequest request;
        std::vector<std::string> ids;
    } cases[] = {
        { "calls", { .kind = Recording::Kind::call, .limit = -1 },
            { "t30-call-d", "t20-call-b", "t20-call-a", "t10-call-c" } },
        { "notes", { .kind = Recording::Kind::note, .limit = -1 }, { "t30-note-a", "t20-note-c" } },
        { "range with both ends on rows", { .earliest = testDate(10), .latest = testDate(20), .limit = -1 },
            { "t20-note-c", "t20-dict-a", "t20-call-b", "t20-call-a", "t10-dict-d", "t10-dict-a", "t10-call-c" } },
        { "a microsecond past the ends",
            { .earliest = testDate(10).addingSeconds(1e-6), .latest = testDate(20).addingSeconds(-1e-6), .limit = -1 },
            {} },
        { "from a time on", { .earliest = testDate(20), .limit = -1 },
            { "t30-note-a", "t30-call-d", "t20-note-c", "t20-dict-a", "t20-call-b", "t20-call-a" } },
        { "dictations up to a time", { .kind = Recording::Kind::dictation, .latest = testDate(10), .limit = -1 },
            { "t10-dict-d", "t10-dict-a", "t05-dict-b" } },
        { "calls in a range, limited",
            { .kind = Recording::Kind::call, .earliest = testDate(10), .latest = testDate(25), .limit = 2 },
            { "t20-call-b", "t20-call-a" } },
        { "after a row inside a run of equal times",
            { .after = Store::RecordingPageCursor { testDate(20), "t20-call-b" }, .limit = 3 },
            { "t20-call-a", "t10-dict-d", "t10-dict-a" } },
        { "after a row that no longer exists",
            { .after = Store::RecordingPageCursor { testDate(20), "t20-callz" }, .limit = -1 },
            { "t20-call-b", "t20-call-a", "t10-dict-d", "t10-dict-a", "t10-call-c", "t05-dict-b" } },
        { "calls after a dictation's place",
            { .kind = Recording::Kind::call,
                .after = Store::RecordingPageCursor { testDate(20), "t20-dict-a" },
                .limit = -1 },
            { "t20-call-b", "t20-call-a", "t10-call-c" } },
        { "after a row, with a later latest time",
            { .latest = testDate(25), .after = Store::RecordingPageCursor { testDate(20), "t20-call-b" }, .limit = -1 },
            { "t20-call-a", "t10-dict-d", "t10-dict-a", "t10-call-c", "t05-dict-b" } },
        { "after a row newer than the latest time",
            { .latest = testDate(10), .after = Store::RecordingPageCursor { testDate(30), "t30-call-d" }, .limit = -1 },
            { "t10-dict-d", "t10-dict-a", "t10-call-c", "t05-dict-b" } },
        { "after the oldest", { .after = Store::RecordingPageCursor { testDate(5), "t05-dict-b" }, .limit = -1 }, {} },
    };
    for (const auto& test : cases)
        EXPECT_EQ(idsOf(store->recordingPage(test.request)), test.ids) << test.name;

    // Paging by kind within a range walks the same rows as one read.
    const Store::RecordingPageRequest calls { .kind = Recording::Kind::call, .earliest = testDate(10), .limit = 1 };
    EXPECT_EQ(readByPages(*store, calls),
        (std::vector<std::string> { "t30-call-d", "t20-call-b", "t20-call-a", "t10-call-c" }));
}

TEST_P(RecordingStoreContract, APageKeepsEveryFieldAndFollowsSavesAndDeletes)
{
    const auto full = fullRecording("full", testDate(50));
    store->saveRecording(full);
    store->saveRecording(bareRecording("old", Recording::Kind::dictation, "x", testDate(1)));
    EXPECT_EQ(store->recordingPage({ .limit = 1 }), std::vector<Recording> { full });

    // Saved again with an older time, it moves behind "old"; deleted, it leaves the pages.
    auto moved = full;
    moved.createdAt = testDate(0);
    store->saveRecording(moved);
    EXPECT_EQ(idsOf(store->recordingPage({ .limit = -1 })), (std::vector<std::string> { "old", "full" }));
    store->deleteRecording("old");
    EXPECT_EQ(store->recordingPage({ .limit = -1 }), std::vector<Recording> { moved });
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordingStoreContract,
    testing::Values(RecordingStoreFactory { "SQLite",
                        [] { return std::shared_ptr<Store::RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } },
        RecordingStoreFactory {
            "Memory", [] { return std::shared_ptr<Store::RecordingStore>(std::make_shared<MemoryStore>()); } }),
    StoreTesting::FactoryName {});

// ---- Recordings: what only the memory store does ----

TEST(MemoryStore, SavingAnIdAgainKeepsTheRecordingsFirstSavePosition)
{
    MemoryStore store;
    const auto sameTime = testDate(10);
    store.saveRecording(bareRecording("a", Recording::Kind::note, "first", sameTime));
    store.saveRecording(bareRecording("b", Recording::Kind::note, "other", sameTime));
    store.saveRecording(bareRecording("a", Recording::Kind::note, "second", sameTime));

    const auto all = store.allRecordings();
    EXPECT_EQ(idsOf(all), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(all[0].transcript, "second");
}

TEST(MemoryStore, EqualCreationTimesKeepFirstSaveOrderForListingSearchAndLatest)
{
    MemoryStore store;
    store.saveRecording(bareRecording("old-call", Recording::Kind::call, "x", testDate(1)));
    store.saveRecording(bareRecording("call-1", Recording::Kind::call, "x", testDate(5)));
    store.saveRecording(bareRecording("call-2", Recording::Kind::call, "x", testDate(5)));
    store.saveRecording(bareRecording("newest", Recording::Kind::dictation, "x", testDate(9)));

    const std::vector<std::string> expected { "newest", "call-1", "call-2", "old-call" };
    EXPECT_EQ(idsOf(store.allRecordings()), expected);
    EXPECT_EQ(idsOf(store.searchRecordings("X")), expected);
    EXPECT_EQ(store.latestRecording(Recording::Kind::call)->id, "call-1");
}

TEST(MemoryStore, CreatingAChatFolderOrConversationWithAUsedIdReplacesIt)
{
    MemoryStore store;
    store.createChatFolder("c", "Old", at(1));
    store.createChatFolder("c", "New", at(3));
    EXPECT_EQ(store.chatFolders(), (std::vector<Store::ChatFolder> { { "c", "New", at(3) } }));

    store.createConversation("x", at(1));
    store.appendMessage(messageOf("m1", "x", at(2)));
    const auto replaced = store.createConversation("x", at(5));
    EXPECT_EQ(store.conversations(), (std::vector<Store::ChatConversation> { replaced }));
    EXPECT_EQ(store.messages("x").size(), 1u); // the messages stay
}

// ---- Chats ----

TEST(MemoryStore, AppendingAUsedMessageIdFailsAsTheDatabaseDoesAndChangesNothing)
{
    MemoryStore store;
    store.createConversation("a", at(1));
    store.createConversation("b", at(1));
    store.appendMessage(messageOf("m1", "a", at(2)));

    EXPECT_THROW(store.appendMessage(messageOf("m1", "a", at(9))), Store::StoreError);
    EXPECT_THROW(store.appendMessage(messageOf("m1", "b", at(9))), Store::StoreError);
    EXPECT_EQ(store.messages("a").size(), 1u);
    EXPECT_TRUE(store.messages("b").empty());
    for (const auto& conversation : store.conversations())
        EXPECT_LT(conversation.updatedAt, at(9)) << conversation.id;

    // Once its conversation is deleted, the id is free again.
    store.deleteConversation("a");
    EXPECT_NO_THROW(store.appendMessage(messageOf("m1", "b", at(3))));
}

TEST(MemoryStore, MessagesComeOldestFirstWithEqualTimesInAppendOrder)
{
    MemoryStore store;
    store.createConversation("c", at(0));
    store.appendMessage(messageOf("late", "c", at(9)));
    store.appendMessage(messageOf("tie-1", "c", at(4)));
    store.appendMessage(messageOf("tie-2", "c", at(4)));
    store.appendMessage(messageOf("early", "c", at(1)));

    std::vector<std::string> ids;
    for (const auto& message : store.messages("c"))
        ids.push_back(message.id);
    EXPECT_EQ(ids, (std::vector<std::string> { "early", "tie-1", "tie-2", "late" }));
}

TEST(MemoryStore, RemovalsTakeWhatBelongsToThemAndNothingElse)
{
    MemoryStore store;
    store.createChatFolder("f", "Work", at(0));
    store.createConversation("a", at(1));
    store.createConversation("b", at(2));
    store.moveConversation("a", std::string("f"));
    store.moveConversation("b", std::string("f"));
    store.renameConversation("a", "Plano");
    store.appendMessage(messageOf("m-b", "b", at(3)));
    Store::ZibboMessage cited = messageOf("m-a", "a", at(2));
    cited.sources = { { "rec", "call", std::nullopt, at(0) } };
    store.appendMessage(cited);
    store.saveRecording(bareRecording("rec", Recording::Kind::call, "", at(0)));

    store.deleteChatFolder("f");
    store.deleteRecording("rec");
    auto listed = store.conversations();
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& conversation : listed)
        EXPECT_FALSE(conversation.folderID.has_value()) << conversation.id;
    EXPECT_TRUE(store.chatFolders().empty());
    EXPECT_EQ(store.messages("a"), (std::vector<Store::ZibboMessage> { cited })); // keeps its source

    store.deleteConversation("b");
    EXPECT_TRUE(store.messages("b").empty());
    listed = store.conversations();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], (Store::ChatConversation { "a", std::string("Plano"), std::nullopt, at(1), at(2) }));
}

// ---- Identity ----

TEST(MemoryStore, SaveIdentityKeepsNoNameChangeTimeAndAFailingChangeStoresNothing)
{
    MemoryStore store;
    store.saveIdentity([](AppCore::GhostIdentityRow& row) { row.name = "Zib"; });
    EXPECT_FALSE(store.setting(Store::SettingsKeys::ghostNameUpdatedAt).has_value());

    const auto before = store.loadIdentity();
    EXPECT_THROW(store.saveIdentity([](AppCore::GhostIdentityRow& row) {
        row.name = "Lost";
        throw std::runtime_error("change failed");
    }),
        std::runtime_error);
    EXPECT_EQ(store.loadIdentity(), before);
    EXPECT_EQ(before.name, std::optional<std::string>("Zib"));
}

// ---- Ceremonies and events ----

TEST(MemoryStore, CeremonyIdsCountFromOneAndPlayedEntriesLeaveThePendingList)
{
    MemoryStore store;
    store.enqueueCeremony("cer_a", std::nullopt);
    store.enqueueCeremony("cer_b", std::string("{}"));
    store.enqueueCeremony("cer_a", std::nullopt);
    store.markCeremonyPlayed(2);
    store.markCeremonyPlayed(2);
    store.markCeremonyPlayed(99);

    const auto pending = store.pendingCeremonies();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].id, 1);
    EXPECT_EQ(pending[0].cerID, "cer_a");
    EXPECT_EQ(pending[1].id, 3);

    store.markCeremonyPlayed(1);
    store.markCeremonyPlayed(3);
    store.enqueueCeremony("cer_c", std::nullopt);
    EXPECT_EQ(store.pendingCeremonies().at(0).id, 4); // ids are never reused
}

TEST(MemoryStore, RecentEventsIsTheLastWindowInLoggingOrder)
{
    MemoryStore store;
    store.logEvent("ev_one", {});
    store.logEvent("ev_two", { { "k", "v" } });
    store.logEvent("ev_one", {});
    store.logEvent("ev_three", {});

    auto names = [](const std::vector<Store::LoggedEvent>& events) {
        std::vector<std::string> result;
        for (const auto& event : events)
            result.push_back(event.name);
        return result;
    };
    EXPECT_EQ(names(store.recentEvents(std::nullopt, 2)), (std::vector<std::string> { "ev_one", "ev_three" }));
    EXPECT_EQ(names(store.recentEvents(std::string("ev_one"), 10)), (std::vector<std::string> { "ev_one", "ev_one" }));
    EXPECT_TRUE(store.recentEvents(std::nullopt, 0).empty());
    EXPECT_EQ(store.recentEvents(std::nullopt, -1).size(), 4u); // like SQLite's negative LIMIT
    EXPECT_EQ(store.recentEvents(std::string("ev_two"), 1).at(0).props.at("k"), "v");
}

// ---- Dictionary ----

TEST(MemoryStore, RejectingACorrectionMatchesIgnoringCaseAndCountsRepeatedRejections)
{
    MemoryStore store;
    store.saveDictionaryEntry(entryOf("e1", std::string("Kubernetis"), "Kubernetes", at(1)));

    store.rejectCorrection(std::string("kubernetis"), "KUBERNETES");
    auto entries = store.dictionaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    auto expected = entryOf("e1", std::string("Kubernetis"), "Kubernetes", at(1));
    expected.rejected = true; // the first rejection only marks it
    EXPECT_EQ(entries[0], expected);

    store.rejectCorrection(std::string("Kubernetis"), "Kubernetes");
    expected.timesSeen += 1;
    EXPECT_EQ(store.dictionaryEntries(), (std::vector<DictionaryEntry> { expected }));
}

// ---- Threads ----

TEST(MemoryStore, ConcurrentCallersEachGetOneWholeStep)
{
    auto store = std::make_shared<MemoryStore>();
    constexpr int threads = 8;
    constexpr int perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([store, t] {
            for (int i = 0; i < perThread; ++i) {
                store->enqueueCeremony("cer_load", std::nullopt);
                store->saveRecording(
                    bareRecording(std::to_string(t) + "-" + std::to_string(i), Recording::Kind::note, "", at(i)));
                store->rejectCorrection(std::nullopt, "shared");
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    std::set<std::int64_t> ids;
    for (const auto& ceremony : store->pendingCeremonies())
        ids.insert(ceremony.id);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(threads * perThread));
    EXPECT_EQ(*ids.rbegin(), threads * perThread);
    EXPECT_EQ(store->allRecordings().size(), static_cast<std::size_t>(threads * perThread));
    const auto entries = store->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].timesSeen, threads * perThread);
}

} // namespace
