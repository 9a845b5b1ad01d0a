#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

// The channel's settings: its name and policies, members and invites, meeting types, report
// kits and lenses. Made by its channel page with the members the page holds then; with no
// seeded invites or meeting types it starts idle and loads when its view starts it. UI thread.
class ChannelSettingsViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    struct Seeds {
        std::vector<ChannelsKit::ChannelMember> members;
        std::vector<ChannelsKit::ChannelInvite> invites;
        std::vector<ChannelsKit::MeetingType> meetingTypes;
        std::vector<ChannelsKit::ReportKit> reportKits;
        std::vector<ChannelsKit::ChannelLens> lenses;
        std::map<std::string, std::string> emailByUserID;
    };

    ChannelSettingsViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Seeds seeds);

    // Set by the page; each called on the UI thread after the change was stored.
    std::function<void(const ChannelsKit::Channel&)> onChannelChanged;
    std::function<void()> onChannelDeleted;
    std::function<void(const std::vector<ChannelsKit::ChannelMember>&)> onMembersChanged;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    const std::vector<ChannelsKit::ChannelMember>& members() const { return members_; }
    const std::vector<ChannelsKit::ChannelInvite>& invites() const { return invites_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    const std::vector<ChannelsKit::ReportKit>& reportKits() const { return reportKits_; }
    const std::vector<ChannelsKit::ChannelLens>& lenses() const { return lenses_; }
    const std::map<std::string, std::string>& emailByUserID() const { return emailByUserID_; }
    ChannelsLoadPhase phase() const { return phase_; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    std::vector<ChannelsKit::ChannelMember> members_;
    std::vector<ChannelsKit::ChannelInvite> invites_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    std::vector<ChannelsKit::ReportKit> reportKits_;
    std::vector<ChannelsKit::ChannelLens> lenses_;
    std::map<std::string, std::string> emailByUserID_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
};

} // namespace CorvelleUI
