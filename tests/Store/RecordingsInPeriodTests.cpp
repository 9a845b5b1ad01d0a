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
using Store::RecordingStore;
using StoreTesting::bareRecording;
using StoreTesting::testDate;

using RecordingStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<RecordingStore>>;

class RecordingsInPeriodContract : public testing::TestWithParam<RecordingStoreFactory> {
protected:
    void SetUp() override
    {
        store = GetParam().make();
        // Equal times on purpose, saved out of order, one replaced in place and one deleted and
        // saved again: the ties must come out as `allRecordings()` gives them.
        const std::vector<Recording> library {
            bareRecording("tie-b", Kind::call, "b", testDate(200)),
            bareRecording("old", Kind::dictation, "old", testDate(10)),
            bareRecording("tie-a", Kind::dictation, "a", testDate(200)),
            bareRecording("note", Kind::note, "n", testDate(300)),
            bareRecording("tie-c", Kind::note, "c", testDate(200)),
            bareRecording("edge-low", Kind::dictation, "lo", testDate(100)),
            bareRecording("edge-high", Kind::call, "hi", testDate(250)),
            bareRecording("gone", Kind::call, "g", testDate(200)),
            bareRecording("new", Kind::dictation, "new", testDate(400)),
        };
        for (const auto& recording : library)
            store->saveRecording(recording);
        store->saveRecording(bareRecording("tie-b", Kind::call, "b again", testDate(200)));
        store->deleteRecording("gone");
        store->saveRecording(bareRecording("gone", Kind::call, "back", testDate(200)));
    }

    // The rule written out plainly over `allRecordings()`.
    std::vector<std::string> byTheRule(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<Kind>& kinds, std::int64_t limit)
    {
        std::vector<std::string> ids;
        for (const Recording& recording : store->allRecordings()) {
            if (limit >= 0 && static_cast<std::int64_t>(ids.size()) == limit)
                break;
            if ((earliest && recording.createdAt < *earliest) || (latest && recording.createdAt > *latest))
                continue;
            if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), recording.kind) == kinds.end())
                continue;
            ids.push_back(recording.id);
        }
        return ids;
    }

    std::shared_ptr<RecordingStore> store;
};

TEST_P(RecordingsInPeriodContract, SelectsExactlyWhatTheRuleSelectsFromAllRecordings)
{
    struct Case {
        std::optional<Support::Date> earliest;
        std::optional<Support::Date> latest;
        std::vector<Kind> kinds;
        std::int64_t limit;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { std::nullopt, std::nullopt, {}, -1, {} },
        { std::nullopt, std::nullopt, {}, 100, {} },
        { std::nullopt, std::nullopt, {}, 0, {} },
        { std::nullopt, std::nullopt, {}, 3, { "new", "note", "edge-high" } },
        // Both bounds inclusive, to the microsecond.
        { testDate(100), testDate(250), {}, 20, {} },
        { testDate(100).addingSeconds(0.000001), testDate(250).addingSeconds(-0.000001), {}, 20, {} },
        { testDate(200), testDate(200), {}, 2, {} },
        { testDate(500), std::nullopt, {}, 20, {} },
        { testDate(300), testDate(100), {}, 20, {} },
        { std::nullopt, std::nullopt, { Kind::call }, 20, {} },
        // A kind named twice selects its recordings once.
        { std::nullopt, std::nullopt, { Kind::call, Kind::call }, 20, {} },
        { std::nullopt, std::nullopt, { Kind::note, Kind::dictation }, 4, {} },
        { testDate(150), std::nullopt, { Kind::dictation, Kind::call, Kind::note }, -1, {} },
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE("case " + std::to_string(index));
        const auto& entry = cases[index];
        std::vector<std::string> got;
        for (const auto& recording : store->recordingsInPeriod(entry.earliest, entry.latest, entry.kinds, entry.limit))
            got.push_back(recording.id);
        EXPECT_EQ(got, byTheRule(entry.earliest, entry.latest, entry.kinds, entry.limit));
        if (!entry.expected.empty()) {
            EXPECT_EQ(got, entry.expected);
        }
    }
}

