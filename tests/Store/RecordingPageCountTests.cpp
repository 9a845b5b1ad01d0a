// The numbered form of the library's pages, the same in both stores: how many recordings a
// request selects, and the page that starts some way into them.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store/MemoryStore.h"
#include "Store/RecordingStore.h"
#include "Store/StoreFixture.h"

namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;
using Store::RecordingPageCursor;
using Store::RecordingPageRequest;
using Store::RecordingStore;
using StoreTesting::bareRecording;
using StoreTesting::testDate;

using RecordingStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<RecordingStore>>;

class NumberedPagesContract : public testing::TestWithParam<RecordingStoreFactory> {
protected:
    void SetUp() override
    {
        store = GetParam().make();
        // 47 recordings of three kinds, every third pair at the same instant, saved in an order
        // unrelated to the library's; one deleted and one replaced by a later save.
        const Kind kinds[] = { Kind::dictation, Kind::call, Kind::note };
        for (int index = 0; index < 48; ++index) {
            const auto order = (index * 29) % 48;
            const double seconds = order % 3 == 0 ? order * 10 + 10 : order * 10;
            library.push_back(bareRecording(
                "r" + std::to_string(100 + order), kinds[order % 3], "take " + std::to_string(order), testDate(seconds)));
        }
        for (const auto& recording : library)
            store->saveRecording(recording);
        store->deleteRecording("r117");
        std::erase_if(library, [](const Recording& recording) { return recording.id == "r117"; });
        store->saveRecording(bareRecording("r101", Kind::call, "moved later", testDate(900)));
        for (auto& recording : library) {
            if (recording.id == "r101")
                recording = bareRecording("r101", Kind::call, "moved later", testDate(900));
        }
        std::sort(library.begin(), library.end(), [](const Recording& a, const Recording& b) {
            return a.createdAt > b.createdAt || (a.createdAt == b.createdAt && a.id > b.id);
        });
    }

    // Everything `request` selects before its offset and limit, in the library's order.
    std::vector<std::string> selected(const RecordingPageRequest& request) const
    {
        std::vector<std::string> ids;
        for (const auto& recording : library) {
            if (request.kind && recording.kind != *request.kind)
                continue;
            if ((request.earliest && recording.createdAt < *request.earliest)
                || (request.latest && recording.createdAt > *request.latest))
                continue;
            if (request.after
                && !(request.after->createdAt > recording.createdAt
                    || (request.after->createdAt == recording.createdAt && request.after->id > recording.id)))
                continue;
            ids.push_back(recording.id);
        }
        return ids;
    }

    std::vector<std::string> byTheRule(const RecordingPageRequest& request) const
    {
        auto ids = selected(request);
        const auto skipped = std::clamp<std::int64_t>(request.offset, 0, std::ssize(ids));
        ids.erase(ids.begin(), ids.begin() + skipped);
        if (request.limit >= 0 && std::ssize(ids) > request.limit)
            ids.resize(static_cast<std::size_t>(request.limit));
        return ids;
    }

    static std::vector<std::string> idsOf(const std::vector<Recording>& recordings)
    {
        std::vector<std::string> ids;
        for (const auto& recording : recordings)
            ids.push_back(recording.id);
        return ids;
    }

    std::shared_ptr<RecordingStore> store;
    std::vector<Recording> library;
};

TEST_P(NumberedPagesContract, CountsAndSkipsExactlyWhatTheRequestSelects)
{
    const RecordingPageCursor tie { testDate(310), "r131" };
    const std::vector<RecordingPageRequest> requests {
        { .limit = 20 },
        { .limit = 20, .offset = 20 },
        { .limit = 20, .offset = 40 },
        { .limit = 20, .offset = 46 },
        { .limit = 20, .offset = 47 },
        { .limit = 20, .offset = 1000 },
        { .limit = 20, .offset = -5 },
        { .limit = 0, .offset = 3 },
        { .limit = -1, .offset = 45 },
        { .kind = Kind::call, .limit = 5, .offset = 5 },
        { .kind = Kind::note, .limit = 20, .offset = 10 },
        // Both bounds inclusive, to the microsecond, with a tie at each end.
        { .earliest = testDate(100), .latest = testDate(310), .limit = 7, .offset = 7 },
        { .earliest = testDate(100).addingSeconds(0.000001), .latest = testDate(310).addingSeconds(-0.000001),
            .limit = 20, .offset = 1 },
        { .kind = Kind::dictation, .earliest = testDate(30), .latest = testDate(400), .limit = 3, .offset = 2 },
        { .earliest = testDate(400), .latest = testDate(100), .limit = 20 },
        { .kind = Kind::call, .earliest = testDate(5000), .limit = 20, .offset = 1 },
        // A cursor inside a tie, and a cursor beside a tighter latest time.
        { .after = tie, .limit = 10, .offset = 2 },
        { .latest = testDate(200), .after = tie, .limit = 10, .offset = 1 },
        { .kind = Kind::note, .latest = testDate(400), .after = tie, .limit = 4, .offset = 4 },
    };
    for (std::size_t index = 0; index < requests.size(); ++index) {
        SCOPED_TRACE("request " + std::to_string(index));
        const auto& request = requests[index];
        EXPECT_EQ(idsOf(store->recordingPage(request)), byTheRule(request));
        EXPECT_EQ(store->recordingCount(request), std::ssize(selected(request)));
    }
    EXPECT_EQ(store->recordingCount({}), 47);
    EXPECT_EQ(store->recordingCount({ .kind = Kind::call }), 16);
    EXPECT_EQ(store->recordingCount({ .earliest = testDate(400), .latest = testDate(100) }), 0);
}

