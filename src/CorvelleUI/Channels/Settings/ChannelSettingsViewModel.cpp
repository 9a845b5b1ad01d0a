#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

namespace CorvelleUI {

ChannelSettingsViewModel::ChannelSettingsViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    Seeds seeds)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , members_(std::move(seeds.members))
    , invites_(std::move(seeds.invites))
    , meetingTypes_(std::move(seeds.meetingTypes))
    , reportKits_(std::move(seeds.reportKits))
    , lenses_(std::move(seeds.lenses))
    , emailByUserID_(std::move(seeds.emailByUserID))
{
    if (identity_) {
        emailByUserID_[identity_->userID] = identity_->email;
    }
    if (!invites_.empty() || !meetingTypes_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
    }
}

} // namespace CorvelleUI
