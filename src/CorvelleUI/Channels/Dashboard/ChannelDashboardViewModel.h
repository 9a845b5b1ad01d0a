#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/DashboardSnapshot.h"
#include "CorvelleUI/Channels/ChannelDateFormatter.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The dashboard tab: the channel's figures from one snapshot. Made by its channel page, which
// wires the providers right after; it starts idle and loads when its view starts it. UI thread.
class ChannelDashboardViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    // `weekKeyFormat` writes the days the snapshot's weekly series names ("yyyy-MM-dd").
    ChannelDashboardViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        Support::Date referenceNow, Support::Calendar calendar, ChannelDateFormatter weekKeyFormat);

    // Set by the page: a member's display (none for a non-member) and the user's own id.
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const ChannelDateFormatter& weekKeyFormat() const { return weekKeyFormat_; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::optional<ChannelsKit::DashboardSnapshot>& snapshot() const { return snapshot_; }
    std::int64_t refreshEpoch() const { return refreshEpoch_; }
    // The snapshot covers every member (its scope is exactly "all"); also true before one came.
    bool coversEveryone() const { return !snapshot_ || snapshot_->scope == "all"; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    ChannelDateFormatter weekKeyFormat_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::optional<ChannelsKit::DashboardSnapshot> snapshot_;
    std::int64_t refreshEpoch_ = 0;
};

} // namespace CorvelleUI
