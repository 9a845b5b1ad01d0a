#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "Store/MemoryStore.h"
#include "Store/StoreFixture.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using AppCore::Recording;
using CorvelleUI::HomeViewModel;
using Kind = AppCore::Recording::Kind;
using Stats = HomeViewModel::Stats;

const Support::Calendar& berlin()
{
    static const auto calendar = HomeViewModel::isoCalendar("Europe/Berlin");
    return calendar;
}

Recording take(std::string id, Kind kind, std::string transcript, Support::Date createdAt,
    std::optional<std::string> mode = std::nullopt, double duration = 0)
{
    return Recording { .id = std::move(id),
        .kind = kind,
        .transcript = std::move(transcript),
        .durationSeconds = duration,
        .createdAt = createdAt,
        .modeUsed = std::move(mode),
        .updatedAt = createdAt };
}

std::string words(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index)
        text += index == 0 ? "word" : " word";
    return text;
}

// Thursday 12 March 2026, 10:00 in Berlin; its week runs from Monday 9 March.
Support::Date thursday(unsigned hour = 10, unsigned minute = 0)
{
    return berlin().date(2026, 3, 12, hour, minute);
}
Support::Date march(unsigned day, unsigned hour = 12)
{
    return berlin().date(2026, 3, day, hour);
}

TEST(HomeStats, AnEmptyLibraryOrOneOfNotesGivesTheEmptyFigures)
{
    EXPECT_EQ(HomeViewModel::computeStats({}, thursday(), berlin()), Stats {});
    const Stats empty;
    EXPECT_EQ(empty.weekBars, std::vector<std::int64_t>(7, 0));
    EXPECT_EQ(empty.zibWroteDuration, "0m");
    EXPECT_FALSE(empty.weekTrendPercent);
    // A refresh leaves notes out.
    Store::MemoryStore notes;
    notes.saveRecording(take("n1", Kind::note, words(40), thursday(9)));
    notes.saveRecording(take("n2", Kind::note, words(40), march(11)));
    EXPECT_EQ(HomeViewModel::computeFromStore(notes, thursday(), berlin()), Stats {});
}

TEST(HomeStats, CountsTodayWithCallsAndTheWeekHelpersWithDictationsOnly)
{
    const std::vector<Recording> library {
        take("call", Kind::call, words(30), thursday(9), "Meeting", 600),
        take("dict", Kind::dictation, words(28), thursday(8), std::nullopt, 45),
        take("monday", Kind::dictation, words(5), march(9)),
    };
    const auto stats = HomeViewModel::computeStats(library, thursday(), berlin());
    EXPECT_EQ(stats.wordsToday, 58);
    EXPECT_EQ(stats.dictationsToday, 2);
    EXPECT_EQ(stats.minutesSaved, 1);
    EXPECT_EQ(stats.weekBars, (std::vector<std::int64_t> { 5, 0, 0, 58, 0, 0, 0 }));
    EXPECT_EQ(stats.weekWords, 63);
    EXPECT_EQ(stats.weekDictations, 3);
    EXPECT_EQ(stats.zibWroteDuration, "11m");
    EXPECT_EQ(HomeViewModel::weekWordBars(library, thursday(), berlin()),
        (std::vector<std::int64_t> { 5, 0, 0, 28, 0, 0, 0 }));
    EXPECT_EQ(HomeViewModel::weekWordTotal(library, thursday(), berlin()), 33);
}

