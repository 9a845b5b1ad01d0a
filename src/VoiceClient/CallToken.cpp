#include "VoiceClient/CallToken.h"

#include <algorithm>
#include <utility>

namespace VoiceClient {

CallToken::CallToken(std::string text, bool isFinal, std::int64_t startMs, std::optional<std::int64_t> endMs)
    : text_(std::move(text))
    , isFinal_(isFinal)
    , startMs_(startMs)
    , endMs_(endMs ? std::max(startMs, *endMs) : startMs)
{
}

} // namespace VoiceClient
