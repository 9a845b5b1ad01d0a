#include "CorvelleApp/Channels/ChannelCallsPort.h"

#include "CorvelleApp/Channels/ChannelCallsArea.h"

namespace CorvelleApp {

bool ChannelCallsPort::hasChannels() const
{
    const auto channelCalls = area();
    return channelCalls && channelCalls->hasChannels();
}

void ChannelCallsPort::openRecordForChannel() const
{
    if (const auto channelCalls = area()) {
        channelCalls->openRecordForChannel();
    }
}

} // namespace CorvelleApp
