#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Kit/ListPager.h"
#include "CorvelleUI/Library/LibraryRecordingText.h"
#include "CorvelleUI/Library/LibraryViewModel.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStatement.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Signal.h"

namespace {

using AppCore::Recording;
using CorvelleUI::DateFilter;
using CorvelleUI::LibraryOverview;
namespace LibraryRecordingText = CorvelleUI::LibraryRecordingText;
using CorvelleUI::LibraryViewModel;
using Kind = AppCore::Recording::Kind;
using Tab = LibraryViewModel::Tab;

const Support::Calendar& libraryBerlin()
{
    static const auto calendar = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
    return calendar;
}

// Wednesday 11 March 2026, 15:00 in Berlin; its week runs from Monday 9 March.
Support::Date wednesday(unsigned hour = 15, unsigned minute = 0, unsigned second = 0)
{
    return libraryBerlin().date(2026, 3, 11, hour, minute, second);
}

Recording take(std::string id, Kind kind, std::string transcript, Support::Date createdAt)
{
    return Recording {
        .id = std::move(id), .kind = kind, .transcript = std::move(transcript), .createdAt = createdAt, .updatedAt = createdAt
    };
}

// Forwards to a store and counts each read; a read or a delete can be made to fail.
class CountingStore final : public Store::RecordingStore {
public:
    explicit CountingStore(std::shared_ptr<Store::RecordingStore> inner)
        : inner(std::move(inner))
    {
    }

    std::shared_ptr<Store::RecordingStore> inner;
    int wholeReads = 0;
    int searches = 0;
    int counts = 0;
    int positions = 0;
    std::vector<Store::RecordingPageRequest> pages;
    std::vector<std::pair<std::optional<Support::Date>, std::optional<Support::Date>>> periods;
    bool failReads = false;
    bool failDeletes = false;

    void check() const
    {
        if (failReads)
            throw Store::StoreError::sql("disk I/O error");
    }
    void reset()
    {
        wholeReads = searches = counts = positions = 0;
        pages.clear();
        periods.clear();
    }

    void saveRecording(const Recording& recording) override { inner->saveRecording(recording); }
    std::vector<Recording> allRecordings() override
    {
        ++wholeReads;
        return inner->allRecordings();
    }
    std::vector<Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<Kind>& kinds, std::int64_t limit) override
    {
        check();
        periods.emplace_back(earliest, latest);
        return inner->recordingsInPeriod(earliest, latest, kinds, limit);
    }
    std::optional<Recording> recording(const std::string& id) override { return inner->recording(id); }
    std::optional<Recording> latestRecording(Kind kind) override { return inner->latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override
    {
        ++searches;
        return inner->searchRecordings(query);
    }
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        check();
        pages.push_back(request);
        return inner->recordingPage(request);
    }
    std::int64_t recordingCount(const Store::RecordingPageRequest& request) override
    {
        check();
        ++counts;
        if (onCount)
            onCount();
        return inner->recordingCount(request);
    }
    // Runs as each count is read, before it returns.
    std::function<void()> onCount;
    std::optional<std::int64_t> recordingPosition(const Store::RecordingPageRequest& request, const std::string& id) override
    {
        check();
        ++positions;
        return inner->recordingPosition(request, id);
    }
    void deleteRecording(const std::string& id) override
    {
        if (failDeletes)
            throw Store::StoreError::sql("database is locked");
        inner->deleteRecording(id);
    }
    std::vector<Store::NoteFolder> noteFolders() override { return inner->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner->createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override { inner->renameNoteFolder(id, name); }
    void deleteNoteFolder(const std::string& id) override { inner->deleteNoteFolder(id); }
    void moveRecording(const std::string& id, const std::optional<std::string>& folderID) override
    {
        inner->moveRecording(id, folderID);
    }
    Support::Subscription observeRecordingChanges(std::function<void()> observer) override
    {
        return inner->observeRecordingChanges(std::move(observer));
    }
};

// Holds spawned work until the test runs it, in any order.
class HeldExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        held.push_back(std::move(work));
        return {};
    }
    void run(std::size_t index) { held.at(index)(std::stop_token()); }
    std::vector<Work> held;
};

struct LibraryFixture {
    explicit LibraryFixture(std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>())
        : model(LibraryViewModel::Services {
            .store = store,
            .now = [this] { return now; },
            .calendar = libraryBerlin(),
            .appInfo = std::make_shared<CorvelleUI::MockAppInfoResolver>(
                std::map<std::string, std::string> { { "org.gnome.gedit", "Text Editor" }, { "blank", "" } }),
            .executor = std::move(executor),
            .mainQueue = mainQueue,
        })
        , tester(model.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    void settle() { mainQueue->drain(); }
    void reloadAndSettle()
    {
        model.reload();
        settle();
    }
    std::vector<std::string> rowIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& row : model.rows()->rows())
            ids.push_back(row.id.toStdString());
        return ids;
    }
    QVariant role(int row, const char* name) const { return model.rows()->valueAt(row, QString::fromLatin1(name)); }
    // `count` recordings of `kind`, one a minute back from `start`, ids prefix + index.
    void fill(const std::string& prefix, Kind kind, int count, Support::Date start, const std::string& text = "words here")
    {
        for (int index = 0; index < count; ++index)
            memory->saveRecording(take(prefix + std::to_string(index), kind, text, start.addingSeconds(-60.0 * index)));
    }

    std::shared_ptr<Store::MemoryStore> memory = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>(memory);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    Support::Date now = wednesday();
    LibraryViewModel model;
    QAbstractItemModelTester tester;
};