TEST(HomeStats, CountsTheStreakBackFromTodayOrFromYesterdayWhileTodayIsEmpty)
{
    struct Case {
        const char* name;
        std::vector<unsigned> days; // of March
        std::int64_t streak;
    };
    const std::vector<Case> cases {
        { "today and yesterday", { 12, 11 }, 2 },
        { "yesterday and the day before", { 11, 10 }, 2 },
        { "two days ago only", { 10 }, 0 },
        { "today alone", { 12 }, 1 },
        { "a gap ends it", { 12, 11, 9, 8, 7 }, 2 },
        { "tomorrow counts nothing", { 13, 11 }, 1 },
        { "nothing", {}, 0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::vector<Recording> library;
        for (const auto day : entry.days)
            library.push_back(take("d" + std::to_string(day), Kind::dictation, "hello", march(day, 0)));
        EXPECT_EQ(HomeViewModel::computeStats(library, thursday(), berlin()).streakDays, entry.streak);
    }
    // Across the changes of the clocks, days are the calendar's.
    std::vector<Recording> overTheChange;
    for (unsigned day = 25; day <= 31; ++day)
        overTheChange.push_back(
            take("d" + std::to_string(day), Kind::dictation, "x", berlin().date(2026, 3, day, 0, 10)));
    EXPECT_EQ(HomeViewModel::computeStats(overTheChange, berlin().date(2026, 3, 31, 9), berlin()).streakDays, 7);
}

TEST(HomeStats, ARecordingAtMondayMidnightBelongsToBothWeeks)
{
    const auto mondayStart = berlin().date(2026, 3, 9);
    const std::vector<Recording> library {
        take("edge", Kind::dictation, words(10), mondayStart),
        take("last week", Kind::dictation, words(10), march(4)),
    };
    const auto stats = HomeViewModel::computeStats(library, thursday(), berlin());
    EXPECT_EQ(stats.weekBars[0], 10);
    EXPECT_EQ(stats.weekWords, 10);
    EXPECT_EQ(stats.weekDictations, 1);
    // Previous week: 10 + 10 words, against this week's 10.
    EXPECT_EQ(stats.weekTrendPercent, -50);
}

TEST(HomeStats, GivesTheTrendInWholePercentRoundedHalfAwayFromZero)
{
    struct Case {
        int previous;
        int current;
        std::optional<std::int64_t> trend;
    };
    const std::vector<Case> cases {
        { 100, 150, 50 }, { 100, 0, -100 }, { 200, 199, -1 }, { 3, 5, 67 }, { 0, 40, std::nullopt },
        { 0, 0, std::nullopt }, { 8, 9, 13 }, // 12.5 rounds up
        { 8, 7, -13 }, // -12.5 rounds away from zero
    };
    for (const auto& entry : cases) {
        std::vector<Recording> library;
        if (entry.previous > 0)
            library.push_back(take("before", Kind::dictation, words(entry.previous), march(3)));
        if (entry.current > 0)
            library.push_back(take("now", Kind::dictation, words(entry.current), march(10)));
        EXPECT_EQ(HomeViewModel::computeStats(library, thursday(), berlin()).weekTrendPercent, entry.trend)
            << entry.previous << " to " << entry.current;
    }
}

TEST(HomeStats, TopModesAreTheTwoWithTheMostWordsAndAMissingModeIsCleanUp)
{
    const std::vector<Recording> library {
        take("a", Kind::dictation, words(50), march(10), "Email"),
        take("b", Kind::dictation, words(30), march(10), "Notes"),
        take("c", Kind::dictation, words(30), march(11), std::nullopt),
        take("d", Kind::dictation, words(5), march(11), std::string()),
    };
    const auto modes = HomeViewModel::computeStats(library, thursday(), berlin()).weekTopModes;
    ASSERT_EQ(modes.size(), 2U);
    EXPECT_EQ(modes[0], (HomeViewModel::ModeSlice { "Email", 50 }));
    EXPECT_EQ(modes[1].words, 30);
    EXPECT_TRUE(modes[1].name == "Notes" || modes[1].name == "Clean-up") << modes[1].name;
    const auto alone
        = HomeViewModel::computeStats({ take("c", Kind::call, "one two", march(11)) }, thursday(), berlin())
              .weekTopModes;
    EXPECT_EQ(alone, (std::vector<HomeViewModel::ModeSlice> { { "Clean-up", 2 } }));
}

TEST(HomeStats, RecentShowsTheThreeNewestWithTheirFirstLineAsTitle)
{
    const std::vector<Recording> library {
        take("old", Kind::dictation, "old", march(2)),
        take("lines", Kind::dictation, "\n\n  First line \nSecond line", thursday(9, 5), "Email"),
        take("feeds", Kind::call, "\n\n\n", march(11, 23)),
        take("tie-1", Kind::dictation, "tie one", march(5)),
        take("tie-2", Kind::dictation, "tie two", march(5)),
    };
    const auto recent = HomeViewModel::computeStats(library, thursday(), berlin()).recent;
    EXPECT_EQ(recent,
        (std::vector<HomeViewModel::RecentItem> { { "lines", "  First line ", "Email", "9:05 AM" },
            { "feeds", "", "", "Yesterday" }, { "tie-1", "tie one", "", "Mar 5" } }));
}

TEST(HomeStats, MinutesSavedAndGreetingsFollowTheirTables)
{
    const std::vector<std::pair<std::int64_t, std::int64_t>> minutes { { 0, 0 }, { 27, 0 }, { 28, 1 }, { 100, 2 },
        { 3000, 55 }, { -28, -1 } };
    for (const auto& [count, saved] : minutes)
        EXPECT_EQ(HomeViewModel::minutesSaved(count), saved) << count;
    const std::vector<std::pair<int, std::string>> greetings { { 0, "Good morning." }, { 11, "Good morning." },
        { 12, "Good afternoon." }, { 17, "Good afternoon." }, { 18, "Good evening." }, { 23, "Good evening." },
        { 24, "Good evening." }, { -1, "Good evening." } };
    for (const auto& [hour, text] : greetings)
        EXPECT_EQ(HomeViewModel::greeting(hour), text) << hour;
}

TEST(HomeStats, WeeksRunInTheCalendarsZoneAcrossTheChangesOfTheClocks)
{
    // The week of 23 to 29 March 2026 in Berlin has a Sunday of 23 hours; the week of 19 to 25
    // October one of 25.
    const std::vector<Recording> spring {
        take("mon", Kind::dictation, words(1), berlin().date(2026, 3, 23, 0, 0)),
        take("sun-early", Kind::dictation, words(2), berlin().date(2026, 3, 29, 1, 30)),
        take("sun-late", Kind::dictation, words(4), berlin().date(2026, 3, 29, 23, 59)),
        take("next-mon", Kind::dictation, words(8), berlin().date(2026, 3, 30, 0, 0)),
    };
    EXPECT_EQ(HomeViewModel::computeStats(spring, berlin().date(2026, 3, 29, 12), berlin()).weekBars,
        (std::vector<std::int64_t> { 1, 0, 0, 0, 0, 0, 6 }));
    const std::vector<Recording> autumn {
        take("sun-twice", Kind::dictation, words(3), Support::Date::parseIso8601("2026-10-25T00:30:00Z").value()),
        take("sun-night", Kind::dictation, words(5), berlin().date(2026, 10, 25, 23, 30)),
    };
    const auto autumnNow = berlin().date(2026, 10, 25, 12);
    EXPECT_EQ(
        HomeViewModel::weekWordBars(autumn, autumnNow, berlin()), (std::vector<std::int64_t> { 0, 0, 0, 0, 0, 0, 8 }));
    EXPECT_EQ(HomeViewModel::computeStats(autumn, autumnNow, berlin()).wordsToday, 8);
}

// ---- Refreshing from a store ----

// Forwards to a store and counts what each read hands back.
class CountingStore final : public Store::RecordingStore {
public:
    explicit CountingStore(std::shared_ptr<Store::RecordingStore> inner)
        : inner(std::move(inner))
    {
    }

    std::shared_ptr<Store::RecordingStore> inner;
    int wholeTableReads = 0;
    int periodReads = 0;
    std::int64_t periodRows = 0;
    int timeReads = 0;
    std::int64_t timesRead = 0;
    std::vector<std::int64_t> periodLimits;

    void saveRecording(const Recording& recording) override { inner->saveRecording(recording); }
    std::vector<Recording> allRecordings() override
    {
        ++wholeTableReads;
        return inner->allRecordings();
    }
    std::vector<Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<Kind>& kinds, std::int64_t limit) override
    {
        auto rows = inner->recordingsInPeriod(earliest, latest, kinds, limit);
        ++periodReads;
        periodRows += static_cast<std::int64_t>(rows.size());
        periodLimits.push_back(limit);
        return rows;
    }
    std::vector<Support::Date> recordingCreationTimes(
        const std::vector<Kind>& kinds, const std::optional<Support::Date>& before, std::int64_t limit) override
    {
        auto times = inner->recordingCreationTimes(kinds, before, limit);
        ++timeReads;
        timesRead += static_cast<std::int64_t>(times.size());
        return times;
    }
    std::optional<Recording> recording(const std::string& id) override { return inner->recording(id); }
    std::vector<Recording> dictationsAwaitingText() override { return inner->dictationsAwaitingText(); }
    std::optional<Recording> latestRecording(Kind kind) override { return inner->latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override
    {
        return inner->searchRecordings(query);
    }
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return inner->recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { inner->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner->createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        inner->renameNoteFolder(id, name);
    }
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

// Writes generated recordings straight into the store's file in one transaction. The refresh
// never reads the full-text index, so the fill leaves it out (its trigger is most of the cost).
void insertAll(const StoreTesting::ScratchStore& scratch, const std::vector<Recording>& recordings)
{
    StoreTesting::RawConnection raw(scratch.path());
    raw.exec("DROP TRIGGER IF EXISTS recordings_ai; BEGIN IMMEDIATE;");
    const std::string sql = "INSERT INTO recordings (" + Store::SQLiteStore::recordingColumns()
        + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
    Store::SQLiteStatement insert(raw.get(), sql);
    for (const auto& recording : recordings) {
        Store::SQLiteStore::bindRecording(insert, recording);
        insert.run();
        insert.reset();
    }
    raw.exec("COMMIT;");
}

// A library generated from a seed: takes at random moments of the last `days` days before
// `now` (a few after it), every kind and a handful of modes, whole days left out, and some
// recordings exactly at the starts of days and weeks.
std::vector<Recording> generatedLibrary(std::uint64_t seed, int count, int days, Support::Date now)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> when(-days * 86400.0, 3 * 86400.0);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> length(0, 60);
    std::uniform_int_distribution<int> mode(0, 4);
    std::uniform_int_distribution<int> skipDay(0, days);
    const std::vector<std::optional<std::string>> modes { std::nullopt, "Email", "Notes", std::string(), "Chat" };
    std::vector<Support::Date> gaps;
    for (int index = 0; index < 3; ++index)
        gaps.push_back(berlin().startOfDay(now, -skipDay(random)));
    std::vector<Recording> library;
    for (int index = 0; library.size() < static_cast<std::size_t>(count); ++index) {
        auto createdAt = now.addingSeconds(when(random));
        if (index % 17 == 0)
            createdAt = berlin().startOfDay(createdAt);
        if (std::find(gaps.begin(), gaps.end(), berlin().startOfDay(createdAt)) != gaps.end())
            continue;
        const int roll = kind(random);
        library.push_back(take("g" + std::to_string(seed) + "-" + std::to_string(index),
            roll < 6       ? Kind::dictation
                : roll < 9 ? Kind::call
                           : Kind::note,
            (index % 5 == 0 ? "\n" : "") + words(length(random)), createdAt,
            modes[static_cast<std::size_t>(mode(random))], length(random) * 7.5));
    }
    return library;
}

std::vector<Recording> withoutNotes(std::vector<Recording> recordings)
{
    std::erase_if(recordings, [](const Recording& recording) { return recording.kind == Kind::note; });
    return recordings;
}

TEST(HomeRefresh, GivesWhatTheWholeComputationGivesOverEveryDictationAndCall)
{
    const std::vector<Support::Date> moments { thursday(), berlin().date(2026, 3, 9, 0, 0),
        berlin().date(2026, 3, 29, 23, 30), berlin().date(2026, 10, 26, 0, 5) };
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const auto now = moments[seed % moments.size()];
        // Dense libraries make the streak read several pages of times.
        const int count = seed % 2 == 0 ? 3000 : 300;
        const auto library = generatedLibrary(seed, count, seed % 2 == 0 ? 12 : 40, now);
        StoreTesting::ScratchStore scratch;
        insertAll(scratch, library);
        Store::MemoryStore memory;
        for (const auto& recording : library)
            memory.saveRecording(recording);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto expected = HomeViewModel::computeStats(withoutNotes(scratch.store->allRecordings()), now, berlin());
        EXPECT_EQ(HomeViewModel::computeFromStore(*scratch.store, now, berlin()), expected);
        EXPECT_EQ(HomeViewModel::computeFromStore(memory, now, berlin()),
            HomeViewModel::computeStats(withoutNotes(memory.allRecordings()), now, berlin()));
        EXPECT_GT(expected.weekWords, 0);
    }
}