TEST_P(NumberedPagesContract, NumberedPagesWalkTheLibraryAsTheCursorDoesAndReturnWholeRecordings)
{
    for (const auto& kind : { std::optional<Kind>(), std::optional(Kind::note) }) {
        const auto count = store->recordingCount({ .kind = kind });
        std::vector<Recording> byNumber;
        for (std::int64_t page = 0; page * 20 < count; ++page) {
            const auto rows = store->recordingPage({ .kind = kind, .limit = 20, .offset = page * 20 });
            byNumber.insert(byNumber.end(), rows.begin(), rows.end());
        }
        std::vector<Recording> byCursor;
        std::optional<RecordingPageCursor> after;
        for (;;) {
            const auto rows = store->recordingPage({ .kind = kind, .after = after, .limit = 20 });
            if (rows.empty())
                break;
            byCursor.insert(byCursor.end(), rows.begin(), rows.end());
            after = RecordingPageCursor { rows.back().createdAt, rows.back().id };
        }
        EXPECT_EQ(std::ssize(byNumber), count);
        EXPECT_EQ(byNumber, byCursor);
    }
    const auto moved = store->recordingPage({ .kind = Kind::call, .limit = 1, .offset = 0 });
    ASSERT_EQ(moved.size(), 1U);
    EXPECT_EQ(moved.front(), bareRecording("r101", Kind::call, "moved later", testDate(900)));
}

// A counted page past the middle of its selection may be read from the oldest end: every page,
// the last one and those on either side of the middle among them, is the one the rule gives,
// ties at the same instant included.
TEST_P(NumberedPagesContract, CountedPagesAreThePagesOfTheRuleFromEitherEnd)
{
    const RecordingPageCursor tie { testDate(310), "r131" };
    const std::vector<RecordingPageRequest> selections {
        {},
        { .kind = Kind::call },
        { .earliest = testDate(100), .latest = testDate(310) },
        { .after = tie },
        { .latest = testDate(200), .after = tie },
        { .earliest = testDate(400), .latest = testDate(100) },
    };
    for (std::size_t index = 0; index < selections.size(); ++index) {
        const auto count = std::ssize(selected(selections[index]));
        for (const std::int64_t size : { 1, 7, 20, 23, 46, 47 }) {
            // Every page there is, and one past the end.
            for (std::int64_t offset = 0; offset <= count + size; offset += size) {
                SCOPED_TRACE("selection " + std::to_string(index) + ", " + std::to_string(size) + " from "
                    + std::to_string(offset));
                auto request = selections[index];
                request.limit = size;
                request.offset = offset;
                const auto counted = store->countedRecordingPage(request);
                EXPECT_EQ(counted.count, count);
                EXPECT_EQ(idsOf(counted.recordings), byTheRule(request));
            }
        }
    }
    // A page that starts in the older half and reaches beyond the end is cut at the end.
    const auto tail = store->countedRecordingPage({ .limit = 10, .offset = 40 });
    EXPECT_EQ(idsOf(tail.recordings), byTheRule({ .limit = 10, .offset = 40 }));
    EXPECT_EQ(tail.recordings.size(), 7U);
    ASSERT_FALSE(tail.recordings.empty());
    EXPECT_EQ(tail.recordings.back().id, library.back().id) << "the oldest recording ends the last page";
}

// The read that does not wait gives the page `recordingPage` gives while the store is free; a
// store that cannot tell gives none, so its callers read on a worker.
TEST_P(NumberedPagesContract, APageReadWithoutWaitingIsThePageOrNone)
{
    const RecordingPageRequest request { .after = RecordingPageCursor { testDate(310), "r131" }, .limit = 9 };
    const auto atOnce = store->recordingPageIfFree(request);
    if (GetParam().name == std::string("Memory")) {
        EXPECT_FALSE(atOnce.has_value());
        return;
    }
    ASSERT_TRUE(atOnce.has_value());
    EXPECT_EQ(idsOf(*atOnce), byTheRule(request));
}

INSTANTIATE_TEST_SUITE_P(Stores, NumberedPagesContract,
    testing::Values(RecordingStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        RecordingStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

// While another thread runs an operation of the store, the read that does not wait gives none
// and leaves the store as it was; once the operation ends it reads again.
TEST(SQLiteStorePages, APageReadWithoutWaitingGivesNoneWhileAnotherOperationRuns)
{
    const auto store = StoreTesting::makeScratchSQLiteStore();
    for (int index = 0; index < 5; ++index)
        store->saveRecording(bareRecording("r" + std::to_string(index), Kind::dictation, "take", testDate(index)));
    StoreTesting::HeldStore held(*store);
    EXPECT_FALSE(store->recordingPageIfFree({ .limit = 3 }).has_value());
    held.release();
    const auto page = store->recordingPageIfFree({ .limit = 3 });
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->size(), 3U);
    EXPECT_EQ(page->front().id, "r4");
    EXPECT_EQ(page->back().id, "r2");
}

} // namespace
