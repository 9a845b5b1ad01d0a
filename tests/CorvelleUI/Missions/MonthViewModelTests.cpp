#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Missions/MonthViewModel.h"
#include "CorvelleUI/UiThreadProbe.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace MonthModelTesting {

using AppCore::Recording;
using CorvelleUI::HomeViewModel;
using CorvelleUI::MonthViewModel;
using Kind = AppCore::Recording::Kind;

const Support::Calendar& lisbon()
{
    static const auto calendar = Support::Calendar::named("Europe/Lisbon");
    return calendar;
}

// Thursday 12 March 2026; its week runs from Monday 9 March.
Support::Date thursday()
{
    return lisbon().date(2026, 3, 12, 10);
}

std::string words(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += index == 0 ? "word" : " word";
    return text;
}

Recording take(std::string id, Kind kind, int wordCount, Support::Date createdAt, double duration = 0)
{
    return Recording { .id = std::move(id),
        .kind = kind,
        .transcript = words(wordCount),
        .durationSeconds = duration,
        .createdAt = createdAt,
        .updatedAt = createdAt };
}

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

struct MonthFixture {
    explicit MonthFixture(std::shared_ptr<Support::Executor> executor,
        MonthViewModel::FirstRead firstRead = MonthViewModel::FirstRead::atCreation)
        : model(MonthViewModel::create({ store, store, [this] { return ghostName; }, [this] { return now; }, lisbon(),
                                           std::move(executor), mainQueue },
            firstRead))
    {
    }

    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::string ghostName = "Pip";
    Support::Date now = thursday();
    std::shared_ptr<MonthViewModel> model;
};

TEST(MonthViewModel, PublishesTheMonthAndTheWeeksDictatedWordsWhileTheHomeFiguresKeepCalls)
{
    MonthFixture fixture(std::make_shared<Support::InlineExecutor>());
    const std::vector<Recording> library {
        take("mon", Kind::dictation, 1000, lisbon().date(2026, 3, 9, 9)),
        take("thu", Kind::dictation, 30, lisbon().date(2026, 3, 12, 8)),
        take("call", Kind::call, 27, lisbon().date(2026, 3, 12, 9), 600),
        // The previous week: in the month, not in the week.
        take("lastweek", Kind::dictation, 5, lisbon().date(2026, 3, 6, 9)),
    };
    for (const auto& recording : library)
        fixture.store->saveRecording(recording);
    fixture.mainQueue->drain();

    const auto& model = *fixture.model;
    EXPECT_EQ(model.name(), QStringLiteral("Pip"));
    EXPECT_EQ(model.monthWords(), 1035);
    EXPECT_EQ(model.monthWordsText(), QStringLiteral("1,035"));
    EXPECT_FALSE(model.quiet());
    EXPECT_EQ(model.chattiestDayIndex(), 8);
    EXPECT_EQ(model.chartAccessibleName(), QStringLiteral("1,035 words in March — words per day chart"));
    EXPECT_EQ(model.dayByDaySummary(),
        QStringLiteral("Words day by day in March: 1,035 words total, chattiest on March 9."));
    EXPECT_EQ(model.axisDays(), (QVariantList { 1, 8, 15, 22, qint64(31) }));
    EXPECT_EQ(model.leadingEmptyDays(), 6);
    ASSERT_EQ(model.recordList().size(), 2);
    EXPECT_EQ(model.recordList()[1].toMap()[QStringLiteral("value")], QStringLiteral("10m \u00B7 Mar 12"));

    // The week's words and bars are the dictations' alone, as the home helpers give them over
    // the same recordings; the rest is the home figures.
    EXPECT_EQ(model.weekWords(), 1030);
    EXPECT_EQ(model.weekWords(), HomeViewModel::weekWordTotal(library, thursday(), lisbon()));
    EXPECT_EQ(model.weekStats().weekBars, HomeViewModel::weekWordBars(library, thursday(), lisbon()));
    const auto home = HomeViewModel::computeStats(
        { library[0], library[1], library[2], library[3] }, thursday(), lisbon());
    EXPECT_EQ(model.weekStats().weekDictations, home.weekDictations);
    EXPECT_EQ(model.weekStats().weekMinutesSaved, home.weekMinutesSaved);
    EXPECT_NE(home.weekWords, model.weekWords());
}