TEST(HomeRefresh, ReadsTwoWeeksTheThreeNewestAndTimesBackToTheStreaksGapAtAHundredThousand)
{
    // 100 000 takes, one every ten minutes, ending now; no take at all on the eleventh day back.
    const auto now = thursday();
    const auto gapDay = berlin().startOfDay(now, -11);
    const auto gapEnd = berlin().startOfDay(now, -10);
    std::vector<Recording> library;
    library.reserve(100'000);
    for (int index = 0; library.size() < 100'000; ++index) {
        const auto createdAt = now.addingSeconds(-600.0 * index);
        if (createdAt >= gapDay && createdAt < gapEnd)
            continue;
        library.push_back(take("r" + std::to_string(index), index % 7 == 0 ? Kind::call : Kind::dictation,
            "a few words " + std::to_string(index % 13), createdAt, index % 3 == 0 ? "Email" : "Notes", 30));
    }
    StoreTesting::ScratchStore scratch;
    insertAll(scratch, library);
    auto counting = std::make_shared<CountingStore>(scratch.store);

    const auto stats = HomeViewModel::computeFromStore(*counting, now, berlin());

    EXPECT_EQ(counting->wholeTableReads, 0);
    EXPECT_EQ(stats.streakDays, 11);
    // Two weeks and three: the previous week starts on 2 March.
    const auto twoWeeksStart = berlin().date(2026, 3, 2);
    const auto inTwoWeeks = std::count_if(library.begin(), library.end(),
        [&](const Recording& recording) { return recording.createdAt >= twoWeeksStart; });
    EXPECT_EQ(counting->periodReads, 2);
    EXPECT_EQ(counting->periodLimits, (std::vector<std::int64_t> { -1, 3 }));
    EXPECT_EQ(counting->periodRows, inTwoWeeks + 3);
    // Times: the streak's days and at most one page beyond the gap.
    const auto inStreak = std::count_if(
        library.begin(), library.end(), [&](const Recording& recording) { return recording.createdAt >= gapEnd; });
    EXPECT_GE(counting->timesRead, inStreak);
    EXPECT_LE(counting->timesRead, inStreak + HomeViewModel::streakPageSize);
    EXPECT_EQ(stats.wordsToday, [&] {
        std::int64_t total = 0;
        for (const auto& recording : library)
            if (berlin().startOfDay(recording.createdAt) == berlin().startOfDay(now))
                total += 4;
        return total;
    }());
}

TEST(HomeRefresh, CountsTheStreakAcrossPagesOfTimesThatShareOneInstant)
{
    // More takes at one instant than a page holds: the next page starts below that instant.
    const auto now = thursday();
    std::vector<Recording> library;
    for (int index = 0; index < HomeViewModel::streakPageSize * 2 + 3; ++index)
        library.push_back(take("same-" + std::to_string(index), Kind::dictation, "x", march(12, 8)));
    for (int index = 0; index < HomeViewModel::streakPageSize; ++index)
        library.push_back(take("yesterday-" + std::to_string(index), Kind::call, "y", march(11, 0)));
    library.push_back(take("before", Kind::dictation, "z", march(10, 23)));
    library.push_back(take("gap", Kind::dictation, "z", march(8, 12)));
    StoreTesting::ScratchStore scratch;
    insertAll(scratch, library);
    CountingStore counting(scratch.store);
    const auto stats = HomeViewModel::computeFromStore(counting, now, berlin());
    EXPECT_EQ(stats.streakDays, 3);
    EXPECT_EQ(stats, HomeViewModel::computeStats(scratch.store->allRecordings(), now, berlin()));
    // Each page gave new times; the pages past the streak's gap were never asked for.
    EXPECT_LE(counting.timesRead, static_cast<std::int64_t>(library.size()));
    EXPECT_GE(counting.timeReads, 3);
}

TEST(HomeRefresh, AFailingStoreGivesTheEmptyStoresFigures)
{
    StoreTesting::ScratchStore scratch;
    scratch.store->saveRecording(take("a", Kind::dictation, "one two", thursday(9)));
    {
        StoreTesting::RawConnection raw(scratch.path());
        raw.exec("DROP TABLE recordings;");
    }
    EXPECT_EQ(HomeViewModel::computeFromStore(*scratch.store, thursday(), berlin()), Stats {});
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

struct ModelFixture {
    explicit ModelFixture(std::shared_ptr<Support::Executor> executor)
        : model(HomeViewModel::create(
            store, [this] { return now; }, berlin(), std::move(executor), mainQueue))
    {
    }

    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    Support::Date now = thursday();
    std::shared_ptr<HomeViewModel> model;
};

TEST(HomeViewModel, StartsEmptyAndOfTwoRefreshesInFlightOnlyTheNewerPublishes)
{
    auto executor = std::make_shared<HeldExecutor>();
    ModelFixture fixture(executor);
    EXPECT_EQ(fixture.model->stats(), Stats {});
    QSignalSpy published(fixture.model.get(), &HomeViewModel::statsChanged);

    fixture.model->refresh(); // sees the empty store
    fixture.store->saveRecording(take("a", Kind::dictation, words(28), thursday(9)));
    fixture.mainQueue->drain(); // the change's own refresh
    ASSERT_EQ(executor->held.size(), 2U);
    fixture.store->saveRecording(take("b", Kind::dictation, words(2), thursday(9, 30)));
    fixture.mainQueue->drain();
    ASSERT_EQ(executor->held.size(), 3U);

    // The newest comes back first, the older ones after it: only the newest lands.
    executor->run(2);
    executor->run(0);
    executor->run(1);
    fixture.mainQueue->drain();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(fixture.model->publishedRefreshes(), 1);
    EXPECT_EQ(fixture.model->stats().wordsToday, 30);
    EXPECT_EQ(fixture.model->wordsToday(), 30);
    EXPECT_EQ(fixture.model->weekBarList().size(), 7);
}

TEST(HomeViewModel, RefreshesOncePerTurnAfterTheStoresChangesAndPublishesEqualFiguresToo)
{
    ModelFixture fixture(std::make_shared<Support::InlineExecutor>());
    QSignalSpy published(fixture.model.get(), &HomeViewModel::statsChanged);
    fixture.store->saveRecording(take("a", Kind::dictation, words(3), thursday(9)));
    fixture.store->saveRecording(take("b", Kind::call, words(4), thursday(9, 10)));
    fixture.store->createNoteFolder("f", "Folder", thursday(8));
    fixture.store->moveRecording("a", "f");
    EXPECT_EQ(published.count(), 0);
    fixture.mainQueue->drain();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(fixture.model->stats().dictationsToday, 2);

    // The next turn's change brings the next refresh; the same figures are published again.
    fixture.store->moveRecording("a", std::nullopt);
    fixture.mainQueue->drain();
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(fixture.model->stats().dictationsToday, 2);
    fixture.model->refresh();
    fixture.mainQueue->drain();
    EXPECT_EQ(published.count(), 3);
    EXPECT_EQ(fixture.mainQueue->drain(), 0U);
}

TEST(HomeViewModel, TheClockIsReadWhenARefreshStartsAndForTheGreeting)
{
    ModelFixture fixture(std::make_shared<Support::InlineExecutor>());
    fixture.store->saveRecording(take("a", Kind::dictation, words(3), thursday(9)));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->stats().wordsToday, 3);
    EXPECT_EQ(fixture.model->greeting(), QStringLiteral("Good morning."));
    fixture.now = march(13, 18);
    EXPECT_EQ(fixture.model->greeting(), QStringLiteral("Good evening."));
    // Still yesterday's figures until the next refresh.
    EXPECT_EQ(fixture.model->stats().wordsToday, 3);
    fixture.model->refresh();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->stats().wordsToday, 0);
    EXPECT_EQ(fixture.model->stats().streakDays, 1);
    EXPECT_EQ(fixture.model->stats().recent.at(0).timeLabel, "Yesterday");
}

TEST(HomeViewModel, AModelGoneBeforeItsNoticeIsServedDoesNothing)
{
    auto store = std::make_shared<Store::MemoryStore>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto model = HomeViewModel::create(
        store, [] { return thursday(); }, berlin(), std::make_shared<Support::InlineExecutor>(), mainQueue);
    store->saveRecording(take("a", Kind::dictation, "x", thursday(9)));
    model.reset();
    EXPECT_EQ(mainQueue->drain(), 1U);
    // Its observation ended with it.
    store->saveRecording(take("b", Kind::dictation, "x", thursday(9)));
    EXPECT_EQ(mainQueue->pendingCount(), 0U);
}

} // namespace
