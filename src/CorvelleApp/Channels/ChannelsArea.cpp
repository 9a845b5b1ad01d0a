#include "CorvelleApp/Channels/ChannelsArea.h"

namespace CorvelleApp {

ChannelsArea::ChannelsArea(Dependencies dependencies)
    : client_(std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
        .baseURL = dependencies.config.restBaseURL,
        .apikey = dependencies.config.publishableKey,
        .identityProvider = std::move(dependencies.identityProvider),
        .forceRefresh = std::move(dependencies.forceRefresh),
        .transport = std::move(dependencies.http),
    }))
{
}

} // namespace CorvelleApp