TEST(LibraryViewModel, EveryMatchIsReachablePageByPageAndTheCountsAreTrueBeyondTwoHundred)
{
    LibraryFixture fixture;
    // 450 dictations from today back, 60 calls last spring, 40 notes that never show.
    fixture.fill("d", Kind::dictation, 450, wednesday(14));
    fixture.fill("c", Kind::call, 60, libraryBerlin().date(2025, 4, 20, 12), "quarterly call notes");
    fixture.fill("n", Kind::note, 40, wednesday(14, 30));
    fixture.memory->saveRecording(take("d-match", Kind::dictation, "the quarterly plan", libraryBerlin().date(2025, 1, 5, 9)));
    fixture.settle();
    fixture.reloadAndSettle();
    EXPECT_EQ(fixture.model.filteredCount(), 511);
    EXPECT_EQ(fixture.model.scopedCount(), 511);
    EXPECT_EQ(fixture.model.pageCount(), 26);
    EXPECT_EQ(fixture.rowIDs().front(), "d0");

    struct Case {
        const char* name;
        Tab tab;
        QString query;
        DateFilter filter;
        std::int64_t filtered;
        std::int64_t scoped;
        std::string lastRow;
    };
    const Case cases[] {
        { "every recording, the oldest on the last page", Tab::all, "", DateFilter::all(), 511, 511, "d-match" },
        { "the dictations tab counts past 200", Tab::dictations, "", DateFilter::all(), 451, 451, "d-match" },
        { "a range of last spring", Tab::all, "",
            DateFilter::custom(libraryBerlin().date(2025, 4, 1, 12), libraryBerlin().date(2025, 4, 30, 12)), 60, 511, "c59" },
        { "a search matching older than the newest 200", Tab::all, "  quarterly ", DateFilter::all(), 61, 61,
            "d-match" },
        { "the calls tab", Tab::calls, "", DateFilter::all(), 60, 60, "c59" },
        { "a range with nothing in it", Tab::all, "", DateFilter::custom(libraryBerlin().date(2024, 1, 1, 12), libraryBerlin().date(2024, 1, 2, 12)),
            0, 511, "" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        fixture.model.setTab(entry.tab);
        fixture.model.setQuery(entry.query);
        fixture.model.setDateFilter(entry.filter);
        fixture.settle();
        EXPECT_EQ(fixture.model.filteredCount(), entry.filtered);
        EXPECT_EQ(fixture.model.scopedCount(), entry.scoped);
        fixture.model.setPage(1000);
        fixture.settle();
        EXPECT_EQ(fixture.model.page(), CorvelleUI::ListPager::pageCount(entry.filtered, 20));
        const auto ids = fixture.rowIDs();
        EXPECT_EQ(ids.empty() ? std::string() : ids.back(), entry.lastRow);
        for (const auto& id : ids)
            EXPECT_NE(id.front(), 'n');
        fixture.model.setPage(1);
        fixture.settle();
    }
}

TEST(LibraryViewModel, EachReadTakesOnlyWhatChangedAndNothingWhole)
{
    LibraryFixture fixture;
    fixture.fill("d", Kind::dictation, 120, wednesday(14));
    fixture.settle();
    struct Step {
        const char* name;
        std::function<void(LibraryFixture&)> act;
        int counts;
        // The offset of the one page read.
        std::int64_t offset;
        bool readsTheWeek;
    };
    const std::vector<Step> steps {
        { "a reload: the counts, the page and the week", [](auto& f) { f.model.reload(); }, 1, 0, true },
        { "a date range: both counts and the page", [](auto& f) { f.model.setDateFilter(DateFilter::last7()); }, 2, 0,
            false },
        { "another page: its rows alone", [](auto& f) { f.model.setPage(4); }, 0, 60, false },
        { "a reload on a later page: everything", [](auto& f) { f.model.reload(); }, 2, 60, true },
        { "a tab: the counts again", [](auto& f) { f.model.setTab(Tab::dictations); }, 2, 0, false },
        { "without a range the scope's count is the page's", [](auto& f) { f.model.setDateFilter(DateFilter::all()); },
            1, 0, false },
        { "a query", [](auto& f) { f.model.setQuery(QStringLiteral("words")); }, 1, 0, false },
        { "a page of the query's matches", [](auto& f) { f.model.setPage(2); }, 0, 20, false },
    };
    for (const auto& step : steps) {
        fixture.store->reset();
        step.act(fixture);
        fixture.settle();
        EXPECT_EQ(fixture.store->wholeReads, 0) << step.name;
        EXPECT_EQ(fixture.store->searches, 0) << step.name;
        EXPECT_EQ(fixture.store->counts, step.counts) << step.name;
        ASSERT_EQ(fixture.store->pages.size(), 1U) << step.name;
        EXPECT_EQ(fixture.store->pages.front().limit, 20) << step.name;
        EXPECT_EQ(fixture.store->pages.front().offset, step.offset) << step.name;
        EXPECT_EQ(fixture.store->periods.size(), step.readsTheWeek ? 1U : 0U) << step.name;
        if (step.readsTheWeek) {
            EXPECT_EQ(fixture.store->periods.front().first, libraryBerlin().date(2026, 3, 9, 0)) << step.name;
            EXPECT_EQ(fixture.store->periods.front().second, libraryBerlin().date(2026, 3, 16, 0)) << step.name;
        }
    }
    EXPECT_EQ(fixture.model.filteredCount(), 120);
    EXPECT_EQ(fixture.model.pageCount(), 6);
    EXPECT_EQ(fixture.rowIDs().front(), "d20");
}

TEST(LibraryViewModel, ASearchTypedACharacterAtATimeNeverReadsTheWeekAndItsPagesKeepTheirCounts)
{
    LibraryFixture fixture;
    fixture.fill("d", Kind::dictation, 30, wednesday(14), "budget review");
    fixture.fill("q", Kind::call, 25, wednesday(13), "quarterly plan");
    fixture.settle();
    fixture.store->reset();
    const QString typed = QStringLiteral("quarterly");
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        fixture.model.setQuery(typed.left(length));
        fixture.settle();
    }
    EXPECT_TRUE(fixture.store->periods.empty()) << "the week is the same whatever is typed";
    EXPECT_EQ(fixture.store->counts, typed.size()) << "each new query counts its own matches";
    EXPECT_EQ(fixture.model.filteredCount(), 25);
    EXPECT_EQ(fixture.model.overview()->weekCalls(), 25);
    EXPECT_EQ(fixture.model.overview()->weekDictations(), 30);

    fixture.store->reset();
    fixture.model.setPage(2);
    fixture.settle();
    EXPECT_EQ(fixture.store->counts, 0);
    EXPECT_EQ(fixture.rowIDs().size(), 5U);
    EXPECT_EQ(fixture.model.pageCount(), 2);

    // A save changes what the counts and the week hold: the store's notice reads them again.
    fixture.store->reset();
    fixture.memory->saveRecording(take("q-new", Kind::call, "quarterly close", wednesday(14, 30)));
    fixture.settle();
    EXPECT_EQ(fixture.store->counts, 1);
    EXPECT_EQ(fixture.store->periods.size(), 1U);
    EXPECT_EQ(fixture.model.filteredCount(), 26);
    EXPECT_EQ(fixture.model.overview()->weekCalls(), 26);
}

