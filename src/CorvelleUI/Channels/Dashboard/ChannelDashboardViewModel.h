#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/DashboardSnapshot.h"
#include "CorvelleUI/Channels/ChannelDateFormatter.h"
#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The dashboard tab: the channel's figures from one snapshot. Made by its channel page, which
// wires the providers and the runtime right after; it starts idle and loads when its view starts
// it. The service is called on the executor; the state lives on the UI thread.
//
// Loads may overlap: only the newest one's answer is kept, whatever order the answers come in.
// The backend's "dashboard is off for members" refusal is a phase of its own.
class ChannelDashboardViewModel final : public QObject, public std::enable_shared_from_this<ChannelDashboardViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    // What the tab shows: "loading", "policyOff", "failed" or "loaded" (a loaded phase without a
    // snapshot shows the failure).
    Q_PROPERTY(QString face READ faceText NOTIFY phaseChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY snapshotChanged)
    Q_PROPERTY(qint64 meetingsTotal READ meetingsTotal NOTIFY snapshotChanged)
    // The four stat cards, left to right: { key, value, label, help, identifier, accessibleLabel };
    // the meetings card's value is the count the view counts up to.
    Q_PROPERTY(QVariantList statCards READ statCards NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList weekCounts READ weekCountList NOTIFY snapshotChanged)
    // { type, countText, accessibleLabel } in the backend's order.
    Q_PROPERTY(QVariantList typeChips READ typeChips NOTIFY snapshotChanged)
    Q_PROPERTY(QString callTasksText READ callTasksText NOTIFY snapshotChanged)
    Q_PROPERTY(double callTasksFraction READ callTasksFraction NOTIFY snapshotChanged)
    // The open, done and overdue chips of the totals: { text, tint, identifier }, the tint one of
    // "royal", "secondary", "tertiary" or "alarm".
    Q_PROPERTY(QVariantList totalChips READ totalChips NOTIFY snapshotChanged)
    Q_PROPERTY(bool showsPerPerson READ showsPerPerson NOTIFY snapshotChanged)
    // { userID, name, initials, identifier, accessibleLabel, chips }.
    Q_PROPERTY(QVariantList personRows READ personRowList NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList ownChips READ ownChips NOTIFY snapshotChanged)
    // The tab's fixed texts by their constant's name.
    Q_PROPERTY(QVariantMap copy READ copy CONSTANT)

