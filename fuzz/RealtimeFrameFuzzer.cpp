// The realtime feed's reader of received frames: it never throws; presence entries come out
// sorted by key without "phx_ref"; a reply, change, presence or closing event carries its topic
// without the "realtime:" prefix; a change's record is a JSON object; nothing nested deeper than
// the JSON depth limit is read.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ChannelsKit/RealtimeFrames.h"
#include "FuzzCheck.h"
#include "Support/Json.h"

namespace {

using namespace ChannelsKit;

void checkEntries(const std::vector<PresenceEntry>& entries)
{
    Fuzz::check(
        std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; }),
        "presence entries come out sorted by key");
    for (const auto& entry : entries)
        Fuzz::check(entry.payload.count("phx_ref") == 0, "no entry holds phx_ref");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = Fuzz::bytes(data, size);
    const auto event = parseInbound(text);
    checkEntries(event.entries);
    checkEntries(event.joins);
    checkEntries(event.leaves);
    if (event.kind != RealtimeInbound::Kind::ignored) {
        const auto frame = nlohmann::json::parse(text, nullptr, false);
        Fuzz::check(!frame.is_discarded(), "only JSON text gives an event");
        const auto topic = frame.is_object() && frame.contains("topic") && frame["topic"].is_string()
            ? frame["topic"].get<std::string>()
            : std::string();
        Fuzz::check(event.topic == (topic.rfind("realtime:", 0) == 0 ? topic.substr(9) : topic),
            "the topic is the frame's without one \"realtime:\"");
    }
    if (event.kind == RealtimeInbound::Kind::postgresChange)
        Fuzz::check(event.record.is_object(), "a change's record is an object");
    // Nesting past the limit is refused whole: no event comes of a frame that holds it.
    if (event.kind != RealtimeInbound::Kind::ignored)
        Fuzz::check(Support::Json::parse(text).has_value(), "an event comes only of a frame within the depth limit");
    if (event.kind == RealtimeInbound::Kind::ignored)
        Fuzz::check(event.topic.empty() && event.entries.empty(), "an ignored frame carries nothing");
    if (event.kind == RealtimeInbound::Kind::closed)
        Fuzz::check(event.entries.empty() && event.joins.empty() && event.leaves.empty() && event.record.is_null(),
            "a closing frame carries only its topic");
    // The same text reads the same way.
    Fuzz::check(parseInbound(text) == event, "parsing is deterministic");
    return 0;
}
