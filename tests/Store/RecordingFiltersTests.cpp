// The library's narrowed reads, the same in both stores: a set of kinds, a note folder and a
// phrase as filters of a page, its count and one recording's place in the page order.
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

class RecordingFiltersContract : public testing::TestWithParam<RecordingStoreFactory> {
protected:
    void SetUp() override
    {
        store = GetParam().make();
        // 60 recordings of three kinds saved out of the library's order, every fourth pair at
        // one instant; every fifth holds a quoted phrase, every seventh is filed in "work" and
        // every eleventh in "home"; the folder "empty" holds nothing.
        const Kind kinds[] = { Kind::dictation, Kind::call, Kind::note };
        for (int index = 0; index < 60; ++index) {
            const int order = (index * 37) % 60;
            const double seconds = order % 4 == 0 ? order * 10 + 10 : order * 10;
            auto recording = bareRecording("r" + std::to_string(100 + order), kinds[order % 3],
                order % 5 == 0 ? "we said \"ship it\" today" : "nothing to see", testDate(seconds));
            if (order % 7 == 0)
                recording.folderID = "work";
            else if (order % 11 == 0)
                recording.folderID = "home";
            library.push_back(recording);
        }
        for (const auto& recording : library)
            store->saveRecording(recording);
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
            if (!request.kinds.empty()
                && std::find(request.kinds.begin(), request.kinds.end(), recording.kind) == request.kinds.end())
                continue;
            if (request.folderID && recording.folderID != request.folderID)
                continue;
            if ((request.earliest && recording.createdAt < *request.earliest)
                || (request.latest && recording.createdAt > *request.latest))
                continue;
            if (request.after
                && !(request.after->createdAt > recording.createdAt
                    || (request.after->createdAt == recording.createdAt && request.after->id > recording.id)))
                continue;
            if (request.phrase && (request.phrase->empty() || recording.transcript.find(*request.phrase) == std::string::npos))
                continue;
            ids.push_back(recording.id);
        }
        return ids;
    }

    static std::vector<std::string> idsOf(const std::vector<Recording>& recordings)
    {
        std::vector<std::string> ids;
        for (const auto& recording : recordings)
            ids.push_back(recording.id);
        return ids;
    }

    // The requests the checks below walk: each filter alone and together, with bounds that
    // fall on ties, a cursor and a phrase with quotes.
    static std::vector<RecordingPageRequest> filteredRequests()
    {
        const RecordingPageCursor tie { testDate(410), "r140" };
        return {
            { .kinds = { Kind::dictation, Kind::call } },
            { .kinds = { Kind::call, Kind::call } },
            { .kinds = { Kind::note, Kind::dictation, Kind::call } },
            { .kind = Kind::call, .kinds = { Kind::call, Kind::note } },
            { .kind = Kind::note, .kinds = { Kind::dictation, Kind::call } },
            { .folderID = "work" },
            { .folderID = "empty" },
            { .kind = Kind::note, .folderID = "home" },
            { .kinds = { Kind::dictation, Kind::note }, .folderID = "work" },
            { .phrase = "\"ship it\"" },
            { .phrase = "said \"ship" },
            { .phrase = "" },
            { .phrase = "never said" },
            { .kinds = { Kind::dictation, Kind::call }, .phrase = "\"ship it\" today" },
            { .earliest = testDate(100), .latest = testDate(410), .kinds = { Kind::dictation, Kind::call } },
            { .earliest = testDate(100).addingSeconds(0.000001), .latest = testDate(410).addingSeconds(-0.000001),
                .kinds = { Kind::dictation, Kind::call } },
            { .latest = testDate(500), .after = tie, .kinds = { Kind::dictation, Kind::call } },
            { .after = tie, .folderID = "work" },
            { .earliest = testDate(50), .after = tie, .kinds = { Kind::call }, .phrase = "ship it" },
        };
    }

    std::shared_ptr<RecordingStore> store;
    std::vector<Recording> library;
};

