#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"

namespace CorvelleUI {

ChannelCallsViewModel::ChannelCallsViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, CallEnrich enrich,
    std::vector<ChannelsKit::CallSession> seededSessions, std::vector<ChannelsKit::MeetingType> seededMeetingTypes,
    std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> seededContributors)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , enrich_(std::move(enrich))
    , sessions_(std::move(seededSessions))
    , meetingTypes_(std::move(seededMeetingTypes))
    , contributors_(std::move(seededContributors))
{
    if (!sessions_.empty() || !meetingTypes_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
    }
}

void ChannelCallsViewModel::noteNewSide(const ChannelsKit::ChannelRecording&) { }

} // namespace CorvelleUI
