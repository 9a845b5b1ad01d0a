#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardCopy.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::DashboardSnapshot;
using namespace ChannelDashboardCopy;

namespace {

QVariantMap chip(const std::string& text, const std::string& tint, const std::string& suffix)
{
    return { { QStringLiteral("text"), QString::fromStdString(text) },
        { QStringLiteral("tint"), QString::fromStdString(tint) },
        { QStringLiteral("identifier"), QString::fromStdString("channel-dashboard-chip-" + suffix) } };
}

// The open, done and overdue chips of one set of counts; `prefix` leads each suffix.
QVariantList countChips(std::int64_t open, std::int64_t done, std::int64_t overdue, const std::string& prefix)
{
    return { chip(std::to_string(open) + " open", "royal", prefix + "open"),
        chip(std::to_string(done) + " done", "secondary", prefix + "done"),
        chip(std::to_string(overdue) + " overdue", overdueTint(overdue), prefix + "overdue") };
}

} // namespace

std::string toString(ChannelDashboardViewModel::Phase phase)
{
    switch (phase) {
    case ChannelDashboardViewModel::Phase::idle:
        return "idle";
    case ChannelDashboardViewModel::Phase::loading:
        return "loading";
    case ChannelDashboardViewModel::Phase::loaded:
        return "loaded";
    case ChannelDashboardViewModel::Phase::policyOff:
        return "policyOff";
    case ChannelDashboardViewModel::Phase::failed:
        return "failed";
    }
    return "idle";
}

ChannelDashboardViewModel::ChannelDashboardViewModel(ChannelContext& context, Support::Date referenceNow,
    Support::Calendar calendar, ChannelDateFormatter weekKeyFormat, std::optional<DashboardSnapshot> seed,
    bool startsPolicyOff)
    : context_(context)
    , referenceNow_(referenceNow)
    , calendar_(calendar)
    , weekKeyFormat_(std::move(weekKeyFormat))
{
    if (startsPolicyOff) {
        phase_ = Phase::policyOff;
    } else if (seed) {
        snapshot_ = std::move(seed);
        phase_ = Phase::loaded;
    }
}

const ChannelsKit::Channel& ChannelDashboardViewModel::channel() const
{
    return context_.channel();
}

const std::shared_ptr<ChannelsKit::ChannelsService>& ChannelDashboardViewModel::service() const
{
    return context_.service();
}

const ChannelRuntime& ChannelDashboardViewModel::runtime() const
{
    return context_.runtime();
}

void ChannelDashboardViewModel::setPhase(Phase phase)
{
    if (phase == phase_) {
        return;
    }
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void ChannelDashboardViewModel::setSnapshot(std::optional<DashboardSnapshot> snapshot)
{
    snapshot_ = std::move(snapshot);
    Q_EMIT snapshotChanged();
    // Whether a loaded phase shows the sections or the failure follows the snapshot.
    Q_EMIT phaseChanged();
}

void ChannelDashboardViewModel::load()
{
    if (!context_.service() || !runtime().executor || !runtime().mainQueue) {
        return;
    }
    if (!snapshot_) {
        setPhase(Phase::loading);
    }
    const auto epoch = ++refreshEpoch_;
    const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
    flow.runWeakly(
        weak_from_this(),
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return Support::attempt([&] { return service->dashboard(channelID, stop); }); },
        [epoch](ChannelDashboardViewModel& self, Support::Outcome<DashboardSnapshot> fetched) {
            if (epoch != self.refreshEpoch_) {
                return;
            }
            if (fetched.ok()) {
                self.setSnapshot(std::move(fetched.value));
                self.setPhase(Phase::loaded);
                return;
            }
            bool policyOff = false;
            try {
                std::rethrow_exception(fetched.error);
            } catch (const ChannelsKit::ChannelsError& error) {
                policyOff = error.kind() == ChannelsKit::ChannelsError::Kind::dashboardOff;
            } catch (...) {
                // Any other failure is not the policy: it reaches the view as a failed load below.
            }
            if (policyOff) {
                self.setSnapshot(std::nullopt);
                self.setPhase(Phase::policyOff);
            } else {
                self.setPhase(Phase::failed);
            }
        });
}

std::string ChannelDashboardViewModel::face() const
{
    switch (phase_) {
    case Phase::idle:
    case Phase::loading:
        return "loading";
    case Phase::policyOff:
        return "policyOff";
    case Phase::failed:
        return "failed";
    case Phase::loaded:
        return snapshot_ ? "loaded" : "failed";
    }
    return "loading";
}

bool ChannelDashboardViewModel::isEmpty() const
{
    if (!snapshot_) {
        return false;
    }
    const auto tasks = taskTotals();
    return snapshot_->meetingsTotal == 0 && snapshot_->sidesShared == 0 && tasks.open == 0 && tasks.done == 0
        && snapshot_->hoursTranscribed == 0.0;
}

