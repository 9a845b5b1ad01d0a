#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"

namespace CorvelleUI {

ChannelDashboardViewModel::ChannelDashboardViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, Support::Date referenceNow, Support::Calendar calendar,
    ChannelDateFormatter weekKeyFormat)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , referenceNow_(referenceNow)
    , calendar_(calendar)
    , weekKeyFormat_(std::move(weekKeyFormat))
{
}

} // namespace CorvelleUI
