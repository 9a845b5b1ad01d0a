#include <functional>
#include <memory>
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

// Counts the notices, and on each reads the store back: a notice comes after the change is
// committed and with no lock held, so the read must see it and must not deadlock.
struct NoticeLog {
    explicit NoticeLog(RecordingStore& store)
        : store(store)
        , subscription(store.observeRecordingChanges([this] {
            ++count;
            seenIDs.clear();
            for (const auto& recording : this->store.allRecordings())
                seenIDs.push_back(recording.id);
        }))
    {
    }

    RecordingStore& store;
    int count = 0;
    std::vector<std::string> seenIDs;
    Support::Subscription subscription;
};

class RecordingChangeNoticeContract : public testing::TestWithParam<RecordingStoreFactory> {
protected:
    std::shared_ptr<RecordingStore> store = GetParam().make();
};

TEST_P(RecordingChangeNoticeContract, TellsObserversOnceAfterEachCommittedChangeOfTheRecordings)
{
    store->createNoteFolder("folder", "Folder", testDate(1));
    NoticeLog log(*store);
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> idsSeen;
    };
    const std::vector<Step> steps {
        { "save", [&] { store->saveRecording(bareRecording("a", Kind::dictation, "one", testDate(10))); }, { "a" } },
        { "replace", [&] { store->saveRecording(bareRecording("a", Kind::call, "two", testDate(20))); }, { "a" } },
        { "save another", [&] { store->saveRecording(bareRecording("b", Kind::note, "", testDate(30))); },
            { "b", "a" } },
        { "move", [&] { store->moveRecording("a", "folder"); }, { "b", "a" } },
        { "folder removed", [&] { store->deleteNoteFolder("folder"); }, { "b", "a" } },
        { "delete", [&] { store->deleteRecording("b"); }, { "a" } },
    };
    for (std::size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(steps[index].name);
        steps[index].change();
        EXPECT_EQ(log.count, static_cast<int>(index) + 1);
        EXPECT_EQ(log.seenIDs, steps[index].idsSeen);
    }
    // Reads and the notepad's own folder list change no recording.
    store->allRecordings();
    store->recordingsInPeriod(std::nullopt, std::nullopt, {}, -1);
    store->recordingCreationTimes({}, std::nullopt, -1);
    store->createNoteFolder("other", "Other", testDate(2));
    store->renameNoteFolder("other", "Renamed");
    EXPECT_EQ(log.count, static_cast<int>(steps.size()));
}

TEST_P(RecordingChangeNoticeContract, AnEndedObservationHearsNothingMore)
{
    NoticeLog first(*store);
    NoticeLog second(*store);
    store->saveRecording(bareRecording("a", Kind::dictation, "one", testDate(10)));
    first.subscription.cancel();
    store->deleteRecording("a");
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordingChangeNoticeContract,
    testing::Values(RecordingStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        RecordingStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

TEST(SQLiteRecordingChangeNotice, ASyncPullAndAnAccountResetTellObserversAndAFailedSaveDoesNot)
{
    StoreTesting::ScratchStore scratch;
    auto& store = *scratch.store;
    store.saveRecording(bareRecording("kept", Kind::dictation, "one", testDate(10)));
    NoticeLog log(store);

    auto remote = bareRecording("remote", Kind::call, "from elsewhere", testDate(20));
    remote.updatedAt = testDate(20);
    store.applyRemoteRecordingPage({ { remote, false } }, "", "");
    EXPECT_EQ(log.count, 1);
    EXPECT_EQ(log.seenIDs, (std::vector<std::string> { "remote", "kept" }));
    // An empty page changes nothing and tells nobody.
    store.applyRemoteRecordingPage({}, "cursor", "1");
    EXPECT_EQ(log.count, 1);
    store.applyRemoteDeletion(Store::SyncTable::recordings, "remote");
    EXPECT_EQ(log.count, 2);
    EXPECT_EQ(log.seenIDs, (std::vector<std::string> { "kept" }));
    // Another table's deletion leaves the recordings alone.
    store.applyRemoteDeletion(Store::SyncTable::messages, "m1");
    EXPECT_EQ(log.count, 2);

    {
        StoreTesting::RawConnection raw(scratch.path());
        raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON recordings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    EXPECT_THROW(store.saveRecording(bareRecording("refused", Kind::dictation, "x", testDate(30))),
        Store::SQLiteStore::StoreError);
    EXPECT_EQ(log.count, 2);

    store.resetAccountScope(scratch.folder.path() / "copies" / "previous.sqlite");
    EXPECT_EQ(log.count, 3);
    EXPECT_TRUE(log.seenIDs.empty());
}

} // namespace
