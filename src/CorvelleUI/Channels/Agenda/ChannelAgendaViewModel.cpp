#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"

namespace CorvelleUI {

ChannelAgendaViewModel::ChannelAgendaViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    Support::Date referenceNow, Support::Calendar calendar, Seeds seeds)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , referenceNow_(referenceNow)
    , calendar_(calendar)
    , members_(std::move(seeds.members))
    , isAdmin_(seeds.isAdmin)
    , meetings_(std::move(seeds.meetings))
    , meetingTypes_(std::move(seeds.meetingTypes))
    , googleConnected_(seeds.googleConnected)
    , pendingSyncIDs_(std::move(seeds.pendingSyncIDs))
    , contacts_(std::move(seeds.contacts))
    , contactsPageToken_(std::move(seeds.contactsPageToken))
{
    // Seeded meetings or types are a loaded agenda; without them it loads when shown.
    if (!meetings_.empty() || !meetingTypes_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
    }
}

} // namespace CorvelleUI
