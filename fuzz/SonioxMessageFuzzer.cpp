// The Soniox socket's server messages: parsing never fails and what it reads keeps the
// promises of its header.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "Support/Json.h"
#include "VoiceClient/SonioxProtocol.h"

using VoiceClient::SonioxMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = Fuzz::bytes(data, size);
    const SonioxMessage message = SonioxMessage::parse(bytes);

    for (const auto& token : message.finals) {
        Fuzz::check(token.endMs >= token.startMs, "a token ends before it starts");
        Fuzz::check(!token.text.empty() && token.text != "<fin>" && token.text != "<end>",
            "a marker or an empty text came out as a token");
    }
    if (message.errorMessage) {
        Fuzz::check(!message.errorMessage->empty(), "an empty error message");
        Fuzz::check(message.finished, "an error that does not finish the stream");
    }
    const auto parsed = Support::Json::parse(bytes);
    if (!parsed || !parsed->is_object())
        Fuzz::check(message == SonioxMessage {}, "bytes that are no JSON object read as something");
    Fuzz::check(SonioxMessage::parse(bytes) == message, "parsing the same bytes twice differs");
    return 0;
}
