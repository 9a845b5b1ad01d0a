#include "CorvelleUI/Home/HomeViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include <QVariantMap>

#include "AppCore/TurnRules.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "Support/Log.h"

namespace CorvelleUI {

namespace {

using AppCore::Recording;

// The kinds a refresh counts: everything but notes.
const std::vector<Recording::Kind>& countedKinds()
{
    static const std::vector<Recording::Kind> kinds { Recording::Kind::dictation, Recording::Kind::call };
    return kinds;
}

// A week from Monday 00:00 to the next Monday 00:00, both instants included.
struct Week {
    Support::Date start;
    Support::Date end;

    bool contains(Support::Date date) const { return date >= start && date <= end; }
};

// The week that holds `date`; none where the calendar runs out of dates (the ends of the years
// a date can name).
std::optional<Week> weekContaining(Support::Date date, const Support::Calendar& calendar)
{
    const auto weekday = calendar.fields(date).weekday; // 1 = Sunday ... 7 = Saturday
    const int daysSinceMonday = static_cast<int>((weekday + 5) % 7);
    const auto start = calendar.startOfDay(date, -daysSinceMonday);
    const auto end = calendar.startOfDay(start, 7);
    if (calendar.daysBetween(start, end) != 7 || calendar.daysBetween(start, date) != daysSinceMonday)
        return std::nullopt;
    return Week { start, end };
}

// The week before `week`: the one holding its start moved seven days back.
std::optional<Week> weekBefore(const Week& week, const Support::Calendar& calendar)
{
    const auto sevenDaysBack = calendar.startOfDay(week.start, -7);
    if (calendar.daysBetween(sevenDaysBack, week.start) != 7)
        return std::nullopt;
    return weekContaining(sevenDaysBack, calendar);
}

std::int64_t roundedHalfAwayFromZero(double value)
{
    constexpr double largest = 9.2e18; // inside the 64-bit range
    if (!std::isfinite(value))
        return value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::round(std::clamp(value, -largest, largest)));
}

// The first line of the transcript that is not empty, split at line feeds only; untrimmed.
std::string recentTitle(const std::string& transcript)
{
    std::size_t start = 0;
    while (start <= transcript.size()) {
        const auto end = transcript.find('\n', start);
        const auto length = (end == std::string::npos ? transcript.size() : end) - start;
        if (length > 0)
            return transcript.substr(start, length);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// Steps 1 and 3 to 6: today, the week, its totals and the trend, over recordings that include
// at least every one of this and the previous week.
void addTodayAndWeek(HomeViewModel::Stats& stats, const std::vector<Recording>& recordings, Support::Date now,
    const Support::Calendar& calendar)
{
    const auto today = calendar.startOfDay(now);
    for (const auto& recording : recordings) {
        if (calendar.startOfDay(recording.createdAt) == today) {
            stats.wordsToday += AppCore::TurnRules::wordCount(recording.transcript);
            ++stats.dictationsToday;
        }
    }
    stats.minutesSaved = HomeViewModel::minutesSaved(stats.wordsToday);

    const auto week = weekContaining(now, calendar);
    if (!week)
        return;
    double durationTotal = 0;
    std::map<std::string, std::int64_t> wordsByMode;
    for (const auto& recording : recordings) {
        if (!week->contains(recording.createdAt))
            continue;
        const auto offset = calendar.daysBetween(week->start, recording.createdAt);
        const auto words = AppCore::TurnRules::wordCount(recording.transcript);
        if (offset >= 0 && offset <= 6)
            stats.weekBars[static_cast<std::size_t>(offset)] += words;
        ++stats.weekDictations;
        durationTotal += recording.durationSeconds;
        wordsByMode[recording.modeUsed.value_or("Clean-up")] += words;
    }
    for (const auto words : stats.weekBars)
        stats.weekWords += words;
    stats.weekMinutesSaved = HomeViewModel::minutesSaved(stats.weekWords);
    stats.zibWroteDuration = DisplayFormatting::hoursMinutesLabel(durationTotal);
    std::vector<HomeViewModel::ModeSlice> slices;
    for (const auto& [name, words] : wordsByMode)
        slices.push_back({ name, words });
    // Stable over the names' order: equal words come by name.
    std::stable_sort(slices.begin(), slices.end(), [](const auto& a, const auto& b) { return a.words > b.words; });
    if (slices.size() > 2)
        slices.resize(2);
    stats.weekTopModes = std::move(slices);

    const auto previous = weekBefore(*week, calendar);
    if (!previous)
        return;
    std::int64_t previousWords = 0;
    for (const auto& recording : recordings) {
        if (previous->contains(recording.createdAt))
            previousWords += AppCore::TurnRules::wordCount(recording.transcript);
    }
    if (previousWords > 0) {
        stats.weekTrendPercent
            = roundedHalfAwayFromZero((static_cast<double>(stats.weekWords) - static_cast<double>(previousWords))
                / static_cast<double>(previousWords) * 100.0);
    }
}

// Step 2 over any way of telling whether a day (its start) has a recording; the days are asked
// about from today back, the same day possibly twice in a row.
std::int64_t countStreak(
    Support::Date now, const Support::Calendar& calendar, const std::function<bool(Support::Date)>& holds)
{
    auto cursor = calendar.startOfDay(now);
    if (!holds(cursor)) {
        const auto dayBefore = calendar.startOfDay(cursor, -1);
        if (dayBefore < cursor)
            cursor = dayBefore;
    }
    std::int64_t streak = 0;
    while (holds(cursor)) {
        ++streak;
        const auto dayBefore = calendar.startOfDay(cursor, -1);
        if (!(dayBefore < cursor))
            break;
        cursor = dayBefore;
    }
    return streak;
}

// Step 7 over recordings already newest first (equal times in the caller's order).
std::vector<HomeViewModel::RecentItem> recentItems(
    const std::vector<Recording>& newestFirst, Support::Date now, const Support::Calendar& calendar)
{
    std::vector<HomeViewModel::RecentItem> items;
    for (const auto& recording : newestFirst) {
        if (items.size() == 3)
            break;
        items.push_back({ recording.id, recentTitle(recording.transcript), recording.modeUsed.value_or(""),
            DisplayFormatting::relativeTimeLabel(recording.createdAt, now, calendar) });
    }
    return items;
}

} // namespace

HomeViewModel::HomeViewModel(std::shared_ptr<Store::RecordingStore> store, NowFunction now, Support::Calendar calendar,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue)
    : store_(std::move(store))
    , now_(std::move(now))
    , calendar_(calendar)
    , mainQueue_(mainQueue)
    , flow_(std::move(executor), std::move(mainQueue))
{
}

HomeViewModel::~HomeViewModel() = default;

std::shared_ptr<HomeViewModel> HomeViewModel::create(std::shared_ptr<Store::RecordingStore> store, NowFunction now,
    Support::Calendar calendar, std::shared_ptr<Support::Executor> executor,
    std::shared_ptr<Support::MainQueue> mainQueue)
{
    auto model = std::shared_ptr<HomeViewModel>(
        new HomeViewModel(std::move(store), std::move(now), calendar, std::move(executor), std::move(mainQueue)));
    model->observeStore();
    return model;
}

void HomeViewModel::observeStore()
{
    // Any thread: the first change since the last refresh began posts one; the rest of the turn
    // finds it posted.
    storeChanges_ = Store::reloadOnRecordingChanges(*store_, mainQueue_, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->refresh();
    });
}

void HomeViewModel::refresh()
{
    const auto now = now_();
    flow_.runLatest(
        shared_from_this(), &HomeViewModel::refreshes_,
        [store = store_, now, calendar = calendar_](
            std::stop_token) { return computeFromStore(*store, now, calendar); },
        [](HomeViewModel& self, Stats stats) { self.publish(std::move(stats)); });
}

void HomeViewModel::publish(Stats stats)
{
    stats_ = std::move(stats);
    ++publishedRefreshes_;
    Support::Log::info("Corvelle hub: home figures published words={} recordings={}", stats_.wordsToday,
        stats_.dictationsToday);
    Q_EMIT statsChanged();
}

QString HomeViewModel::greeting() const
{
    return QString::fromStdString(greeting(static_cast<int>(calendar_.fields(now_()).hour)));
}

HomeViewModel::Stats HomeViewModel::computeStats(
    const std::vector<Recording>& recordings, Support::Date now, const Support::Calendar& calendar)
{
    Stats stats;
    addTodayAndWeek(stats, recordings, now, calendar);
    std::set<Support::Date> activeDays;
    for (const auto& recording : recordings)
        activeDays.insert(calendar.startOfDay(recording.createdAt));
    stats.streakDays = countStreak(now, calendar, [&](Support::Date day) { return activeDays.contains(day); });
    auto newestFirst = recordings;
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
        [](const Recording& a, const Recording& b) { return a.createdAt > b.createdAt; });
    stats.recent = recentItems(newestFirst, now, calendar);
    return stats;
}