TEST_P(RecordingFiltersContract, PagesOfEveryFilterTileItsSelectionAndItsCountIsTrue)
{
    for (const auto& base : filteredRequests()) {
        SCOPED_TRACE(testing::PrintToString(selected(base)));
        const auto expected = selected(base);
        EXPECT_EQ(store->recordingCount(base), std::ssize(expected));
        // Numbered pages of 7, one past the end included, and the cursor's walk in pages of 7:
        // each gives every selected recording once, in order.
        std::vector<std::string> byNumber;
        for (std::int64_t offset = 0; offset <= std::ssize(expected); offset += 7) {
            auto request = base;
            request.limit = 7;
            request.offset = offset;
            const auto page = idsOf(store->recordingPage(request));
            EXPECT_LE(page.size(), 7U);
            byNumber.insert(byNumber.end(), page.begin(), page.end());
        }
        EXPECT_EQ(byNumber, expected);
        std::vector<std::string> byCursor;
        auto request = base;
        request.limit = 7;
        for (int guard = 0; guard < 20; ++guard) {
            const auto page = store->recordingPage(request);
            if (page.empty())
                break;
            for (const auto& recording : page)
                byCursor.push_back(recording.id);
            request.after = RecordingPageCursor { page.back().createdAt, page.back().id };
        }
        EXPECT_EQ(byCursor, expected);
        auto everything = base;
        everything.limit = -1;
        EXPECT_EQ(idsOf(store->recordingPage(everything)), expected);
    }
}

TEST_P(RecordingFiltersContract, ACountedPageIsThePageWithTheTrueCountOfItsSelectionAtEveryOffset)
{
    auto requests = filteredRequests();
    // Typed text that would be full-text syntax is matched as words: none of it is an operator.
    requests.push_back({ .phrase = "ship\" OR \"nothing" });
    requests.push_back({ .phrase = "NEAR(ship it)" });
    requests.push_back({ .kinds = { Kind::dictation, Kind::call }, .phrase = "ship AND it" });
    requests.push_back({ .kind = Kind::dictation });
    for (const auto& base : requests) {
        const auto expected = selected(base);
        SCOPED_TRACE(testing::PrintToString(expected));
        const auto total = std::ssize(expected);
        // Pages of 7 and pages exactly as long as the selection, from the start to one page past
        // the end; a page of no rows, and one without a limit.
        std::vector<std::pair<std::int64_t, std::int64_t>> reads { { 0, 0 }, { -1, 0 }, { -1, 3 } };
        for (const std::int64_t size : { std::int64_t { 7 }, std::max<std::int64_t>(total, 1) })
            for (std::int64_t offset = 0; offset <= total + size; offset += size)
                reads.emplace_back(size, offset);
        for (const auto& [limit, offset] : reads) {
            SCOPED_TRACE("limit " + std::to_string(limit) + ", offset " + std::to_string(offset));
            auto request = base;
            request.limit = limit;
            request.offset = offset;
            const auto counted = store->countedRecordingPage(request);
            EXPECT_EQ(counted.count, total);
            const auto first = std::min(offset, total);
            const auto last = limit < 0 ? total : std::min(offset + limit, total);
            EXPECT_EQ(
                idsOf(counted.recordings), std::vector<std::string>(expected.begin() + first, expected.begin() + last));
        }
    }
}

