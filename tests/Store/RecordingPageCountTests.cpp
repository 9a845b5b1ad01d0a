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

INSTANTIATE_TEST_SUITE_P(Stores, NumberedPagesContract,
    testing::Values(RecordingStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        RecordingStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

} // namespace
