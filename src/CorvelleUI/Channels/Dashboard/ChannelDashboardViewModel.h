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
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardCopy.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelContext;

// The dashboard tab: the channel's figures from one snapshot. Made by its channel page over the
// page's channel context (which must outlive it), which wires the providers right after; it
// starts idle and loads when its view starts it. The service is called on the executor; the state lives on the UI thread.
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

    using PersonRow = DashboardPersonRow;

    // The tab's texts and label functions are in ChannelDashboardCopy.

    // `weekKeyFormat` writes the days the snapshot's weekly series names ("yyyy-MM-dd"). With
    // `startsPolicyOff` the model starts in policyOff and ignores the seed; otherwise a seed
    // starts it loaded with that snapshot.
    ChannelDashboardViewModel(ChannelContext& context, Support::Date referenceNow, Support::Calendar calendar, ChannelDateFormatter weekKeyFormat,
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
    const ChannelsKit::Channel& channel() const;
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const;
    // The executor and the UI thread's queue.
    const ChannelRuntime& runtime() const;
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

    ChannelContext& context_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    ChannelDateFormatter weekKeyFormat_;
    Phase phase_ = Phase::idle;
    std::optional<ChannelsKit::DashboardSnapshot> snapshot_;
    std::int64_t refreshEpoch_ = 0;
};

std::string toString(ChannelDashboardViewModel::Phase phase);

} // namespace CorvelleUI
