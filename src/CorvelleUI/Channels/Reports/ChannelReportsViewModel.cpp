#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"

#include <array>

namespace CorvelleUI {

namespace {

constexpr std::array<std::string_view, 4> channelReportsPeriodTexts = { "thisWeek", "lastWeek", "thisMonth", "lastMonth" };

} // namespace

std::string toString(ReportPeriodOption option)
{
    return std::string(channelReportsPeriodTexts[static_cast<std::size_t>(option)]);
}

std::optional<ReportPeriodOption> reportPeriodOptionFromString(std::string_view text)
{
    for (std::size_t i = 0; i < channelReportsPeriodTexts.size(); ++i) {
        if (channelReportsPeriodTexts[i] == text) {
            return static_cast<ReportPeriodOption>(i);
        }
    }
    return std::nullopt;
}

ChannelReportsViewModel::ChannelReportsViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, Support::Date referenceNow, Support::Calendar calendar)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , referenceNow_(referenceNow)
    , calendar_(calendar)
{
}

} // namespace CorvelleUI
