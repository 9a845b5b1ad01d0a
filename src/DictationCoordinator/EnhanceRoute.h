#pragma once

#include <optional>
#include <string_view>

namespace DictationCoordinator {

// How a take's text is settled before delivery; its raw value is the route word of the timing
// lines and of the latency sample.
enum class EnhanceRoute {
    // Delivered as transcribed: a raw mode, or a text the enhance gate finds already clean.
    skip,
    // Tidied here without a language model: the gate's verbatim text, or a trivial take.
    local,
    // Enhanced over the realtime text socket and typed as it streams.
    socket,
    // Enhanced by the transport's streaming call and typed as it streams.
    edge,
    // Enhanced by one blocking call, then inserted whole.
    blocking,
};

// "skip", "local", "socket", "edge", "blocking".
std::string_view toString(EnhanceRoute route);
// The route whose word is `word` exactly; absent for any other text.
std::optional<EnhanceRoute> enhanceRouteFromString(std::string_view word);

// Whether the route asks a language model (socket, edge, blocking).
constexpr bool asksModel(EnhanceRoute route)
{
    return route != EnhanceRoute::skip && route != EnhanceRoute::local;
}

} // namespace DictationCoordinator