// A phrase with kinds alone is paged from its hits in the order they were stored when that order
// gives the page, and counted from them when they are few; each order of storing below takes
// another of those ways somewhere: made and stored in the same order (the hits' order holds),
// the reverse (a later recording stored earlier), that order but the newest stored first or an
// old one stored last, and no order. A word in 100 of 120 recordings has many hits, one in 5
// few.
TEST_P(RecordingFiltersContract, APhraseWithKindsGivesTheSamePagesAndCountWhateverTheOrderOfStoring)
{
    const int total = 120;
    std::vector<Recording> made;
    const Kind kinds[] = { Kind::dictation, Kind::call, Kind::note };
    for (int index = 0; index < total; ++index) {
        std::string text = index % 6 == 0 ? "a plain day" : "we saw a kestrel";
        if (index % 23 == 4)
            text += " by the quillwort";
        // Every tenth pair shares one instant, so that ties fall inside the pages.
        const double seconds = index % 10 == 1 ? (index - 1) * 60.0 : index * 60.0;
        made.push_back(bareRecording("k" + std::to_string(1000 + index), kinds[index % 3], text, testDate(seconds)));
    }
    std::vector<std::vector<int>> orders(5);
    for (int index = 0; index < total; ++index) {
        orders[0].push_back(index);
        orders[1].push_back(total - 1 - index);
        orders[4].push_back((index * 47) % total);
    }
    orders[2] = orders[0];
    std::rotate(orders[2].begin(), orders[2].end() - 1, orders[2].end());
    orders[3] = orders[0];
    std::rotate(orders[3].begin() + 3, orders[3].begin() + 4, orders[3].end());
    std::sort(made.begin(), made.end(), [](const Recording& a, const Recording& b) {
        return a.createdAt > b.createdAt || (a.createdAt == b.createdAt && a.id > b.id);
    });
    const std::vector<RecordingPageRequest> requests { { .phrase = "kestrel" },
        { .kinds = { Kind::dictation, Kind::call }, .phrase = "kestrel" }, { .kind = Kind::note, .phrase = "kestrel" },
        { .phrase = "quillwort" }, { .kinds = { Kind::dictation, Kind::call }, .phrase = "quillwort" } };
    for (std::size_t order = 0; order < orders.size(); ++order) {
        SCOPED_TRACE("order of storing " + std::to_string(order));
        auto stored = GetParam().make();
        std::vector<Recording> byIndex(made.rbegin(), made.rend());
        for (const int index : orders[order])
            stored->saveRecording(byIndex[static_cast<std::size_t>(index)]);
        for (const auto& base : requests) {
            std::vector<std::string> expected;
            for (const auto& recording : made) {
                const bool kindSelected = (base.kinds.empty()
                                              || std::find(base.kinds.begin(), base.kinds.end(), recording.kind)
                                                  != base.kinds.end())
                    && (!base.kind || recording.kind == *base.kind);
                if (kindSelected && recording.transcript.find(*base.phrase) != std::string::npos)
                    expected.push_back(recording.id);
            }
            SCOPED_TRACE(*base.phrase + ", " + std::to_string(expected.size()) + " selected");
            EXPECT_EQ(stored->recordingCount(base), std::ssize(expected));
            for (const std::int64_t size : { 1, 7, 50 }) {
                std::vector<std::string> byNumber;
                for (std::int64_t offset = 0; offset <= std::ssize(expected); offset += size) {
                    auto request = base;
                    request.limit = size;
                    request.offset = offset;
                    const auto page = idsOf(stored->recordingPage(request));
                    byNumber.insert(byNumber.end(), page.begin(), page.end());
                    const auto counted = stored->countedRecordingPage(request);
                    EXPECT_EQ(idsOf(counted.recordings), page);
                    EXPECT_EQ(counted.count, std::ssize(expected));
                }
                EXPECT_EQ(byNumber, expected) << "pages of " << size;
            }
        }
    }
}

TEST_P(RecordingFiltersContract, APlaceIsTheCountBeforeTheRecordingAndAbsentWhenTheFiltersRejectIt)
{
    for (const auto& request : filteredRequests()) {
        const auto expected = selected(request);
        for (const auto& recording : library) {
            SCOPED_TRACE(recording.id);
            const auto found = std::find(expected.begin(), expected.end(), recording.id);
            const auto place = store->recordingPosition(request, recording.id);
            if (found == expected.end())
                EXPECT_EQ(place, std::nullopt);
            else
                EXPECT_EQ(place, std::optional<std::int64_t>(found - expected.begin()));
        }
        EXPECT_EQ(store->recordingPosition(request, "no such recording"), std::nullopt);
    }
    // Without a filter the place is the one in the whole library; a tie is ordered by id.
    EXPECT_EQ(store->recordingPosition({}, library.front().id), std::optional<std::int64_t>(0));
    EXPECT_EQ(store->recordingPosition({}, library.back().id), std::optional<std::int64_t>(59));
    const auto tied = std::adjacent_find(library.begin(), library.end(),
        [](const Recording& a, const Recording& b) { return a.createdAt == b.createdAt; });
    ASSERT_NE(tied, library.end());
    EXPECT_EQ(store->recordingPosition({}, std::next(tied)->id), store->recordingPosition({}, tied->id).value() + 1);
}

TEST_P(RecordingFiltersContract, FiltersFollowSavesMovesAndDeletes)
{
    const RecordingPageRequest work { .limit = -1, .folderID = "work" };
    const auto before = store->recordingCount(work);
    store->saveRecording(bareRecording("late", Kind::note, "we said \"ship it\" today", testDate(5000)));
    store->moveRecording("late", "work");
    EXPECT_EQ(store->recordingCount(work), before + 1);
    EXPECT_EQ(store->recordingPosition(work, "late"), std::optional<std::int64_t>(0));
    EXPECT_EQ(idsOf(store->recordingPage({ .limit = 1, .phrase = "ship it" })), std::vector<std::string> { "late" });
    store->moveRecording("late", std::nullopt);
    EXPECT_EQ(store->recordingPosition(work, "late"), std::nullopt);
    store->deleteRecording("late");
    EXPECT_EQ(store->recordingPosition({ .phrase = "ship it" }, "late"), std::nullopt);
    EXPECT_EQ(store->recordingCount(work), before);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordingFiltersContract,
    testing::Values(RecordingStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        RecordingStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

} // namespace
