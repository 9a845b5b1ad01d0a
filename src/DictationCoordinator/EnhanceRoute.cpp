#include "DictationCoordinator/EnhanceRoute.h"

#include <array>

namespace DictationCoordinator {

namespace {

constexpr std::array allRoutes {
    EnhanceRoute::skip,
    EnhanceRoute::local,
    EnhanceRoute::socket,
    EnhanceRoute::edge,
    EnhanceRoute::blocking,
};

} // namespace

std::string_view toString(EnhanceRoute route)
{
    switch (route) {
    case EnhanceRoute::skip:
        return "skip";
    case EnhanceRoute::local:
        return "local";
    case EnhanceRoute::socket:
        return "socket";
    case EnhanceRoute::edge:
        return "edge";
    case EnhanceRoute::blocking:
        return "blocking";
    }
    return "skip";
}

std::optional<EnhanceRoute> enhanceRouteFromString(std::string_view word)
{
    for (const auto route : allRoutes) {
        if (toString(route) == word) {
            return route;
        }
    }
    return std::nullopt;
}

} // namespace DictationCoordinator
