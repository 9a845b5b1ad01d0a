// The realtime feed's reader of received frames: it never throws; presence entries come out
// sorted by key without "phx_ref"; a reply, change or presence event carries its topic without
// the "realtime:" prefix; a change's record is a JSON object.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ChannelsKit/RealtimeFrames.h"
#include "FuzzCheck.h"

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
    if (event.kind != RealtimeInbound::Kind::ignored && event.kind != RealtimeInbound::Kind::closed) {
        const auto frame = nlohmann::json::parse(text, nullptr, false);
        const auto topic = frame.is_object() && frame.contains("topic") && frame["topic"].is_string()
            ? frame["topic"].get<std::string>()
            : std::string();
        Fuzz::check(event.topic == (topic.rfind("realtime:", 0) == 0 ? topic.substr(9) : topic),
            "the topic is the frame's without one \"realtime:\"");
    }
    if (event.kind == RealtimeInbound::Kind::postgresChange) {
        const auto record = nlohmann::json::parse(event.record, nullptr, false);
        Fuzz::check(record.is_object(), "a change's record is an object");
    }
    if (event.kind == RealtimeInbound::Kind::ignored || event.kind == RealtimeInbound::Kind::closed)
        Fuzz::check(event.topic.empty() && event.entries.empty(), "an ignored or closing frame carries nothing");
    // The same text reads the same way.
    Fuzz::check(parseInbound(text) == event, "parsing is deterministic");
    return 0;
}