TEST_P(RecordingsInPeriodContract, KeepsEqualTimesInTheOrderOfAllRecordingsAndReturnsWholeRecordings)
{
    const auto ties = store->recordingsInPeriod(testDate(200), testDate(200), {}, -1);
    std::vector<std::string> ids;
    for (const auto& recording : ties)
        ids.push_back(recording.id);
    std::vector<std::string> listed;
    for (const auto& recording : store->allRecordings()) {
        if (recording.createdAt == testDate(200))
            listed.push_back(recording.id);
    }
    EXPECT_EQ(ids, listed);
    // Each store's own order of equal times: the memory store keeps first-save order ("gone"
    // was deleted and saved anew, so it comes after the ones saved before); the SQLite store
    // gives the library's order, descending id, which its creation-time index holds.
    const std::vector<std::string> expected = GetParam().name == "Memory"
        ? std::vector<std::string> { "tie-b", "tie-a", "tie-c", "gone" }
        : std::vector<std::string> { "tie-c", "tie-b", "tie-a", "gone" };
    EXPECT_EQ(ids, expected);
    const auto replaced
        = std::find_if(ties.begin(), ties.end(), [](const Recording& recording) { return recording.id == "tie-b"; });
    ASSERT_NE(replaced, ties.end());
    EXPECT_EQ(*replaced, bareRecording("tie-b", Kind::call, "b again", testDate(200)));
}

TEST_P(RecordingsInPeriodContract, GivesTheCreationTimesOfTheRuleNewestFirstStrictlyBeforeTheBound)
{
    struct Case {
        std::vector<Kind> kinds;
        std::optional<Support::Date> before;
        std::int64_t limit;
    };
    const std::vector<Case> cases {
        { {}, std::nullopt, -1 },
        { {}, std::nullopt, 3 },
        { {}, std::nullopt, 0 },
        // Strictly before: the bound's own instant is left out, to the microsecond.
        { {}, testDate(200), -1 },
        { {}, testDate(200).addingSeconds(0.000001), -1 },
        { { Kind::dictation, Kind::call }, testDate(400), -1 },
        { { Kind::dictation, Kind::call, Kind::call }, testDate(250), 2 },
        { { Kind::note }, std::nullopt, -1 },
        { { Kind::call }, testDate(5), -1 },
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE("case " + std::to_string(index));
        const auto& entry = cases[index];
        std::vector<Support::Date> expected;
        for (const Recording& recording : store->allRecordings()) {
            if (entry.limit >= 0 && static_cast<std::int64_t>(expected.size()) == entry.limit)
                break;
            if (entry.before && recording.createdAt >= *entry.before)
                continue;
            if (!entry.kinds.empty()
                && std::find(entry.kinds.begin(), entry.kinds.end(), recording.kind) == entry.kinds.end())
                continue;
            expected.push_back(recording.createdAt);
        }
        EXPECT_EQ(store->recordingCreationTimes(entry.kinds, entry.before, entry.limit), expected);
    }
    // The fixture's figures, written out once: four recordings share testDate(200).
    EXPECT_EQ(store->recordingCreationTimes({}, testDate(250), -1),
        (std::vector<Support::Date> {
            testDate(200), testDate(200), testDate(200), testDate(200), testDate(100), testDate(10) }));
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordingsInPeriodContract,
    testing::Values(RecordingStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        RecordingStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

// A store that only lists everything gets the selection from the protocol's default.
class ListingOnlyStore final : public RecordingStore {
public:
    std::vector<Recording> items;
    void saveRecording(const Recording&) override { }
    std::vector<Recording> allRecordings() override { return items; }
    std::optional<Recording> recording(const std::string&) override { return std::nullopt; }
    std::optional<Recording> latestRecording(Kind) override { return std::nullopt; }
    std::vector<Recording> searchRecordings(const std::string&) override { return {}; }
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest&) override { return {}; }
    void deleteRecording(const std::string&) override { }
    std::vector<Store::NoteFolder> noteFolders() override { return {}; }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return { id, name, at };
    }
    void renameNoteFolder(const std::string&, const std::string&) override { }
    void deleteNoteFolder(const std::string&) override { }
    void moveRecording(const std::string&, const std::optional<std::string>&) override { }
};

TEST(RecordingStoreDefault, SelectsFromAllRecordingsWithTheSameRule)
{
    ListingOnlyStore store;
    store.items = {
        bareRecording("c", Kind::call, "", testDate(30)),
        bareRecording("a", Kind::note, "", testDate(20)),
        bareRecording("b", Kind::note, "", testDate(20)),
        bareRecording("d", Kind::note, "", testDate(10)),
    };
    std::vector<std::string> ids;
    for (const auto& recording : store.recordingsInPeriod(testDate(10), testDate(25), { Kind::note }, 2))
        ids.push_back(recording.id);
    EXPECT_EQ(ids, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(store.recordingCreationTimes({ Kind::note }, testDate(20), -1), (std::vector { testDate(10) }));
    EXPECT_EQ(store.recordingCreationTimes({}, std::nullopt, 2), (std::vector { testDate(30), testDate(20) }));
}

} // namespace