TEST(LibraryViewModel, APageAfterAFailedReadOrWhileANewFilterIsReadCountsAgain)
{
    auto executor = std::make_shared<HeldExecutor>();
    LibraryFixture fixture(executor);
    fixture.fill("d", Kind::dictation, 70, wednesday(14));
    fixture.settle();
    fixture.model.reload();
    for (std::size_t held = 0; held < executor->held.size(); ++held)
        executor->run(held);
    fixture.settle();
    ASSERT_EQ(fixture.model.filteredCount(), 70);

    // The tab's read is still out when the page changes: the page cannot lend its counts.
    fixture.store->reset();
    executor->held.clear();
    fixture.model.setTab(Tab::calls);
    fixture.model.setPage(2);
    ASSERT_EQ(executor->held.size(), 2U);
    executor->run(0);
    executor->run(1);
    fixture.settle();
    EXPECT_EQ(fixture.store->counts, 2);
    EXPECT_EQ(fixture.model.filteredCount(), 0);
    EXPECT_EQ(fixture.model.page(), 1);

    // A failed read publishes zero counts; the next page reads them again.
    fixture.model.setTab(Tab::all);
    executor->run(2);
    fixture.settle();
    fixture.store->failReads = true;
    fixture.model.reload();
    executor->run(3);
    fixture.settle();
    EXPECT_EQ(fixture.model.filteredCount(), 0);
    fixture.store->failReads = false;
    fixture.store->reset();
    fixture.model.setPage(3);
    executor->run(4);
    fixture.settle();
    EXPECT_EQ(fixture.store->counts, 1);
    EXPECT_EQ(fixture.model.filteredCount(), 70);
    EXPECT_EQ(fixture.model.page(), 3);
    EXPECT_EQ(fixture.rowIDs().front(), "d40");
}

