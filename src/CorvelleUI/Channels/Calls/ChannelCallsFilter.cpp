#include "CorvelleUI/Channels/Calls/ChannelCallsFilter.h"

#include <algorithm>
#include <set>

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

ChannelCallsFilter::ChannelCallsFilter(ChannelCallsViewModel& calls)
    : calls_(calls)
    , chips_(new HubListModel({ "typeID", "name", "color" }, this))
    , last_ { false, true, std::nullopt }
{
    connect(&calls_, &ChannelCallsViewModel::listChanged, this, &ChannelCallsFilter::follow);
}

void ChannelCallsFilter::setTypeID(const std::optional<std::string>& typeID)
{
    if (typeID_ == typeID) {
        return;
    }
    typeID_ = typeID;
    last_ = now();
    Q_EMIT changed();
}

std::vector<ChannelsKit::CallSession> ChannelCallsFilter::filteredSessions() const
{
    if (!typeID_) {
        return calls_.sessions();
    }
    std::vector<ChannelsKit::CallSession> shown;
    for (const auto& session : calls_.sessions()) {
        if (session.meetingTypeID == typeID_) {
            shown.push_back(session);
        }
    }
    return shown;
}

std::vector<ChannelsKit::MeetingType> ChannelCallsFilter::usedMeetingTypes() const
{
    std::set<std::string> used;
    for (const auto& session : calls_.sessions()) {
        if (session.meetingTypeID) {
            used.insert(*session.meetingTypeID);
        }
    }
    std::vector<ChannelsKit::MeetingType> types;
    for (const auto& type : calls_.meetingTypes()) {
        if (used.contains(type.id)) {
            types.push_back(type);
        }
    }
    return types;
}

void ChannelCallsFilter::prune()
{
    if (!typeID_) {
        return;
    }
    const auto used = usedMeetingTypes();
    if (std::none_of(used.begin(), used.end(), [&](const auto& type) { return type.id == *typeID_; })) {
        typeID_.reset();
    }
}

void ChannelCallsFilter::refreshChips()
{
    QList<HubListRow> chips;
    for (const auto& type : usedMeetingTypes()) {
        const auto id = QString::fromStdString(type.id);
        chips.append({ id, { id, QString::fromStdString(type.name), QString::fromStdString(type.color) } });
    }
    chips_->setRows(std::move(chips));
}

void ChannelCallsFilter::follow()
{
    const auto shownNow = now();
    if (shownNow == last_) {
        return;
    }
    last_ = shownNow;
    Q_EMIT changed();
}

void ChannelCallsFilter::choose(const QString& typeID)
{
    setTypeID(typeID.isEmpty() ? std::nullopt : std::optional(typeID.toStdString()));
}

QObject* ChannelCallsFilter::chipsModel() const
{
    return chips_;
}

} // namespace CorvelleUI
