// The realtime socket's server messages: decoding never throws and whatever it reads holds
// what the message said; trimming never cuts into a character and never reaches past the text.

#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "Support/Json.h"
#include "VoiceClient/RealtimeProtocol.h"

using VoiceClient::RealtimeResponseEvent;
using VoiceClient::RealtimeServerEvent;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto message = Fuzz::bytes(data, size);

    const auto event = RealtimeServerEvent::decode(message);
    if (!event.is<RealtimeServerEvent::Ignored>()) {
        // Only a JSON object with a string "type" is acted on.
        const auto parsed = Support::Json::parse(message);
        Fuzz::check(parsed && parsed->is_object() && parsed->contains("type") && (*parsed)["type"].is_string(),
            "an event was read from a message that is no typed JSON object");
    }
    if (const auto* error = event.as<RealtimeServerEvent::ServerError>())
        Fuzz::check(!error->message.empty(), "a server error without a message");
    // Decoding is a function of the bytes.
    Fuzz::check(RealtimeServerEvent::decode(message) == event, "decoding the same message twice differs");

    const auto response = RealtimeResponseEvent::decode(message);
    if (const auto* error = response.as<RealtimeResponseEvent::ServerError>())
        Fuzz::check(!error->message.empty(), "a response error without a message");

    // Trimming gives a piece of the text (it cuts only horizontal space off the ends), and a
    // trimmed text trims to itself.
    const auto trimmed = VoiceClient::trimmedHorizontalSpace(message);
    Fuzz::check(message.find(trimmed) != std::string_view::npos, "trimming gave text that is not in the input");
    Fuzz::check(VoiceClient::trimmedHorizontalSpace(trimmed) == trimmed, "trimming is not idempotent");
    if (Fuzz::isWellFormedUtf8(message))
        Fuzz::check(Fuzz::isWellFormedUtf8(trimmed), "trimming cut a character of well-formed text");
    return 0;
}
