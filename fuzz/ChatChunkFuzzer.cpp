// The chat-completions replies: a streamed "data:" payload, a whole reply and a tool-calling
// reply are decoded without any exception escaping, and a parsed JSON value re-emitted by the
// tool schema's value type reads back as the same value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "Support/Json.h"
#include "Support/ServerSentEvents.h"
#include "VoiceClient/ChatWire.h"

namespace ChatWire = VoiceClient::ChatWire;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto payload = Fuzz::bytes(data, size);

    const auto chunk = ChatWire::decodeChunk(payload);
    // The payload as it arrives on a stream line decodes to the same chunk when the line holds
    // it whole (no line break, no padding that the line reader trims).
    if (payload.find_first_of("\r\n") == std::string_view::npos) {
        const std::string line = "data: " + std::string(payload);
        const auto carried = Support::ServerSentEvents::dataPayload(line);
        Fuzz::check(carried.has_value(), "a data line gave no payload");
        const auto again = ChatWire::decodeChunk(*carried);
        Fuzz::check(chunk.has_value() == again.has_value(), "the stream line changed whether the payload decodes");
    }
    if (const auto response = ChatWire::decodeResponse(payload))
        Fuzz::check(Support::Json::parse(payload).has_value(), "a reply was read from text that is not JSON");
    // A tool-calling reply has nothing to compare against: the sanitizers watch its decoding.
    (void)ChatWire::decodeAgentReply(payload);

    if (const auto parsed = Support::Json::parse(payload)) {
        const auto value = ChatWire::JSONValue::fromAny(*parsed);
        Support::Json::json emitted = value;
        Fuzz::check(ChatWire::JSONValue::fromAny(emitted) == value, "a JSON value re-emitted reads back differently");
        const auto text = Support::Json::compact(emitted);
        const auto reparsed = Support::Json::parse(text);
        Fuzz::check(reparsed && ChatWire::JSONValue::fromAny(*reparsed) == value,
            "a JSON value written as text reads back differently");
    }
    return 0;
}