HomeViewModel::Stats HomeViewModel::computeFromStore(
    Store::RecordingStore& store, Support::Date now, const Support::Calendar& calendar)
{
    try {
        Stats stats;
        // Today lies in this week, so this and the previous week hold every recording that
        // today's figures, the week's and the trend read.
        std::vector<Recording> twoWeeks;
        if (const auto week = weekContaining(now, calendar)) {
            const auto previous = weekBefore(*week, calendar);
            twoWeeks
                = store.recordingsInPeriod(previous ? previous->start : week->start, week->end, countedKinds(), -1);
        } else {
            const auto today = calendar.startOfDay(now);
            twoWeeks = store.recordingsInPeriod(today, calendar.startOfDay(now, 1), countedKinds(), -1);
        }
        addTodayAndWeek(stats, twoWeeks, now, calendar);

        // The streak looks at today and back, so only times before tomorrow matter. They come
        // newest first, a page at a time; the days are asked about newest first too, so each
        // question takes the times from its day's start on, and no time needs its own day worked
        // out.
        std::vector<Support::Date> page;
        std::size_t next = 0;
        std::optional<Support::Date> before = calendar.startOfDay(now, 1);
        bool exhausted = false;
        const auto peek = [&]() -> std::optional<Support::Date> {
            if (next == page.size() && !exhausted) {
                page = store.recordingCreationTimes(countedKinds(), before, streakPageSize);
                next = 0;
                exhausted = page.size() < static_cast<std::size_t>(streakPageSize);
                // The next page starts below this one's last time: times equal to it lie on a
                // day this page already answers for.
                if (!page.empty())
                    before = page.back();
            }
            return next < page.size() ? std::optional(page[next]) : std::nullopt;
        };
        // The same day may be asked about again; its answer is kept.
        std::optional<std::pair<Support::Date, bool>> answered;
        stats.streakDays = countStreak(now, calendar, [&](Support::Date day) {
            if (answered && answered->first == day)
                return answered->second;
            bool holds = false;
            for (auto time = peek(); time && *time >= day; time = peek()) {
                holds = true;
                ++next;
            }
            answered = { day, holds };
            return holds;
        });

        stats.recent
            = recentItems(store.recordingsInPeriod(std::nullopt, std::nullopt, countedKinds(), 3), now, calendar);
        return stats;
    } catch (const std::exception&) {
        // An unreadable store shows as an empty one; the next change refreshes again.
        return computeStats({}, now, calendar);
    }
}