TEST(LibraryViewModel, ANewSearchShowsAFullFirstPageBeforeItsCountAndAShortOneWithIt)
{
    auto executor = std::make_shared<HeldExecutor>();
    LibraryFixture fixture(executor);
    fixture.fill("d", Kind::dictation, 30, wednesday(14), "budget review");
    fixture.fill("q", Kind::call, 45, wednesday(13), "quarterly plan");
    fixture.fill("r", Kind::dictation, 3, wednesday(12), "rare words");
    fixture.settle(); // the saves' reload, held
    fixture.model.reload();
    for (std::size_t index = 0; index < executor->held.size(); ++index)
        executor->run(index);
    fixture.settle();
    ASSERT_EQ(fixture.model.filteredCount(), 78);

    struct Case {
        const char* name;
        const char* query;
        // Whether the page shows while its count is read, or only with it.
        bool ahead;
        // What shows while the count is read: the new page, or still the list before.
        std::string firstWhileCounting;
        std::string firstAfter;
        std::int64_t count;
        int pages;
    };
    const std::vector<Case> cases {
        { "a full first page goes ahead", "quarterly", true, "q0", "q0", 45, 3 },
        { "a first page that is not full waits for its count", "rare", false, "q0", "r0", 3, 1 },
        { "another full one", "budget", true, "d0", "d0", 30, 2 },
    };
    std::size_t held = executor->held.size();
    for (const auto& test : cases) {
        const auto countsBefore = fixture.model.filteredCount();
        const auto publishedBefore = fixture.model.publishedReloads();
        std::string whileCounting;
        bool loadingWhileCounting = true;
        std::int64_t countWhileCounting = -1;
        fixture.store->onCount = [&] {
            fixture.settle();
            whileCounting = fixture.rowIDs().empty() ? std::string() : fixture.rowIDs().front();
            loadingWhileCounting = fixture.model.loading();
            countWhileCounting = fixture.model.filteredCount();
        };
        fixture.model.setQuery(QString::fromLatin1(test.query));
        ASSERT_EQ(executor->held.size(), held + 1) << test.name;
        executor->run(held++);
        fixture.store->onCount = nullptr;
        EXPECT_EQ(whileCounting, test.firstWhileCounting) << test.name;
        EXPECT_EQ(loadingWhileCounting, !test.ahead) << test.name;
        EXPECT_EQ(countWhileCounting, countsBefore) << test.name << ": the counts on show until the new ones are read";
        fixture.settle();
        EXPECT_EQ(fixture.rowIDs().front(), test.firstAfter) << test.name;
        EXPECT_EQ(fixture.model.filteredCount(), test.count) << test.name;
        EXPECT_EQ(fixture.model.pageCount(), test.pages) << test.name;
        EXPECT_FALSE(fixture.model.loading()) << test.name;
        EXPECT_EQ(fixture.model.publishedReloads(), publishedBefore + 1) << test.name << ": one page shown per read";
    }

    // The rows of a search that a newer one overtook never show.
    fixture.model.setQuery(QStringLiteral("quarterly"));
    fixture.model.setQuery(QStringLiteral("budget plan"));
    executor->run(held);
    fixture.settle();
    EXPECT_EQ(fixture.rowIDs().front(), "d0") << "the overtaken search shows nothing";
    EXPECT_TRUE(fixture.model.loading());
    executor->run(held + 1);
    fixture.settle();
    EXPECT_TRUE(fixture.rowIDs().empty());
    EXPECT_EQ(fixture.model.filteredCount(), 0);
}

TEST(LibraryViewModel, AReloadOnTheFirstPageShowsItsRowsBeforeItsCountsAndOnAnotherPageWithThem)
{
    auto executor = std::make_shared<HeldExecutor>();
    LibraryFixture fixture(executor);
    fixture.fill("d", Kind::dictation, 30, wednesday(14), "budget review");
    fixture.fill("q", Kind::call, 45, wednesday(13), "quarterly plan");
    fixture.settle(); // the saves' reload, held
    fixture.model.reload();
    for (std::size_t index = 0; index < executor->held.size(); ++index)
        executor->run(index);
    fixture.settle();
    ASSERT_EQ(fixture.model.filteredCount(), 75);

    struct Case {
        const char* name;
        int page;
        // Whether the page shows while its count is read, or only with it.
        bool ahead;
        std::string first;
    };
    const std::vector<Case> cases {
        { "the first page goes ahead of its count", 1, true, "d0" },
        { "the third page waits for its count", 3, false, "q10" },
    };
    std::size_t held = executor->held.size();
    for (const auto& test : cases) {
        if (fixture.model.page() != test.page) {
            fixture.model.setPage(test.page);
            executor->run(held++);
            fixture.settle();
        }
        const auto publishedBefore = fixture.model.publishedReloads();
        std::string whileCounting;
        bool loadingWhileCounting = false;
        fixture.store->onCount = [&] {
            fixture.settle();
            if (whileCounting.empty() && !fixture.rowIDs().empty())
                whileCounting = fixture.rowIDs().front();
            if (fixture.model.loading())
                loadingWhileCounting = true;
        };
        fixture.model.reload();
        ASSERT_EQ(executor->held.size(), held + 1) << test.name;
        executor->run(held++);
        fixture.store->onCount = nullptr;
        EXPECT_EQ(loadingWhileCounting, !test.ahead) << test.name;
        EXPECT_EQ(whileCounting, test.first) << test.name;
        fixture.settle();
        EXPECT_EQ(fixture.rowIDs().front(), test.first) << test.name;
        EXPECT_EQ(fixture.model.page(), test.page) << test.name;
        EXPECT_EQ(fixture.model.filteredCount(), 75) << test.name;
        EXPECT_EQ(fixture.model.pageCount(), 4) << test.name;
        EXPECT_FALSE(fixture.model.loading()) << test.name;
        EXPECT_EQ(fixture.model.publishedReloads(), publishedBefore + 1) << test.name << ": one page shown per read";
    }
}

