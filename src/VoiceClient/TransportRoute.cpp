#include "VoiceClient/TransportRoute.h"

namespace VoiceClient {

std::string toString(TransportRoute route)
{
    switch (route) {
    case TransportRoute::chatCompletions:
        return "chatCompletions";
    case TransportRoute::audioTranscriptions:
        return "audioTranscriptions";
    }
    return {};
}

std::optional<TransportRoute> transportRouteFromString(std::string_view text)
{
    for (auto route : { TransportRoute::chatCompletions, TransportRoute::audioTranscriptions }) {
        if (text == toString(route))
            return route;
    }
    return std::nullopt;
}

} // namespace VoiceClient