std::vector<std::int64_t> ChannelDashboardViewModel::weekCounts() const
{
    std::map<std::string, std::int64_t> byWeek;
    if (snapshot_) {
        for (const auto& point : snapshot_->meetingsWeekly) {
            byWeek[point.week] += point.count;
        }
    }
    std::vector<std::int64_t> counts;
    for (const auto start : weekStarts(referenceNow_, calendar_, 8)) {
        const auto found = byWeek.find(weekKeyFormat_.format(start));
        counts.push_back(found == byWeek.end() ? 0 : found->second);
    }
    return counts;
}

std::vector<DashboardSnapshot::TypeCount> ChannelDashboardViewModel::typeCounts() const
{
    return snapshot_ ? snapshot_->meetingsByType : std::vector<DashboardSnapshot::TypeCount> {};
}

namespace {

DashboardSnapshot::PersonMetric countTasks(
    std::string userID, const std::vector<ChannelsKit::ChannelTask>& tasks, const std::string& today)
{
    DashboardSnapshot::PersonMetric metric { .userID = std::move(userID) };
    for (const auto& task : tasks) {
        if (task.status == ChannelsKit::ChannelTaskStatus::done) {
            ++metric.done;
            continue;
        }
        ++metric.open;
        if (ChannelTaskRules::isOverdue(task, today)) {
            ++metric.overdue;
        }
    }
    return metric;
}

} // namespace

void ChannelDashboardViewModel::tasksChanged()
{
    if (tasksProvider || personGroupsProvider) {
        Q_EMIT snapshotChanged();
    }
}

DashboardSnapshot::PersonMetric ChannelDashboardViewModel::taskTotals() const
{
    if (!tasksProvider) {
        return snapshot_ ? DashboardSnapshot::PersonMetric { .open = snapshot_->tasksOpen,
            .done = snapshot_->tasksDone,
            .overdue = snapshot_->tasksOverdue }
                         : DashboardSnapshot::PersonMetric {};
    }
    auto tasks = tasksProvider();
    if (!showsPerPerson()) {
        const auto me = myUserIDProvider ? myUserIDProvider() : std::nullopt;
        std::erase_if(tasks, [&](const ChannelsKit::ChannelTask& task) { return !me || task.assigneeID != *me; });
    }
    return countTasks({}, tasks, todayProvider ? todayProvider() : std::string());
}