TEST(MonthViewModel, MadeToReadWhenAskedReadsNothingUntilItsPageAsksThenFollowsTheStore)
{
    auto executor = std::make_shared<HeldExecutor>();
    MonthFixture fixture(executor, MonthViewModel::FirstRead::whenAsked);
    fixture.store->saveRecording(take("mon", Kind::dictation, 1000, lisbon().date(2026, 3, 9, 9)));
    fixture.mainQueue->drain();
    fixture.model->refreshIfRead();
    fixture.mainQueue->drain();
    EXPECT_TRUE(executor->held.empty()) << "the whole history is read before anyone asked for the month";

    fixture.model->reload();
    ASSERT_EQ(executor->held.size(), 1U);
    executor->run(0);
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->monthWords(), 1000);

    // Once asked, a change of the recordings and a refresh read again.
    fixture.store->saveRecording(take("thu", Kind::dictation, 30, lisbon().date(2026, 3, 12, 8)));
    fixture.mainQueue->drain();
    ASSERT_EQ(executor->held.size(), 2U);
    executor->run(1);
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->monthWords(), 1030);
    fixture.model->refreshIfRead();
    EXPECT_EQ(executor->held.size(), 3U);
}

TEST(MonthViewModel, SignalsOnlyWhatChangedAndTheNameOnlyAtTheNextReload)
{
    MonthFixture fixture(std::make_shared<Support::InlineExecutor>());
    fixture.mainQueue->drain();
    EXPECT_TRUE(fixture.model->quiet());
    QSignalSpy stats(fixture.model.get(), &MonthViewModel::statsChanged);
    QSignalSpy week(fixture.model.get(), &MonthViewModel::weekStatsChanged);
    QSignalSpy name(fixture.model.get(), &MonthViewModel::nameChanged);

    fixture.model->reload();
    fixture.mainQueue->drain();
    EXPECT_EQ(stats.count(), 0);
    EXPECT_EQ(week.count(), 0);

    fixture.ghostName = "Boo";
    EXPECT_EQ(fixture.model->name(), QStringLiteral("Pip"));
    // A note changes nothing the page shows; the store's change still brings one reload.
    fixture.store->saveRecording(take("n", Kind::note, 40, thursday()));
    fixture.store->saveRecording(take("n2", Kind::note, 40, thursday()));
    EXPECT_EQ(fixture.mainQueue->drain(), 2U); // the notice, then the reload's result
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(fixture.model->name(), QStringLiteral("Boo"));
    EXPECT_EQ(stats.count(), 0);

    fixture.store->saveRecording(take("d", Kind::dictation, 3, thursday()));
    fixture.mainQueue->drain();
    EXPECT_EQ(stats.count(), 1);
    EXPECT_EQ(week.count(), 1);
    EXPECT_FALSE(fixture.model->quiet());
}

TEST(MonthViewModel, OfTwoReloadsInFlightOnlyTheNewerPublishes)
{
    auto executor = std::make_shared<HeldExecutor>();
    MonthFixture fixture(executor);
    fixture.store->saveRecording(take("a", Kind::dictation, 5, thursday()));
    fixture.mainQueue->drain(); // the change's own reload
    ASSERT_EQ(executor->held.size(), 2U);
    executor->run(1);
    executor->run(0);
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->publishedReloads(), 1);
    EXPECT_EQ(fixture.model->monthWords(), 5);
}

