#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Kit/NumberedPageRead.h"
#include "Store/MemoryStore.h"
#include "Support/Date.h"

namespace CorvelleUI {
namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;

// 45 dictations "d-00" (newest) to "d-44" a minute apart, and one note older than all of them.
Store::MemoryStore& numberedPageStore()
{
    static Store::MemoryStore store;
    static const bool filled = [] {
        const auto start = Support::Date::fromSecondsSince1970(1'800'000'000);
        for (int index = 0; index < 45; ++index) {
            const auto id = std::string(index < 10 ? "d-0" : "d-") + std::to_string(index);
            store.saveRecording(Recording { .id = id,
                .kind = Kind::dictation,
                .transcript = id,
                .createdAt = Support::Date::fromSecondsSince1970(start.secondsSince1970() - 60.0 * index) });
        }
        store.saveRecording(Recording {
            .id = "note", .kind = Kind::note, .transcript = "n", .createdAt = Support::Date::fromSecondsSince1970(1) });
        return true;
    }();
    (void)filled;
    return store;
}

std::vector<std::string> numberedPageIDs(const std::vector<Recording>& recordings)
{
    std::vector<std::string> ids;
    for (const auto& recording : recordings)
        ids.push_back(recording.id);
    return ids;
}

TEST(NumberedPageRead, ReadsTheCountAndThePageAskedForOrTheRevealedOneWithinThePagesThereAre)
{
    struct Case {
        std::string name;
        Store::RecordingPageRequest filter;
        int page;
        std::optional<std::string> revealID;
        int size;
        std::int64_t count;
        int readPage;
        std::optional<std::string> first;
        std::size_t rows;
    };
    const Store::RecordingPageRequest dictations { .kind = Kind::dictation, .limit = 3, .offset = 7 };
    const std::vector<Case> cases {
        { "the first page", dictations, 1, std::nullopt, 20, 45, 1, "d-00", 20 },
        { "the last page, short", dictations, 3, std::nullopt, 20, 45, 3, "d-40", 5 },
        { "past the end: the last page", dictations, 9, std::nullopt, 20, 45, 3, "d-40", 5 },
        { "below 1: the first page", dictations, 0, std::nullopt, 20, 45, 1, "d-00", 20 },
        { "a revealed recording's page wins", dictations, 1, "d-25", 20, 45, 2, "d-20", 20 },
        { "the first row of a page is on it", dictations, 3, "d-20", 20, 45, 2, "d-20", 20 },
        { "a recording the filter leaves out keeps the page", dictations, 2, "note", 20, 45, 2, "d-20", 20 },
        { "an unknown id keeps the page", dictations, 2, "nobody", 20, 45, 2, "d-20", 20 },
        { "another size", dictations, 5, std::nullopt, 10, 45, 5, "d-40", 5 },
        { "a size below 1 reads one a page", dictations, 2, std::nullopt, 0, 45, 2, "d-01", 1 },
        { "an empty filter: page 1 of none", { .kind = Kind::note, .folderID = "empty" }, 4, std::nullopt, 20, 0, 1,
            std::nullopt, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto read = readNumberedPage(
            numberedPageStore(), testCase.filter, testCase.page, testCase.revealID, testCase.size);
        EXPECT_EQ(read.count, testCase.count);
        EXPECT_EQ(read.page, testCase.readPage);
        EXPECT_EQ(read.recordings.size(), testCase.rows);
        if (testCase.first) {
            ASSERT_FALSE(read.recordings.empty());
            EXPECT_EQ(read.recordings.front().id, *testCase.first) << ::testing::PrintToString(numberedPageIDs(read.recordings));
        }
    }
}

} // namespace
} // namespace CorvelleUI
