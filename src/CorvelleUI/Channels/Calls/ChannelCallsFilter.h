#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"

namespace CorvelleUI {

class ChannelCallsViewModel;
class HubListModel;

// The calls list's meeting type chips and the one the user chose: which sessions the list shows.
// A chosen type goes when no listed session uses it any more.
class ChannelCallsFilter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "" for All, else a meeting type's id.
    Q_PROPERTY(QString typeID READ typeIDText NOTIFY changed)
    Q_PROPERTY(bool filteredEmpty READ filteredEmpty NOTIFY changed)
    Q_PROPERTY(QObject* chips READ chipsModel CONSTANT)

public:
    explicit ChannelCallsFilter(ChannelCallsViewModel& calls);

    const std::optional<std::string>& typeID() const { return typeID_; }
    void setTypeID(const std::optional<std::string>& typeID);
    std::vector<ChannelsKit::CallSession> filteredSessions() const;
    // The types of the listed sessions, in the channel's order.
    std::vector<ChannelsKit::MeetingType> usedMeetingTypes() const;
    bool shown() const { return !usedMeetingTypes().empty(); }
    bool filteredEmpty() const { return filteredSessions().empty(); }
    // Drops the chosen type when no listed session uses it.
    void prune();
    void refreshChips();

    Q_INVOKABLE void choose(const QString& typeID);

Q_SIGNALS:
    void changed();

private:
    struct Shown {
        bool shown;
        bool filteredEmpty;
        std::optional<std::string> typeID;
        bool operator==(const Shown&) const = default;
    };
    Shown now() const { return { shown(), filteredEmpty(), typeID_ }; }
    // The list changed: `changed` when what the view shows moved.
    void follow();
    QString typeIDText() const { return QString::fromStdString(typeID_.value_or("")); }
    QObject* chipsModel() const;

    ChannelCallsViewModel& calls_;
    std::optional<std::string> typeID_;
    HubListModel* chips_ = nullptr;
    Shown last_;
};

} // namespace CorvelleUI