TEST(MonthViewModel, WithoutStoresTheMonthIsQuietAndTheWeekKeepsItsStartingValue)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto model = MonthViewModel::create({ nullptr, nullptr, [] { return std::string("Zib"); },
        [] { return thursday(); }, lisbon(), std::make_shared<Support::InlineExecutor>(), mainQueue });
    mainQueue->drain();
    EXPECT_TRUE(model->quiet());
    EXPECT_EQ(model->stats().dayWords.size(), 31U);
    EXPECT_EQ(model->weeksTogetherLabel(), QStringLiteral("your first week together"));
    EXPECT_EQ(model->weekStats(), HomeViewModel::Stats {});
}

// A store whose reads wait until the test lets them go.
class BlockingStore final : public Store::RecordingStore {
public:
    void saveRecording(const Recording&) override { }
    std::vector<Recording> allRecordings() override
    {
        ADD_FAILURE() << "the month never reads every recording";
        return {};
    }
    std::vector<Store::RecordingTally> recordingTallies(Kind kind, const std::optional<Support::Date>&,
        const std::optional<Support::Date>&, Store::TallyOrder) override
    {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        if (firstReadTakes) {
            const auto hold = *std::exchange(firstReadTakes, std::nullopt);
            lock.unlock();
            std::this_thread::sleep_for(hold);
        } else {
            changed.wait(lock, [this] { return released; });
        }
        if (kind != Kind::dictation)
            return {};
        return { Store::RecordingTally { "d", Kind::dictation, thursday(), 0, 12 } };
    }
    std::vector<Recording> recordingsInPeriod(const std::optional<Support::Date>&, const std::optional<Support::Date>&,
        const std::vector<Kind>&, std::int64_t) override
    {
        return {};
    }
    std::vector<Support::Date> recordingCreationTimes(
        const std::vector<Kind>&, const std::optional<Support::Date>&, std::int64_t) override
    {
        return {};
    }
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

    // When set, the first read takes this long and lets every later read through.
    std::optional<std::chrono::milliseconds> firstReadTakes;

    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void waitUntilWaiting()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting > 0; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
};

TEST(MonthViewModel, AStoreThatBlocksNeverHoldsTheUIThread)
{
    auto store = std::make_shared<BlockingStore>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    // Made, and a reload asked for, while the store holds its first read: both return at once.
    auto model = MonthViewModel::create(
        { store, nullptr, [] { return std::string("Zib"); }, [] { return thursday(); }, lisbon(), executor, mainQueue });
    store->waitUntilWaiting();
    model->reload();
    bool turned = false;
    mainQueue->post([&] { turned = true; });
    EXPECT_EQ(mainQueue->drain(), 1U);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(model->quiet());

    store->release();
    while (model->publishedReloads() == 0)
        mainQueue->drain();
    EXPECT_EQ(model->monthWords(), 12);
}

TEST(MonthViewModel, AStoreThatBlocksForTwoSecondsKeepsTheUIThreadTurningWhileTheMonthReloads)
{
    const CorvelleUITesting::ProbeApplication application;
    auto store = std::make_shared<BlockingStore>();
    store->firstReadTakes = std::chrono::seconds(2);
    store->release();
    auto mainQueue = std::make_shared<EventLoopQueue>();
    auto model = MonthViewModel::create({ store, nullptr, [] { return std::string("Zib"); }, [] { return thursday(); },
        lisbon(), std::make_shared<Support::ThreadPoolExecutor>(2), mainQueue });
    EXPECT_TRUE(model->quiet()) << "create returned before the store answered";

    const auto run = CorvelleUITesting::runWithProbe(
        [&model] { return model->publishedReloads() > 0; }, std::chrono::milliseconds(10));
    ASSERT_TRUE(run.finished) << "the reload never published";
    EXPECT_GE(run.elapsed, std::chrono::milliseconds(1990)) << "the store really held the reload";
    EXPECT_LE(run.worstLateness, std::chrono::milliseconds(50))
        << "the probe was held up " << run.worstAt.count() << " ms into the run";
    EXPECT_EQ(model->monthWords(), 12);
}

} // namespace MonthModelTesting