TEST(LibraryViewModel, OfTwoReloadsInFlightOnlyTheNewerPublishesAndAnUnchangedReloadResetsNothing)
{
    auto executor = std::make_shared<HeldExecutor>();
    LibraryFixture fixture(executor);
    fixture.fill("d", Kind::dictation, 5, wednesday(14));
    fixture.memory->saveRecording(take("budget", Kind::dictation, "budget review", wednesday(9)));
    fixture.settle(); // the saves' reload, held
    fixture.model.setQuery(QStringLiteral("budget"));
    ASSERT_EQ(executor->held.size(), 2U);
    executor->run(1);
    executor->run(0);
    fixture.settle();
    EXPECT_EQ(fixture.rowIDs(), std::vector<std::string> { "budget" });
    EXPECT_EQ(fixture.model.publishedReloads(), 1);

    QSignalSpy resets(fixture.model.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(fixture.model.rows(), &QAbstractItemModel::dataChanged);
    fixture.model.reload();
    executor->run(2);
    fixture.settle();
    EXPECT_EQ(fixture.model.publishedReloads(), 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST(LibraryViewModel, RowsCarryTheirSectionTextAppModeAndWaitingState)
{
    LibraryFixture fixture;
    auto today = take("today", Kind::dictation, "\n\nFirst line\nsecond", wednesday(0, 0, 0));
    today.appTarget = "org.gnome.gedit";
    today.modeUsed = "builtin.email";
    auto late = take("late", Kind::call, "one", libraryBerlin().date(2026, 3, 10, 23, 59, 59));
    late.appTarget = "blank";
    std::string thousand;
    for (int index = 0; index < 1200; ++index)
        thousand += "w ";
    auto older = take("older", Kind::dictation, thousand, libraryBerlin().date(2026, 3, 9, 12));
    auto waiting = take("waiting", Kind::dictation, "", libraryBerlin().date(2026, 3, 1, 12));
    waiting.audioRef = "/tmp/take.wav";
    for (const auto& recording : { today, late, older, waiting })
        fixture.memory->saveRecording(recording);
    fixture.settle();
    fixture.reloadAndSettle();
    ASSERT_EQ(fixture.rowIDs(), (std::vector<std::string> { "today", "late", "older", "waiting" }));
    struct Expected {
        const char* section;
        const char* firstLine;
        const char* words;
        const char* app;
        const char* initial;
        const char* mode;
        bool waiting;
    };
    const Expected expected[] {
        { "TODAY", "First line", "3 words", "Text Editor", "T", "builtin.email", false },
        { "YESTERDAY", "one", "1 words", "", "?", "", false },
        // A first line of 1 200 words, not compared here.
        { "EARLIER", "",
            "1,200 words", "Unknown app", "U", "", false },
        { "EARLIER", "Not transcribed yet", "0 words", "Unknown app", "U", "", true },
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(fixture.role(row, "section").toString().toStdString(), expected[row].section);
        if (row != 2)
            EXPECT_EQ(fixture.role(row, "firstLine").toString().toStdString(), expected[row].firstLine);
        EXPECT_EQ(fixture.role(row, "wordLabel").toString().toStdString(), expected[row].words);
        EXPECT_EQ(fixture.role(row, "appName").toString().toStdString(), expected[row].app);
        EXPECT_EQ(fixture.role(row, "appInitial").toString().toStdString(), expected[row].initial);
        EXPECT_EQ(fixture.role(row, "modeName").toString().toStdString(), expected[row].mode);
        EXPECT_EQ(fixture.role(row, "awaitingText").toBool(), expected[row].waiting);
        // Only the last row shares its section with the row above it.
        EXPECT_EQ(fixture.role(row, "opensSection").toBool(), row != 3);
        EXPECT_EQ(fixture.role(row, "matchStart").toInt(), -1) << "no search, no mark";
    }
    EXPECT_EQ(fixture.role(0, "timeLabel").toString(), QStringLiteral("12:00 AM"));
    EXPECT_EQ(fixture.role(1, "timeLabel").toString(), QStringLiteral("Yesterday"));
    EXPECT_EQ(fixture.role(1, "kind").toString(), QStringLiteral("call"));

    // A waiting row's action hands its recording to the retry; any other row's does nothing.
    std::vector<std::string> retried;
    fixture.model.retryTranscription = [&](const Recording& recording) { retried.push_back(recording.id); };
    fixture.model.retryRow(QStringLiteral("today"));
    fixture.model.retryRow(QStringLiteral("waiting"));
    EXPECT_EQ(retried, std::vector<std::string> { "waiting" });
}

TEST(LibraryViewModel, FilterChangesGoBackToPageOneAndAPageOutsideTheListIsClamped)
{
    LibraryFixture fixture;
    fixture.fill("d", Kind::dictation, 100, wednesday(14));
    fixture.memory->saveRecording(take("old", Kind::dictation, "old", libraryBerlin().date(2026, 1, 5, 12)));
    fixture.settle();
    fixture.reloadAndSettle();
    fixture.model.setPage(4);
    fixture.settle();
    EXPECT_EQ(fixture.rowIDs().front(), "d60");
    fixture.model.setDateFilter(DateFilter::custom(libraryBerlin().date(2026, 1, 5, 1), libraryBerlin().date(2026, 1, 5, 2)));
    EXPECT_EQ(fixture.model.page(), 1);
    fixture.settle();
    EXPECT_EQ(fixture.rowIDs(), std::vector<std::string> { "old" });
    EXPECT_EQ(fixture.model.filterCountLabel().toString(), QStringLiteral("1 item"));
    fixture.model.setDateFilter(DateFilter::all());
    fixture.settle();
    EXPECT_FALSE(fixture.model.filterCountLabel().isValid());
    fixture.model.setPage(0);
    fixture.settle();
    EXPECT_EQ(fixture.model.page(), 1);
    fixture.model.setPage(6);
    fixture.settle();
    EXPECT_EQ(fixture.model.page(), 6);
    EXPECT_EQ(fixture.rowIDs(), std::vector<std::string> { "old" });
    // The list shrinks under the page: the page follows it back to the last one.
    for (int index = 0; index < 30; ++index)
        fixture.memory->deleteRecording("d" + std::to_string(index));
    fixture.settle();
    EXPECT_EQ(fixture.model.page(), 4);
}

TEST(LibraryViewModel, OpeningDuringASearchTellsTheRecallHookOncePerOpening)
{
    LibraryFixture fixture;
    fixture.memory->saveRecording(take("a", Kind::dictation, "budget review", wednesday(9)));
    fixture.settle();
    int recalls = 0;
    fixture.model.onRecallOpened = [&] { ++recalls; };
    fixture.model.setQuery(QStringLiteral("   "));
    fixture.settle();
    fixture.model.open(QStringLiteral("a"));
    EXPECT_EQ(recalls, 0);
    ASSERT_TRUE(fixture.model.sheet()->hasSelection());
    EXPECT_EQ(fixture.model.sheet()->selectedMap().value(QStringLiteral("transcript")).toString(), QStringLiteral("budget review"));
    EXPECT_FALSE(fixture.model.sheet()->selectedMap().value(QStringLiteral("hasRaw")).toBool());
    fixture.model.setQuery(QStringLiteral("budget"));
    fixture.settle();
    fixture.model.open(QStringLiteral("a"));
    fixture.model.open(QStringLiteral("a"));
    fixture.model.open(QStringLiteral("not on the page"));
    EXPECT_EQ(recalls, 2);
}

TEST(LibraryViewModel, DeletingClosesTheSheetOnlyForItsRecordingAndAFailureIsLoggedAndReloaded)
{
    LibraryFixture fixture;
    for (const char* id : { "a", "b", "c" })
        fixture.memory->saveRecording(take(id, Kind::dictation, id, wednesday(9)));
    fixture.settle();
    fixture.reloadAndSettle();
    fixture.model.open(QStringLiteral("a"));
    fixture.model.deleteRecording(QStringLiteral("b"));
    fixture.settle();
    EXPECT_TRUE(fixture.model.sheet()->hasSelection());
    EXPECT_EQ(fixture.rowIDs(), (std::vector<std::string> { "c", "a" }));
    fixture.model.deleteRecording(QStringLiteral("a"));
    fixture.settle();
    EXPECT_FALSE(fixture.model.sheet()->hasSelection());
    EXPECT_EQ(fixture.rowIDs(), std::vector<std::string> { "c" });

    Support::Log::Capture log;
    fixture.store->failDeletes = true;
    fixture.model.open(QStringLiteral("c"));
    const auto before = fixture.model.publishedReloads();
    fixture.model.deleteRecording(QStringLiteral("c"));
    fixture.settle();
    EXPECT_TRUE(log.contains("Corvelle: delete failed (database is locked code=1)")) << testing::PrintToString(log.lines());
    EXPECT_FALSE(fixture.model.sheet()->hasSelection());
    EXPECT_EQ(fixture.model.publishedReloads(), before + 1);
    EXPECT_EQ(fixture.rowIDs(), std::vector<std::string> { "c" });
}

TEST(LibraryViewModel, RevealWidensWhatHidesTheRecordingMovesToItsPageAndSelectsIt)
{
    LibraryFixture fixture;
    fixture.fill("d", Kind::dictation, 70, wednesday(14));
    fixture.memory->saveRecording(take("call", Kind::call, "a long call", libraryBerlin().date(2026, 2, 2, 12)));
    fixture.memory->saveRecording(take("note", Kind::note, "a note", wednesday(14, 30)));
    fixture.settle();
    struct Case {
        const char* name;
        QString query;
        Tab tab;
        DateFilter filter;
        QString revealed;
        QString queryAfter;
        Tab tabAfter;
        bool filterWidened;
        int page;
        bool selects;
    };
    const Case cases[] {
        { "a search that misses it", "budget", Tab::all, DateFilter::all(), "d45", "", Tab::all, false, 3, true },
        { "a search that finds it stays", "words", Tab::all, DateFilter::all(), "d45", "words", Tab::all, false, 3, true },
        { "the other tab", "", Tab::dictations, DateFilter::all(), "call", "", Tab::all, false, 4, true },
        { "a range that hides it", "", Tab::all, DateFilter::today(), "call", "", Tab::all, true, 4, true },
        { "a range that shows it stays", "", Tab::all, DateFilter::today(), "d3", "", Tab::all, false, 1, true },
        { "a note", "", Tab::calls, DateFilter::all(), "note", "", Tab::calls, false, 1, false },
        { "an id the store lacks", "", Tab::all, DateFilter::all(), "gone", "", Tab::all, false, 1, false },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        fixture.model.sheet()->clearSelection();
        fixture.model.setQuery(entry.query);
        fixture.model.setTab(entry.tab);
        fixture.model.setDateFilter(entry.filter);
        fixture.settle();
        fixture.model.reveal(entry.revealed);
        fixture.settle();
        EXPECT_EQ(fixture.model.query(), entry.queryAfter);
        EXPECT_EQ(fixture.model.tab(), entry.tabAfter);
        EXPECT_EQ(fixture.model.dateFilter() == DateFilter::all(), entry.filterWidened || entry.filter == DateFilter::all());
        EXPECT_EQ(fixture.model.page(), entry.page);
        EXPECT_EQ(fixture.model.sheet()->hasSelection(), entry.selects);
        if (entry.selects) {
            EXPECT_EQ(fixture.model.sheet()->selectedMap().value(QStringLiteral("id")).toString(), entry.revealed);
            EXPECT_NE(fixture.model.rows()->rowOf(entry.revealed), -1);
        }
    }
}

TEST(LibraryViewModel, ARevealsPageReadThatEndsAfterTheUserMovedOnKeepsTheirChoice)
{
    auto executor = std::make_shared<HeldExecutor>();
    LibraryFixture fixture(executor);
    fixture.fill("d", Kind::dictation, 70, wednesday(14));
    fixture.settle();
    executor->run(0);
    fixture.settle();
    const auto revealAndCloseBeforeItsPage = [&](const std::function<void()>& meanwhile) {
        fixture.model.reveal(QStringLiteral("d45"));
        executor->run(executor->held.size() - 1); // the lookup
        fixture.settle();
        EXPECT_EQ(fixture.model.sheet()->selectedMap().value(QStringLiteral("id")).toString(), QStringLiteral("d45"));
        const auto pageRead = executor->held.size() - 1;
        meanwhile();
        executor->run(pageRead);
        fixture.settle();
    };

    revealAndCloseBeforeItsPage([&] { fixture.model.sheet()->clearSelection(); });
    EXPECT_FALSE(fixture.model.sheet()->hasSelection()) << "the sheet the user closed came back";
    EXPECT_EQ(fixture.model.page(), 3);

    revealAndCloseBeforeItsPage([&] {
        fixture.model.sheet()->clearSelection();
        fixture.model.open(QStringLiteral("d41"));
    });
    EXPECT_EQ(fixture.model.sheet()->selectedMap().value(QStringLiteral("id")).toString(), QStringLiteral("d41"));

    revealAndCloseBeforeItsPage([] {});
    EXPECT_EQ(fixture.model.sheet()->selectedMap().value(QStringLiteral("id")).toString(), QStringLiteral("d45"));
}

TEST(LibraryViewModel, TheWeekCountsFromMondayAndTheClaimsFollowTheSync)
{
    LibraryFixture fixture;
    fixture.memory->saveRecording(take("sunday", Kind::dictation, "not this week", libraryBerlin().date(2026, 3, 8, 23, 59, 59)));
    fixture.memory->saveRecording(take("monday", Kind::dictation, "one two three", libraryBerlin().date(2026, 3, 9, 0, 0, 0)));
    fixture.memory->saveRecording(take("call", Kind::call, "four five", wednesday(10)));
    fixture.memory->saveRecording(take("note", Kind::note, "six seven eight", wednesday(10)));
    fixture.settle();
    fixture.reloadAndSettle();
    EXPECT_EQ(fixture.model.overview()->weekDictations(), 1);
    EXPECT_EQ(fixture.model.overview()->weekCalls(), 1);
    EXPECT_EQ(fixture.model.overview()->weekWords(), 5);
    EXPECT_EQ(fixture.model.overview()->weekSavedLabel(), QStringLiteral("0m"));
    EXPECT_EQ(fixture.model.overview()->weekSummary(), QStringLiteral("2 items this week · stays on this computer"));
    EXPECT_EQ(fixture.model.overview()->privacyBody(QStringLiteral("Boo")),
        QStringLiteral("Your audio stays on this computer — Boo never uploads your recordings."));
    QSignalSpy claims(fixture.model.overview(), &LibraryOverview::weekRollupChanged);
    fixture.model.overview()->setSynced(true);
    EXPECT_EQ(claims.count(), 1);
    EXPECT_EQ(fixture.model.overview()->weekSummary(), QStringLiteral("2 items this week · synced with your account"));
    EXPECT_EQ(fixture.model.overview()->privacyBody(QStringLiteral("Boo")),
        QStringLiteral("Your audio stays on this computer — your words sync with your account."));
    EXPECT_EQ(fixture.model.overview()->emptyHint(), QStringLiteral("Hold right Super and speak — your words land here."));
}

TEST(LibraryViewModel, TheWeeksSummarySaysOneItemInTheSingular)
{
    const struct {
        int takes;
        const char* summary;
    } cases[] = {
        { 0, "0 items this week · stays on this computer" },
        { 1, "1 item this week · stays on this computer" },
        { 2, "2 items this week · stays on this computer" },
    };
    for (const auto& c : cases) {
        LibraryFixture fixture;
        for (int index = 0; index < c.takes; ++index)
            fixture.memory->saveRecording(take("t" + std::to_string(index), Kind::dictation, "words", wednesday(10)));
        fixture.settle();
        fixture.reloadAndSettle();
        EXPECT_EQ(fixture.model.overview()->weekSummary().toStdString(), c.summary) << c.takes;
    }
}

TEST(LibraryViewModel, AFailingStoreShowsNothingAndTheStoresChangeNoticeReloads)
{
    LibraryFixture fixture;
    fixture.fill("d", Kind::dictation, 30, wednesday(14));
    fixture.settle();
    fixture.reloadAndSettle();
    EXPECT_EQ(fixture.model.filteredCount(), 30);
    Support::Log::Capture log;
    fixture.store->failReads = true;
    fixture.reloadAndSettle();
    EXPECT_EQ(fixture.model.filteredCount(), 0);
    EXPECT_EQ(fixture.model.pageCount(), 1);
    EXPECT_EQ(fixture.model.rows()->count(), 0);
    EXPECT_EQ(fixture.model.overview()->weekDictations(), 0);
    fixture.store->failReads = false;
    // Two saves in one turn bring one reload.
    const auto before = fixture.model.publishedReloads();
    fixture.memory->saveRecording(take("new", Kind::dictation, "fresh", wednesday(14, 59)));
    fixture.memory->saveRecording(take("newer", Kind::dictation, "fresher", wednesday(14, 59, 30)));
    fixture.settle();
    EXPECT_EQ(fixture.model.publishedReloads(), before + 1);
    EXPECT_EQ(fixture.rowIDs().front(), "newer");
    EXPECT_EQ(fixture.model.filteredCount(), 32);
}

TEST(LibraryViewModel, TheRulesOfLinesWordsAndDurations)
{
    const std::pair<const char*, const char*> lines[] {
        { "", "" }, { "\n\n", "" }, { "  spaced  \nnext", "  spaced  " }, { "\nsecond", "second" }, { "one", "one" } };
    for (const auto& [text, line] : lines)
        EXPECT_EQ(LibraryRecordingText::firstLine(text), line) << text;
    EXPECT_EQ(LibraryRecordingText::wordCount("  two\nwords  "), 2);
    EXPECT_EQ(LibraryRecordingText::wordCount(""), 0);
    const std::pair<double, const char*> durations[] {
        { 0, "0:00" }, { 5, "0:05" }, { 59.4, "0:59" }, { 59.5, "1:00" }, { 65, "1:05" }, { 750, "12:30" },
        { 3725, "62:05" }, { -3, "0:00" } };
    for (const auto& [seconds, label] : durations)
        EXPECT_EQ(LibraryRecordingText::durationLabel(seconds), label) << seconds;
}

} // namespace

TEST(LibraryViewModel, TheEmptyHintNamesTheTalkKeyChosenWhileTheProgramRuns)
{
    std::string key = "right Super";
    Support::Signal<> keyChanges;
    LibraryViewModel model(LibraryViewModel::Services {
        .store = std::make_shared<Store::MemoryStore>(),
        .appInfo = std::make_shared<CorvelleUI::MockAppInfoResolver>(std::map<std::string, std::string> {}),
        .executor = std::make_shared<Support::InlineExecutor>(),
        .mainQueue = std::make_shared<Support::ManualMainQueue>(),
        .talkKeyName = [&key] { return key; },
        .observeTalkKey = [&keyChanges](std::function<void()> observer) { return keyChanges.connect(std::move(observer)); },
    });
    QSignalSpy hints(model.overview(), &LibraryOverview::emptyHintChanged);
    EXPECT_EQ(model.overview()->property("emptyHint").toString(), QStringLiteral("Hold right Super and speak — your words land here."));

    const std::vector<std::pair<std::string, QString>> choices {
        { "right Alt", QStringLiteral("Hold right Alt and speak — your words land here.") },
        { "right Super", QStringLiteral("Hold right Super and speak — your words land here.") },
        // No name given: the default key's.
        { "", QStringLiteral("Hold right Super and speak — your words land here.") },
    };
    int told = 0;
    for (const auto& [name, hint] : choices) {
        key = name;
        keyChanges.emit();
        EXPECT_EQ(hints.count(), ++told) << name;
        // What QML reads when the signal tells it to.
        EXPECT_EQ(model.overview()->property("emptyHint").toString(), hint) << name;
    }
}

