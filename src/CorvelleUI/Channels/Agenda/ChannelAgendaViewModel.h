#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The agenda tab: the channel's meetings in a week, their types and the calendar sync. Made by
// its channel page, which wires the providers right after; with no seeded meetings or meeting
// types it starts idle and loads when its view starts it. UI thread.
class ChannelAgendaViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    struct Seeds {
        std::vector<ChannelMemberDisplay> members;
        bool isAdmin = false;
        std::vector<ChannelsKit::ChannelMeeting> meetings;
        std::vector<ChannelsKit::MeetingType> meetingTypes;
        bool googleConnected = false;
        std::set<std::string> pendingSyncIDs;
        std::vector<AgendaContact> contacts;
        std::optional<std::string> contactsPageToken;
    };

    ChannelAgendaViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Support::Date referenceNow, Support::Calendar calendar,
        Seeds seeds);

    // Set by the page; the last three only when the application has them.
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    std::function<bool()> isAdminProvider;
    std::function<void()> onInvite;
    std::function<bool()> googleConnectedProvider;
    std::optional<AgendaCalendarScheduling> scheduler;
    std::optional<AgendaContactsProviding> contactsProvider;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const std::vector<ChannelMemberDisplay>& members() const { return members_; }
    bool isAdmin() const { return isAdmin_; }
    const std::vector<ChannelsKit::ChannelMeeting>& meetings() const { return meetings_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    bool googleConnected() const { return googleConnected_; }
    const std::set<std::string>& pendingSyncIDs() const { return pendingSyncIDs_; }
    const std::vector<AgendaContact>& contacts() const { return contacts_; }
    const std::optional<std::string>& contactsPageToken() const { return contactsPageToken_; }
    ChannelsLoadPhase phase() const { return phase_; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    std::vector<ChannelMemberDisplay> members_;
    bool isAdmin_ = false;
    std::vector<ChannelsKit::ChannelMeeting> meetings_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    bool googleConnected_ = false;
    std::set<std::string> pendingSyncIDs_;
    std::vector<AgendaContact> contacts_;
    std::optional<std::string> contactsPageToken_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
};

} // namespace CorvelleUI