public:
    enum class Phase { idle, loading, loaded, policyOff, failed };

    struct PersonRow {
        std::string userID;
        std::string name;
        std::string initials;
        std::int64_t open = 0;
        std::int64_t done = 0;
        std::int64_t overdue = 0;

        bool operator==(const PersonRow&) const = default;
    };

    static constexpr const char* policyOffText = "The Dashboard is off for members here.";
    static constexpr const char* failedText = "Couldn't load the dashboard.";
    static constexpr const char* retryTitle = "Retry";
    static constexpr const char* emptyText = "Numbers appear as the channel starts meeting.";
    static constexpr const char* allTimeTitle = "All time";
    static constexpr const char* meetingsTitle = "Meetings";
    static constexpr const char* sidesSharedTitle = "Sides shared";
    static constexpr const char* hoursTranscribedTitle = "Hours transcribed";
    static constexpr const char* timeSavedTitle = "Time saved";
    static constexpr const char* timeSavedNote = "Estimated at 30% of transcribed time.";
    static constexpr const char* weeklyMeetingsTitle = "Meetings";
    static constexpr const char* effectivenessTitle = "Effectiveness";
    static constexpr const char* perPersonTitle = "Per person";
    static constexpr const char* noTasksText = "No one has tasks yet.";
    static constexpr const char* yourNumbersTitle = "Your numbers";
    static constexpr const char* scopeLimitedText
        = "Showing your numbers \u2014 the channel policy limits member view.";
    static constexpr const char* noMeetingsText = "No meetings in the last 8 weeks.";
    // What the hours cards show for a figure no clock could give (not finite, or out of range).
    static constexpr const char* unknownHoursText = "\u2014";

    // `weekKeyFormat` writes the days the snapshot's weekly series names ("yyyy-MM-dd"). With
    // `startsPolicyOff` the model starts in policyOff and ignores the seed; otherwise a seed
    // starts it loaded with that snapshot.
    ChannelDashboardViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        Support::Date referenceNow, Support::Calendar calendar, ChannelDateFormatter weekKeyFormat,
        std::optional<ChannelsKit::DashboardSnapshot> seed = std::nullopt, bool startsPolicyOff = false);

    // Set by the page: a member's display (none for a non-member) and the user's own id.
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;
    // Set by the page: the rows its task board shows, the board's groups of them by assignee (in
    // the board's order) and today's due-date key. With them the task figures (totals, per person,
    // the user's own) are counted from what the board shows, not taken from the snapshot.
    std::function<std::vector<ChannelsKit::ChannelTask>()> tasksProvider;
    std::function<std::vector<TaskPersonGroup>()> personGroupsProvider;
    std::function<std::string()> todayProvider;
    // The executor and the UI thread's queue; set by the page.
    ChannelRuntime runtime;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const ChannelDateFormatter& weekKeyFormat() const { return weekKeyFormat_; }
    Phase phase() const { return phase_; }
    const std::optional<ChannelsKit::DashboardSnapshot>& snapshot() const { return snapshot_; }
    std::int64_t refreshEpoch() const { return refreshEpoch_; }

    // Fetches a new snapshot; a shown snapshot stays on screen until the answer comes.
    Q_INVOKABLE void load();
    // The page's tasks or members changed: the figures counted from them follow.
    void tasksChanged();

    // A snapshot whose meetings, sides, transcribed hours, open and done tasks are all zero.
    bool isEmpty() const;
    // Meetings in each of the eight weeks ending with the one of `referenceNow`, oldest first.
    std::vector<std::int64_t> weekCounts() const;
    std::vector<ChannelsKit::DashboardSnapshot::TypeCount> typeCounts() const;
    // The snapshot covers every member (its scope is exactly "all"); also true before one came.
    bool showsPerPerson() const { return !snapshot_ || snapshot_->scope == "all"; }
    std::vector<PersonRow> personRows() const;
    // The signed-in user's own counts, else the first person's, else zeros.
    ChannelsKit::DashboardSnapshot::PersonMetric ownMetric() const;
    // The open, done and overdue tasks in the snapshot's scope (every task, or the user's own).
    ChannelsKit::DashboardSnapshot::PersonMetric taskTotals() const;
    std::string face() const;

    // The Mondays 00:00 of `count` weeks ending with the one holding `reference`, oldest first,
    // Monday whatever the zone's custom.
    static std::vector<Support::Date> weekStarts(Support::Date reference, const Support::Calendar& calendar, int count);
    // Hours to one decimal, halves away from zero: "12h", "12.5h", "0h"; "—" for a value that is
    // not finite or too large to count.
    static std::string dashboardHoursLabel(double hours);
    // "3 of 5 call tasks done".
    static std::string callTasksLabel(std::int64_t total, std::int64_t done);
    // done ÷ total within 0 … 1; 0 when nothing was born from calls.
    static double callTasksProgress(std::int64_t total, std::int64_t done);
    // "Meetings per week: 0, 2, 1." or the no-meetings sentence.
    static std::string weekSeriesLabel(const std::vector<std::int64_t>& counts);
    // "ops: 3 open, 1 done, 0 overdue".
    static std::string personAccessibleLabel(const PersonRow& row);
    // "Design: 1 meetings".
    static std::string typeAccessibleLabel(const ChannelsKit::DashboardSnapshot::TypeCount& type);
    // The chip tint of an overdue count: "alarm" from 1, else "tertiary".
    static std::string overdueTint(std::int64_t overdue);

Q_SIGNALS:
    void phaseChanged();
    void snapshotChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }
    QString faceText() const { return QString::fromStdString(face()); }
    qint64 meetingsTotal() const { return snapshot_ ? snapshot_->meetingsTotal : 0; }
    QVariantList statCards() const;
    QVariantList weekCountList() const;
    QVariantList typeChips() const;
    QString callTasksText() const;
    double callTasksFraction() const;
    QVariantList totalChips() const;
    QVariantList personRowList() const;
    QVariantList ownChips() const;
    static QVariantMap copy();

    void setPhase(Phase phase);
    void setSnapshot(std::optional<ChannelsKit::DashboardSnapshot> snapshot);

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    ChannelDateFormatter weekKeyFormat_;
    Phase phase_ = Phase::idle;
    std::optional<ChannelsKit::DashboardSnapshot> snapshot_;
    std::int64_t refreshEpoch_ = 0;
};

std::string toString(ChannelDashboardViewModel::Phase phase);

} // namespace CorvelleUI
