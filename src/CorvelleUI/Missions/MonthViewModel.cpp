#include "CorvelleUI/Missions/MonthViewModel.h"

#include <QVariantMap>

#include "CorvelleUI/Kit/DisplayFormatting.h"

namespace CorvelleUI {

namespace {

    // Monday 00:00 of the week holding `date` and the next Monday 00:00, both instants counted as
    // the home figures count them; none at the ends of the calendar.
    std::optional<std::pair<Support::Date, Support::Date>> monthModelWeek(
        Support::Date date, const Support::Calendar& calendar)
    {
        const int daysSinceMonday = static_cast<int>((calendar.fields(date).weekday + 5) % 7);
        const auto start = calendar.startOfDay(date, -daysSinceMonday);
        const auto end = calendar.startOfDay(start, 7);
        if (calendar.daysBetween(start, end) != 7 || calendar.daysBetween(start, date) != daysSinceMonday)
            return std::nullopt;
        return std::pair { start, end };
    }

} // namespace

std::shared_ptr<MonthViewModel> MonthViewModel::create(Services services, FirstRead firstRead)
{
    std::shared_ptr<MonthViewModel> model(new MonthViewModel(std::move(services)));
    model->observeStore();
    if (firstRead == FirstRead::atCreation)
        model->reload();
    return model;
}

MonthViewModel::MonthViewModel(Services services)
    : services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
{
}

MonthViewModel::~MonthViewModel() = default;

void MonthViewModel::observeStore()
{
    if (!services_.recordings)
        return;
    storeChanges_ = Store::reloadOnRecordingChanges(*services_.recordings, services_.mainQueue, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->refreshIfRead();
    });
}

void MonthViewModel::refreshIfRead()
{
    if (asked_)
        reload();
}

void MonthViewModel::reload()
{
    asked_ = true;
    auto name = services_.ghostName ? services_.ghostName() : std::string("Zib");
    if (name != name_) {
        name_ = std::move(name);
        Q_EMIT nameChanged();
    }
    const auto now = services_.now ? services_.now() : Support::Date::now();
    flow_.runLatest(
        shared_from_this(), &MonthViewModel::reloads_,
        [recordings = services_.recordings, identity = services_.identity, now, calendar = services_.calendar](
            std::stop_token) { return read(recordings.get(), identity.get(), now, calendar); },
        [](MonthViewModel& self, Reading reading) { self.publish(std::move(reading)); });
}

MonthViewModel::Reading MonthViewModel::read(Store::RecordingStore* recordings, Store::IdentityStore* identity,
    Support::Date now, const Support::Calendar& calendar)
{
    using Kind = AppCore::Recording::Kind;
    std::vector<Store::RecordingTally> dictations;
    std::vector<Store::RecordingTally> calls;
    Reading reading;
    if (recordings) {
        try {
            dictations = recordings->recordingTallies(Kind::dictation, std::nullopt, std::nullopt,
                Store::TallyOrder::oldestFirst);
            calls = recordings->recordingTallies(Kind::call, std::nullopt, std::nullopt, Store::TallyOrder::oldestFirst);
        } catch (const std::exception&) {
            dictations.clear();
            calls.clear();
        }
    }
    std::optional<Support::Date> adoptedAt;
    if (identity) {
        try {
            adoptedAt = identity->loadIdentity().adoptedAt;
        } catch (const std::exception&) {
            adoptedAt.reset();
        }
    }
    reading.stats = MonthStatsRules::makeStats(dictations, calls, adoptedAt, now, calendar);
    if (recordings) {
        auto week = HomeViewModel::computeFromStore(*recordings, now, calendar);
        week.weekWords = weekWordTotal(dictations, now, calendar);
        week.weekBars = weekWordBars(dictations, now, calendar);
        reading.weekStats = std::move(week);
    }
    return reading;
}

std::int64_t MonthViewModel::weekWordTotal(
    const std::vector<Store::RecordingTally>& dictations, Support::Date now, const Support::Calendar& calendar)
{
    const auto week = monthModelWeek(now, calendar);
    if (!week)
        return 0;
    std::int64_t total = 0;
    for (const auto& tally : dictations) {
        if (tally.kind == AppCore::Recording::Kind::dictation && tally.createdAt >= week->first
            && tally.createdAt <= week->second)
            total += tally.wordCount;
    }
    return total;
}

std::vector<std::int64_t> MonthViewModel::weekWordBars(
    const std::vector<Store::RecordingTally>& dictations, Support::Date now, const Support::Calendar& calendar)
{
    std::vector<std::int64_t> bars(7, 0);
    const auto week = monthModelWeek(now, calendar);
    if (!week)
        return bars;
    for (const auto& tally : dictations) {
        if (tally.kind != AppCore::Recording::Kind::dictation || tally.createdAt < week->first
            || tally.createdAt > week->second)
            continue;
        const auto offset = calendar.daysBetween(week->first, tally.createdAt);
        if (offset >= 0 && offset <= 6)
            bars[static_cast<std::size_t>(offset)] += tally.wordCount;
    }
    return bars;
}

void MonthViewModel::publish(Reading reading)
{
    ++publishedReloads_;
    if (reading.stats != stats_) {
        stats_ = std::move(reading.stats);
        Q_EMIT statsChanged();
    }
    if (reading.weekStats && *reading.weekStats != weekStats_) {
        weekStats_ = std::move(*reading.weekStats);
        Q_EMIT weekStatsChanged();
    }
}

QVariantList MonthViewModel::dayWordList() const
{
    QVariantList days;
    for (const auto words : stats_.dayWords)
        days.append(QVariant::fromValue<qint64>(words));
    return days;
}

QString MonthViewModel::monthWordsText() const
{
    return QString::fromStdString(DisplayFormatting::groupedNumberString(stats_.monthWords));
}

QVariantList MonthViewModel::recordList() const
{
    QVariantList records;
    for (const auto& record : stats_.records) {
        records.append(QVariantMap { { QStringLiteral("id"), QString::fromStdString(record.id) },
            { QStringLiteral("title"), QString::fromStdString(record.title) },
            { QStringLiteral("value"), QString::fromStdString(record.value) } });
    }
    return records;
}

int MonthViewModel::chattiestDayIndex() const
{
    const auto day = MonthStatsRules::chattiestDayIndex(stats_.dayWords);
    return day ? static_cast<int>(*day) : -1;
}

QString MonthViewModel::dayByDaySummary() const
{
    return QString::fromStdString(MonthStatsRules::dayByDaySummary(stats_));
}

QString MonthViewModel::chartAccessibleName() const
{
    return monthWordsText() + QStringLiteral(" words in ") + monthLabel() + QStringLiteral(" — words per day chart");
}

int MonthViewModel::leadingEmptyDays() const
{
    return MonthStatsRules::leadingEmptyDays(stats_, services_.calendar);
}

QVariantList MonthViewModel::axisDays() const
{
    const auto last = static_cast<qint64>(stats_.dayWords.size());
    if (last == 0)
        return {};
    return { 1, 8, 15, 22, QVariant::fromValue<qint64>(last) };
}

QVariantList MonthViewModel::weekBarList() const
{
    QVariantList bars;
    for (const auto words : weekStats_.weekBars)
        bars.append(QVariant::fromValue<qint64>(words));
    return bars;
}

} // namespace CorvelleUI
