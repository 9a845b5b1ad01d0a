#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"

namespace CorvelleUI {

ChannelOverviewViewModel::ChannelOverviewViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    std::map<std::string, std::string> seededEmails)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , seededEmails_(std::move(seededEmails))
{
}

} // namespace CorvelleUI
