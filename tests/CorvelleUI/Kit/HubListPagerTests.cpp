#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Kit/HubListPager.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Store/StoreFixture.h"
#include "Support/Log.h"

namespace CorvelleUI {
namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;
using StoreTesting::bareRecording;
using StoreTesting::testDate;

// The rows of a recordings list: the transcript as the title.
class RecordingRows : public HubListModel {
public:
    enum Roles {
        titleRole = firstRowRole, // the recording's transcript
    };
    RecordingRows()
        : HubListModel({ "title" })
    {
    }
};

HubListRow recordingRow(const Recording& recording)
{
    return { QString::fromStdString(recording.id), { QString::fromStdString(recording.transcript) } };
}

// A store over a memory store that counts its reads, notes the threads they ran on, can be
// made to fail, and can hold its reads until released.
class WatchedStore final : public Store::RecordingStore {
public:
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        enter();
        ++pageReads;
        return inner.recordingPage(request);
    }
    std::int64_t recordingCount(const Store::RecordingPageRequest& request) override
    {
        enter();
        ++countReads;
        return inner.recordingCount(request);
    }
    void saveRecording(const Recording& recording) override { inner.saveRecording(recording); }
    std::vector<Recording> allRecordings() override
    {
        ADD_FAILURE() << "a list never reads the whole library";
        return inner.allRecordings();
    }
    std::optional<Recording> recording(const std::string& id) override { return inner.recording(id); }
    std::optional<Recording> latestRecording(Kind kind) override { return inner.latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override { return inner.searchRecordings(query); }
    void deleteRecording(const std::string& id) override { inner.deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner.noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner.createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override { inner.renameNoteFolder(id, name); }
    void deleteNoteFolder(const std::string& id) override { inner.deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        inner.moveRecording(recordingID, folderID);
    }

    void hold()
    {
        std::lock_guard guard(lock_);
        held_ = true;
    }
    void release()
    {
        {
            std::lock_guard guard(lock_);
            held_ = false;
        }
        changed_.notify_all();
    }
    bool readerWaiting()
    {
        std::lock_guard guard(lock_);
        return waiting_ > 0;
    }

    Store::MemoryStore inner;
    std::atomic<int> pageReads = 0;
    std::atomic<int> countReads = 0;
    std::atomic<bool> fails = false;
    std::mutex threadsLock;
    std::vector<std::thread::id> threads;

private:
    void enter()
    {
        {
            std::lock_guard guard(threadsLock);
            threads.push_back(std::this_thread::get_id());
        }
        std::unique_lock guard(lock_);
        ++waiting_;
        changed_.wait(guard, [&] { return !held_; });
        --waiting_;
        guard.unlock();
        if (fails)
            throw std::runtime_error("disk I/O error");
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
};

// "r44 … r25": the transcripts shown, first and last.
std::string shownEnds(const HubListModel& model)
{
    if (model.count() == 0)
        return "";
    return model.valueAt(0, "title").toString().toStdString() + " … "
        + model.valueAt(model.count() - 1, "title").toString().toStdString();
}

class HubListPagerTest : public testing::Test {
protected:
    void fill(int count)
    {
        // r0 is the oldest; every fifth a call.
        for (int index = 0; index < count; ++index)
            store->saveRecording(bareRecording("id" + std::to_string(1000 + index),
                index % 5 == 0 ? Kind::call : Kind::dictation, "r" + std::to_string(index), testDate(index * 60)));
    }

    std::shared_ptr<HubListPager> make(HubListPager::Form form, std::shared_ptr<Support::Executor> executor = nullptr)
    {
        auto pager = HubListPager::create(form, store, std::make_unique<RecordingRows>(), recordingRow,
            Support::AsyncFlow(executor ? executor : std::make_shared<Support::InlineExecutor>(), mainQueue));
        tester = std::make_unique<QAbstractItemModelTester>(
            pager->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return pager;
    }

    struct Spies {
        explicit Spies(HubListModel* model)
            : resets(model, &QAbstractItemModel::modelReset)
            , insertions(model, &QAbstractItemModel::rowsInserted)
            , removals(model, &QAbstractItemModel::rowsRemoved)
            , moves(model, &QAbstractItemModel::rowsMoved)
            , changes(model, &QAbstractItemModel::dataChanged)
        {
        }
        int total() const
        {
            return resets.count() + insertions.count() + removals.count() + moves.count() + changes.count();
        }
        QSignalSpy resets;
        QSignalSpy insertions;
        QSignalSpy removals;
        QSignalSpy moves;
        QSignalSpy changes;
    };

    std::shared_ptr<WatchedStore> store = std::make_shared<WatchedStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(HubListPagerTest, NumberedPagesShowTwentyRowsOfTheSelectionAndClampThePageAskedFor)
{
    fill(45);
    const auto pager = make(HubListPager::Form::numbered);
    pager->setSelection({});
    mainQueue->drain();
    EXPECT_EQ(shownEnds(*pager->rows()), "r44 … r25");
    EXPECT_EQ(pager->pageCount(), 3);
    EXPECT_EQ(pager->totalCount(), 45);
    EXPECT_FALSE(pager->loading());

    struct Step {
        int asked;
        int shown;
        const char* rows;
    };
    const std::vector<Step> steps {
        { 3, 3, "r4 … r0" },
        { 9, 3, "r4 … r0" },
        { 2, 2, "r24 … r5" },
        { 0, 1, "r44 … r25" },
        { -3, 1, "r44 … r25" },
    };
    for (const auto& step : steps) {
        pager->setPage(step.asked);
        EXPECT_TRUE(pager->loading() || step.asked == pager->page());
        mainQueue->drain();
        EXPECT_EQ(pager->page(), step.shown) << "asked for " << step.asked;
        EXPECT_EQ(shownEnds(*pager->rows()), step.rows) << "asked for " << step.asked;
    }

    pager->setSelection({ .kind = Kind::call, .earliest = testDate(5 * 60), .latest = testDate(40 * 60) });
    mainQueue->drain();
    EXPECT_EQ(pager->page(), 1);
    EXPECT_EQ(pager->pageCount(), 1);
    EXPECT_EQ(pager->totalCount(), 8);
    EXPECT_EQ(shownEnds(*pager->rows()), "r40 … r5");

    pager->setSelection({ .earliest = testDate(1e6) });
    mainQueue->drain();
    EXPECT_EQ(pager->rows()->count(), 0);
    EXPECT_EQ(pager->pageCount(), 1) << "an empty list has one page";
}

// Whoever waits for the end of a numbered read (the calls page deciding whether the library is
// empty) finds its page and counts already on show, for the first read and for a later page.
TEST_F(HubListPagerTest, ANumberedReadEndsOnlyOnceItsPageAndCountsAreOnShow)
{
    fill(45);
    const auto pager = make(HubListPager::Form::numbered);
    struct Seen {
        int rows;
        int page;
        std::int64_t total;
    };
    std::vector<Seen> atEnds;
    QObject::connect(pager.get(), &HubListPager::loadingChanged, [&] {
        if (!pager->loading())
            atEnds.push_back({ static_cast<int>(pager->rows()->count()), pager->page(), pager->totalCount() });
    });
    pager->setSelection({});
    mainQueue->drain();
    pager->setPage(3);
    mainQueue->drain();
    ASSERT_EQ(atEnds.size(), 2U);
    EXPECT_EQ(atEnds[0].rows, 20);
    EXPECT_EQ(atEnds[0].page, 1);
    EXPECT_EQ(atEnds[0].total, 45);
    EXPECT_EQ(atEnds[1].rows, 5);
    EXPECT_EQ(atEnds[1].page, 3);
    EXPECT_EQ(atEnds[1].total, 45);
}

TEST_F(HubListPagerTest, ARefreshOfTheSamePageChangesOnlyWhatChangedAndNeverResets)
{
    fill(45);
    const auto pager = make(HubListPager::Form::numbered);
    pager->setSelection({});
    mainQueue->drain();
    Spies spies(pager->rows());

    pager->refresh();
    mainQueue->drain();
    EXPECT_EQ(spies.total(), 0) << "the same rows send nothing";

    // A new take at the top pushes the page's last row onto page 2; an edit changes one row.
    store->saveRecording(bareRecording("id2000", Kind::dictation, "newest", testDate(100 * 60)));
    store->saveRecording(bareRecording("id1030", Kind::dictation, "r30 edited", testDate(30 * 60)));
    pager->refresh();
    mainQueue->drain();
    EXPECT_EQ(shownEnds(*pager->rows()), "newest … r26");
    EXPECT_EQ(spies.resets.count(), 0);
    EXPECT_EQ(spies.insertions.count(), 1);
    EXPECT_EQ(spies.removals.count(), 1);
    ASSERT_EQ(spies.changes.count(), 1);
    EXPECT_EQ(spies.changes.at(0).at(0).toModelIndex().row(), 15);
    EXPECT_EQ(pager->totalCount(), 46);
    EXPECT_EQ(pager->pageCount(), 3);
}

TEST_F(HubListPagerTest, OfOverlappingRequestsOnlyTheNewestIsShown)
{
    fill(300);
    const auto pager = make(HubListPager::Form::numbered);
    pager->setSelection({});
    mainQueue->drain();
    Spies spies(pager->rows());

    pager->setPage(2);
    pager->setPage(4);
    pager->setSelection({ .kind = Kind::call });
    pager->setPage(3);
    EXPECT_EQ(mainQueue->pendingCount(), 4U) << "every request was read";
    mainQueue->drain();

    EXPECT_EQ(pager->page(), 3);
    EXPECT_EQ(shownEnds(*pager->rows()), "r95 … r0") << "page 3 of the calls alone";
    EXPECT_EQ(pager->pageCount(), 3);
    // Nothing is shared with page 1: the newest read alone reached the list, as one removal
    // and one insertion.
    EXPECT_EQ(spies.removals.count(), 1) << "only the newest read reached the list";
    EXPECT_EQ(spies.insertions.count(), 1) << "only the newest read reached the list";
    EXPECT_EQ(spies.resets.count() + spies.moves.count() + spies.changes.count(), 0);
    EXPECT_FALSE(pager->loading());
}

TEST_F(HubListPagerTest, ReadsRunOffTheCallersThreadAndAGonePagerDropsItsResult)
{
    fill(30);
    const auto executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    auto pager = make(HubListPager::Form::numbered, executor);
    store->hold();
    pager->setSelection({});
    // The call came back while the read is still held in the store.
    EXPECT_TRUE(pager->loading());
    for (int wait = 0; wait < 5000 && !store->readerWaiting(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(store->readerWaiting());
    EXPECT_EQ(mainQueue->pendingCount(), 0U);
    store->release();
    for (int wait = 0; wait < 5000 && mainQueue->pendingCount() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mainQueue->drain();
    EXPECT_EQ(pager->rows()->count(), 20);
    {
        std::lock_guard guard(store->threadsLock);
        ASSERT_FALSE(store->threads.empty());
        for (const auto& thread : store->threads)
            EXPECT_NE(thread, std::this_thread::get_id());
    }

    // A pager let go while its read runs: the result finds nobody, and nothing breaks.
    store->hold();
    pager->setPage(2);
    tester.reset();
    const std::weak_ptr<HubListPager> weak = pager;
    pager.reset();
    EXPECT_TRUE(weak.expired());
    store->release();
    for (int wait = 0; wait < 5000 && mainQueue->pendingCount() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(mainQueue->drain(), 1U);
}

// A main queue that hands over one piece of work at a time, as a busy event loop might.
class SteppedMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(work));
    }
    // Runs the oldest piece of work; false when there was none.
    bool runOne()
    {
        std::function<void()> work;
        {
            std::lock_guard guard(lock_);
            if (queue_.empty())
                return false;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        return true;
    }

private:
    std::mutex lock_;
    std::deque<std::function<void()>> queue_;
};

TEST_F(HubListPagerTest, AGrowingListFetchesFiftyRowsAtATimeByTheCursorWhenItsViewAsks)
{
    fill(120);
    const auto stepped = std::make_shared<SteppedMainQueue>();
    const auto pager = HubListPager::create(HubListPager::Form::fetching, store, std::make_unique<RecordingRows>(),
        recordingRow, Support::AsyncFlow(std::make_shared<Support::InlineExecutor>(), stepped));
    auto* rows = pager->rows();
    Spies spies(rows);
    // The tester asks for more after every change, as a view scrolled to the end would.
    QAbstractItemModelTester viewLike(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(rows->canFetchMore({})) << "nothing to continue before the first read";

    pager->setSelection({});
    ASSERT_TRUE(stepped->runOne());
    EXPECT_EQ(shownEnds(*rows), "r119 … r70");
    EXPECT_EQ(store->pageReads, 2) << "the view asked for the next 50 at once";
    EXPECT_FALSE(rows->canFetchMore({})) << "one fetch at a time";
    rows->fetchMore({});
    rows->fetchMore({});
    EXPECT_EQ(store->pageReads, 2) << "asking again while a fetch is in flight reads nothing";

    ASSERT_TRUE(stepped->runOne());
    EXPECT_EQ(shownEnds(*rows), "r119 … r20");
    ASSERT_TRUE(stepped->runOne());
    EXPECT_EQ(shownEnds(*rows), "r119 … r0");
    EXPECT_FALSE(stepped->runOne()) << "a fetch that came up short ends the list";
    EXPECT_FALSE(rows->canFetchMore({}));
    EXPECT_EQ(store->pageReads, 3);
    EXPECT_EQ(pager->totalCount(), 120);
    std::vector<std::pair<int, int>> inserted;
    for (const auto& insertion : spies.insertions)
        inserted.emplace_back(insertion.at(1).toInt(), insertion.at(2).toInt());
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>> { { 0, 49 }, { 50, 99 }, { 100, 119 } }));

    // A refresh reads all 120 again and sends nothing for the same rows.
    pager->refresh();
    ASSERT_TRUE(stepped->runOne());
    EXPECT_FALSE(stepped->runOne());
    EXPECT_EQ(spies.insertions.count(), 3);
    EXPECT_EQ(spies.removals.count() + spies.changes.count() + spies.resets.count(), 0);

    // A filter change while a fetch is in flight: the fetch's rows never land.
    store->saveRecording(bareRecording("id0999", Kind::dictation, "older", testDate(-60)));
    pager->refresh();
    ASSERT_TRUE(stepped->runOne());
    pager->fetchMore();
    pager->setSelection({ .kind = Kind::call });
    while (stepped->runOne()) { }
    EXPECT_EQ(rows->count(), 24);
    EXPECT_EQ(shownEnds(*rows), "r115 … r0");
    EXPECT_FALSE(rows->canFetchMore({}));
}

TEST_F(HubListPagerTest, AListScrolledFarFetchesAQuarterOfWhatItHoldsUpToAThousandRows)
{
    fill(1000);
    const auto stepped = std::make_shared<SteppedMainQueue>();
    const auto pager = HubListPager::create(HubListPager::Form::fetching, store, std::make_unique<RecordingRows>(),
        recordingRow, Support::AsyncFlow(std::make_shared<Support::InlineExecutor>(), stepped));
    auto* rows = pager->rows();
    Spies spies(rows);
    // Asks for more once each fetch has landed, as a view scrolled to its end does.
    pager->setSelection({});
    while (stepped->runOne()) {
        if (rows->canFetchMore({}))
            rows->fetchMore({});
    }
    std::vector<int> fetched;
    for (const auto& insertion : spies.insertions)
        fetched.push_back(insertion.at(2).toInt() - insertion.at(1).toInt() + 1);
    // 50 while it holds up to 200, then a quarter of the rows held; the last one came up short.
    EXPECT_EQ(fetched, (std::vector<int> { 50, 50, 50, 50, 50, 62, 78, 97, 121, 152, 190, 50 }));
    EXPECT_EQ(rows->count(), 1000);
    EXPECT_EQ(shownEnds(*rows), "r999 … r0");
    EXPECT_FALSE(rows->canFetchMore({}));

    struct Case {
        std::int64_t held;
        std::int64_t next;
    };
    for (const auto& test : std::vector<Case> {
             { 0, 50 }, { 199, 50 }, { 203, 50 }, { 400, 100 }, { 3999, 999 }, { 4000, 1000 }, { 100'000, 1000 } })
        EXPECT_EQ(HubListPager::nextFetchSize(test.held), test.next) << test.held;
}

// A growing list over the database, whose further fetches the store answers at once.
class GrowingDatabaseListTest : public testing::Test {
protected:
    // `count` recordings saved in an order unrelated to the library's, four at each instant,
    // so that every fetch boundary can fall inside a tie.
    void fill(int count)
    {
        for (int index = 0; index < count; ++index) {
            const int order = (index * 37) % count;
            store->saveRecording(bareRecording("t" + std::to_string(1000 + order), Kind::dictation,
                "take " + std::to_string(order), testDate((order / 4) * 60)));
        }
    }
    // The library's order from the newest: the time, then the id, both descending.
    std::vector<std::string> libraryOrder()
    {
        std::vector<std::string> ids;
        for (const auto& recording : store->recordingPage({ .limit = -1 }))
            ids.push_back(recording.id);
        return ids;
    }
    void start()
    {
        pager = HubListPager::create(HubListPager::Form::fetching, store, std::make_unique<RecordingRows>(),
            recordingRow, Support::AsyncFlow(std::make_shared<Support::InlineExecutor>(), mainQueue));
        pager->setSelection({});
        mainQueue->drain();
    }
    // Asks for more at once and after every change, as a view scrolled to its end does.
    void watchLikeAView()
    {
        tester = std::make_unique<QAbstractItemModelTester>(
            pager->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Fetches until the list says it holds everything; the sizes of the fetches that landed.
    std::vector<int> growToTheEnd()
    {
        std::vector<int> grown;
        for (int guard = 0; guard < 1000; ++guard) {
            const auto before = pager->rows()->count();
            if (pager->rows()->canFetchMore({}))
                pager->rows()->fetchMore({});
            mainQueue->drain();
            if (pager->rows()->count() > before)
                grown.push_back(pager->rows()->count() - before);
            else if (!pager->rows()->canFetchMore({}))
                break;
        }
        return grown;
    }
    std::vector<std::string> shownIds() const
    {
        std::vector<std::string> ids;
        for (const auto& row : pager->rows()->rows())
            ids.push_back(row.id.toStdString());
        return ids;
    }

    std::shared_ptr<Store::SQLiteStore> store = StoreTesting::makeScratchSQLiteStore();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<HubListPager> pager;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(GrowingDatabaseListTest, AFurtherFetchLandsAtOnceAndTheListHoldsEveryRecordingOnceInOrder)
{
    fill(1003);
    start();
    ASSERT_EQ(pager->rows()->count(), HubListPager::fetchSize);
    ASSERT_TRUE(pager->rows()->canFetchMore({}));
    pager->rows()->fetchMore({});
    EXPECT_EQ(pager->rows()->count(), 2 * HubListPager::fetchSize) << "the rows landed before fetchMore returned";
    EXPECT_EQ(mainQueue->pendingCount(), 0U);
    EXPECT_FALSE(pager->loading());
    // A view's request made while rows land goes to a worker, never into a read nested in the
    // one landing.
    watchLikeAView();
    growToTheEnd();
    EXPECT_EQ(shownIds(), libraryOrder()) << "no recording repeated or skipped across the ties";
    EXPECT_EQ(pager->totalCount(), 1003);
    EXPECT_FALSE(pager->rows()->canFetchMore({}));
    EXPECT_FALSE(pager->loading());
    pager->rows()->fetchMore({});
    EXPECT_EQ(mainQueue->drain(), 0U);
    EXPECT_EQ(pager->rows()->count(), 1003) << "a list at its end reads nothing more";
}

// The list ends exactly where the library does: on a fetch that came up short, or on an empty
// one after a fetch that filled its limit to the last recording.
TEST_F(GrowingDatabaseListTest, TheListEndsExactlyWithTheLibrary)
{
    for (const int size : { 0, 1, 49, 50, 51, 100, 250, 262, 263 }) {
        SCOPED_TRACE(std::to_string(size) + " recordings");
        store = StoreTesting::makeScratchSQLiteStore();
        fill(size);
        start();
        watchLikeAView();
        growToTheEnd();
        EXPECT_EQ(shownIds(), libraryOrder());
        EXPECT_EQ(pager->rows()->count(), size);
        EXPECT_EQ(pager->totalCount(), size);
        EXPECT_FALSE(pager->rows()->canFetchMore({}));
        tester.reset();
        pager.reset();
    }
}

// Between two fetches the library changes around the last row shown: what comes after it in
// the library's order is read once, what comes before it waits for a refresh.
TEST_F(GrowingDatabaseListTest, RecordingsSavedOrDeletedBetweenFetchesNeitherRepeatNorGoMissing)
{
    fill(120);
    start();
    auto shown = shownIds();
    ASSERT_EQ(shown.size(), 50U);
    const auto last = *store->recording(shown.back());
    // Beside the last row at its own instant: one id above it (already passed), one below it
    // (next in order); a recording newer than every other; a later row and the last one deleted.
    store->saveRecording(bareRecording(last.id + "z", Kind::dictation, "tie above", last.createdAt));
    const auto below = "t0" + last.id.substr(1);
    store->saveRecording(bareRecording(below, Kind::dictation, "tie below", last.createdAt));
    store->saveRecording(bareRecording("t9999", Kind::dictation, "newest", testDate(1e6)));
    const auto order = libraryOrder();
    const auto lastAt = static_cast<std::size_t>(std::find(order.begin(), order.end(), last.id) - order.begin());
    const auto next = order.at(lastAt + 1);
    const auto laterOne = order.at(lastAt + 10);
    store->deleteRecording(laterOne);
    store->deleteRecording(last.id);

    watchLikeAView();
    growToTheEnd();
    std::vector<std::string> expected = shown;
    const Store::RecordingPageCursor after { last.createdAt, last.id };
    for (const auto& recording : store->recordingPage({ .after = after, .limit = -1 }))
        expected.push_back(recording.id);
    EXPECT_EQ(shownIds(), expected);
    const auto ids = shownIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), below), 1) << "the tie below the last row is read once";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), last.id + "z"), 0) << "the tie above it was already passed";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "t9999"), 0) << "a newer recording waits for a refresh";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), laterOne), 0);
    ASSERT_GT(ids.size(), 50U);
    EXPECT_EQ(ids.at(50), next) << "the fetch continued right after the deleted last row";

    // A refresh shows the library as it now is; the view at its end then reads the rest.
    pager->refresh();
    mainQueue->drain();
    EXPECT_EQ(shownIds(), libraryOrder());
}

// While another thread holds the database, a further fetch waits on a worker and lands later,
// exactly as a read that never tried at once.
TEST_F(GrowingDatabaseListTest, AFetchWhileTheDatabaseIsBusyWaitsOnAWorker)
{
    fill(200);
    const auto executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    pager = HubListPager::create(HubListPager::Form::fetching, store, std::make_unique<RecordingRows>(), recordingRow,
        Support::AsyncFlow(executor, mainQueue));
    pager->setSelection({});
    for (int wait = 0; wait < 5000 && mainQueue->pendingCount() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mainQueue->drain();
    ASSERT_EQ(pager->rows()->count(), 50);

    StoreTesting::HeldStore held(*store);
    pager->fetchMore();
    EXPECT_EQ(pager->rows()->count(), 50) << "nothing read on the UI thread";
    EXPECT_TRUE(pager->loading());
    EXPECT_FALSE(pager->canFetchMore()) << "one fetch at a time";
    held.release();
    for (int wait = 0; wait < 5000 && mainQueue->pendingCount() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mainQueue->drain();
    EXPECT_EQ(pager->rows()->count(), 100);
    EXPECT_FALSE(pager->loading());
    auto order = libraryOrder();
    order.resize(100);
    std::vector<std::string> ids;
    for (const auto& row : pager->rows()->rows())
        ids.push_back(row.id.toStdString());
    EXPECT_EQ(ids, order);
}

TEST_F(HubListPagerTest, AFailedReadKeepsTheRowsOnShowAndSaysWhy)
{
    fill(30);
    const auto pager = make(HubListPager::Form::numbered);
    pager->setSelection({});
    mainQueue->drain();
    Spies spies(pager->rows());
    Support::Log::Capture log;

    store->fails = true;
    pager->refresh();
    mainQueue->drain();
    EXPECT_EQ(shownEnds(*pager->rows()), "r29 … r10");
    EXPECT_EQ(spies.total(), 0);
    EXPECT_FALSE(pager->loading());
    EXPECT_TRUE(log.contains("Corvelle hub: a list's recordings could not be read: disk I/O error"));
}

} // namespace
} // namespace CorvelleUI