std::int64_t HomeViewModel::weekWordTotal(
    const std::vector<Recording>& recordings, Support::Date now, const Support::Calendar& calendar)
{
    const auto week = weekContaining(now, calendar);
    if (!week)
        return 0;
    std::int64_t total = 0;
    for (const auto& recording : recordings) {
        if (recording.kind == Recording::Kind::dictation && week->contains(recording.createdAt))
            total += AppCore::TurnRules::wordCount(recording.transcript);
    }
    return total;
}

std::vector<std::int64_t> HomeViewModel::weekWordBars(
    const std::vector<Recording>& recordings, Support::Date now, const Support::Calendar& calendar)
{
    std::vector<std::int64_t> bars(7, 0);
    const auto week = weekContaining(now, calendar);
    if (!week)
        return bars;
    for (const auto& recording : recordings) {
        if (recording.kind != Recording::Kind::dictation || !week->contains(recording.createdAt))
            continue;
        const auto offset = calendar.daysBetween(week->start, recording.createdAt);
        if (offset >= 0 && offset <= 6)
            bars[static_cast<std::size_t>(offset)] += AppCore::TurnRules::wordCount(recording.transcript);
    }
    return bars;
}

std::int64_t HomeViewModel::minutesSaved(std::int64_t words)
{
    return roundedHalfAwayFromZero(static_cast<double>(words) * 0.018333333333333333);
}

std::string HomeViewModel::greeting(int hour)
{
    if (hour >= 0 && hour <= 11)
        return "Good morning.";
    if (hour >= 12 && hour <= 17)
        return "Good afternoon.";
    return "Good evening.";
}

Support::Calendar HomeViewModel::isoCalendar(const std::string& zoneName)
{
    return Support::Calendar::named(zoneName);
}

Support::Calendar HomeViewModel::isoCalendar()
{
    return Support::Calendar::current();
}

QVariantList HomeViewModel::weekBarList() const
{
    QVariantList bars;
    for (const auto words : stats_.weekBars)
        bars.append(QVariant::fromValue<qint64>(words));
    return bars;
}

QVariant HomeViewModel::weekTrendPercentValue() const
{
    return stats_.weekTrendPercent ? QVariant::fromValue<qint64>(*stats_.weekTrendPercent) : QVariant();
}

QVariantList HomeViewModel::weekTopModeList() const
{
    QVariantList modes;
    for (const auto& slice : stats_.weekTopModes)
        modes.append(QVariantMap {
            { "name", QString::fromStdString(slice.name) }, { "words", QVariant::fromValue<qint64>(slice.words) } });
    return modes;
}

QVariantList HomeViewModel::recentList() const
{
    QVariantList items;
    for (const auto& item : stats_.recent)
        items.append(QVariantMap { { "id", QString::fromStdString(item.id) },
            { "title", QString::fromStdString(item.title) }, { "modeName", QString::fromStdString(item.modeName) },
            { "timeLabel", QString::fromStdString(item.timeLabel) } });
    return items;
}

} // namespace CorvelleUI