std::vector<ChannelDashboardViewModel::PersonRow> ChannelDashboardViewModel::personRows() const
{
    std::vector<PersonRow> rows;
    if (!snapshot_) {
        return rows;
    }
    if (personGroupsProvider) {
        // The people and the order of the board's "by person" layout, counted from its cards.
        const auto today = todayProvider ? todayProvider() : std::string();
        for (const auto& group : personGroupsProvider()) {
            const auto counts = countTasks(group.member.userID, group.tasks, today);
            rows.push_back({ .userID = group.member.userID,
                .name = ChannelMentions::memberName(group.member.email, group.member.userID),
                .initials = ChannelMentions::memberInitials(group.member.email, group.member.userID),
                .open = counts.open,
                .done = counts.done,
                .overdue = counts.overdue });
        }
        return rows;
    }
    for (const auto& entry : snapshot_->perPerson) {
        PersonRow row { .userID = entry.userID, .open = entry.open, .done = entry.done, .overdue = entry.overdue };
        const auto member = displayProvider ? displayProvider(entry.userID) : std::nullopt;
        if (member) {
            row.name = ChannelMentions::memberName(member->email, member->userID);
            row.initials = ChannelMentions::memberInitials(member->email, member->userID);
        } else {
            const auto shortID = Support::Text::graphemeSlice(entry.userID, 0, 8);
            row.name = shortID;
            row.initials = ChannelMentions::memberInitials(std::nullopt, shortID);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

DashboardSnapshot::PersonMetric ChannelDashboardViewModel::ownMetric() const
{
    const auto me = myUserIDProvider ? myUserIDProvider() : std::nullopt;
    if (personGroupsProvider) {
        const auto today = todayProvider ? todayProvider() : std::string();
        for (const auto& group : personGroupsProvider()) {
            if (me && group.member.userID == *me) {
                return countTasks(*me, group.tasks, today);
            }
        }
        return { .userID = me.value_or(std::string()) };
    }
    if (me && snapshot_) {
        const auto& people = snapshot_->perPerson;
        const auto found
            = std::find_if(people.begin(), people.end(), [&](const auto& entry) { return entry.userID == *me; });
        if (found != people.end()) {
            return *found;
        }
    }
    if (!snapshot_ || snapshot_->perPerson.empty()) {
        return { .userID = me.value_or(std::string()) };
    }
    return snapshot_->perPerson.front();
}

// --- What the view reads --------------------------------------------------------------------

QVariantList ChannelDashboardViewModel::statCards() const
{
    const DashboardSnapshot empty;
    const auto& figures = snapshot_ ? *snapshot_ : empty;
    const auto hours = dashboardHoursLabel(figures.hoursTranscribed);
    const auto saved = dashboardHoursLabel(figures.timeSavedHours);
    const auto card = [](const char* key, const std::string& value, const char* label, const char* help,
                          const char* identifier, const std::string& accessible) {
        return QVariantMap { { QStringLiteral("key"), QString::fromLatin1(key) },
            { QStringLiteral("value"), QString::fromStdString(value) },
            { QStringLiteral("label"), QString::fromUtf8(label) }, { QStringLiteral("help"), QString::fromUtf8(help) },
            { QStringLiteral("identifier"), QString::fromLatin1(identifier) },
            { QStringLiteral("accessibleLabel"), QString::fromStdString(accessible) } };
    };
    return {
        card("meetings", DisplayFormatting::groupedNumberString(figures.meetingsTotal), meetingsTitle, "",
            "channel-dashboard-stat-meetings",
            std::string(meetingsTitle) + ": " + std::to_string(figures.meetingsTotal)),
        card("sides", DisplayFormatting::groupedNumberString(figures.sidesShared), sidesSharedTitle, "",
            "channel-dashboard-stat-sides", std::string(sidesSharedTitle) + ": " + std::to_string(figures.sidesShared)),
        card("hours", hours, hoursTranscribedTitle, "", "channel-dashboard-stat-hours",
            std::string(hoursTranscribedTitle) + ": " + hours),
        card("timeSaved", saved, timeSavedTitle, timeSavedNote, "channel-dashboard-stat-time-saved",
            std::string(timeSavedTitle) + ": " + saved + ". " + timeSavedNote),
    };
}

QVariantList ChannelDashboardViewModel::weekCountList() const
{
    QVariantList counts;
    for (const auto count : weekCounts()) {
        counts.push_back(static_cast<qint64>(count));
    }
    return counts;
}

QVariantList ChannelDashboardViewModel::typeChips() const
{
    QVariantList chips;
    for (const auto& type : typeCounts()) {
        chips.push_back(QVariantMap { { QStringLiteral("type"), QString::fromStdString(type.type) },
            { QStringLiteral("countText"), QString::number(type.count) },
            { QStringLiteral("accessibleLabel"), QString::fromStdString(typeAccessibleLabel(type)) } });
    }
    return chips;
}

QString ChannelDashboardViewModel::callTasksText() const
{
    return QString::fromStdString(snapshot_
            ? callTasksLabel(snapshot_->tasksBornFromCalls, snapshot_->tasksDoneFromCalls)
            : callTasksLabel(0, 0));
}

double ChannelDashboardViewModel::callTasksFraction() const
{
    return snapshot_ ? callTasksProgress(snapshot_->tasksBornFromCalls, snapshot_->tasksDoneFromCalls) : 0;
}

QVariantList ChannelDashboardViewModel::totalChips() const
{
    const auto figures = taskTotals();
    return countChips(figures.open, figures.done, figures.overdue, "");
}

QVariantList ChannelDashboardViewModel::personRowList() const
{
    QVariantList rows;
    for (const auto& row : personRows()) {
        rows.push_back(QVariantMap { { QStringLiteral("userID"), QString::fromStdString(row.userID) },
            { QStringLiteral("name"), QString::fromStdString(row.name) },
            { QStringLiteral("initials"), QString::fromStdString(row.initials) },
            { QStringLiteral("identifier"), QString::fromStdString("channel-dashboard-person-" + row.userID) },
            { QStringLiteral("accessibleLabel"), QString::fromStdString(personAccessibleLabel(row)) },
            { QStringLiteral("chips"), countChips(row.open, row.done, row.overdue, "person-" + row.userID + "-") } });
    }
    return rows;
}

QVariantList ChannelDashboardViewModel::ownChips() const
{
    const auto own = ownMetric();
    return countChips(own.open, own.done, own.overdue, "own-");
}

QVariantMap ChannelDashboardViewModel::copy()
{
    const auto text = [](const char* value) { return QString::fromUtf8(value); };
    return { { QStringLiteral("policyOffText"), text(policyOffText) },
        { QStringLiteral("failedText"), text(failedText) }, { QStringLiteral("retryTitle"), text(retryTitle) },
        { QStringLiteral("emptyText"), text(emptyText) }, { QStringLiteral("allTimeTitle"), text(allTimeTitle) },
        { QStringLiteral("weeklyMeetingsTitle"), text(weeklyMeetingsTitle) },
        { QStringLiteral("effectivenessTitle"), text(effectivenessTitle) },
        { QStringLiteral("perPersonTitle"), text(perPersonTitle) },
        { QStringLiteral("noTasksText"), text(noTasksText) },
        { QStringLiteral("yourNumbersTitle"), text(yourNumbersTitle) },
        { QStringLiteral("scopeLimitedText"), text(scopeLimitedText) },
        { QStringLiteral("noMeetingsText"), text(noMeetingsText) } };
}

} // namespace CorvelleUI
