#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "VoiceClient/VoiceTransport.h"

namespace CallPipeline {

// One chat turn with `prompt` as the only message (role user) and no tools: the reply's text
// when the model answered with non-empty text; none when it asked for tools, answered with empty
// text, or the turn failed in any way (cancellation included). The model callback of the live
// insights engine and of the call's notes expansion. Blocks on the network: call it off the UI
// thread.
std::optional<std::string> singlePromptChat(
    VoiceClient::ChatTransport& chat, const std::string& prompt, std::stop_token stop);

} // namespace CallPipeline
