#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/Json.h"

namespace ChannelsKit {

// One subscription to row changes of a table ("INSERT" on "public"."channel_messages", filtered
// by "channel_id=eq.<id>").
struct PostgresChangeFilter {
    std::string event;
    std::string schema;
    std::string table;
    std::optional<std::string> filter;

    bool operator==(const PostgresChangeFilter&) const = default;
};

// A topic of the realtime socket: "channel:<id>" or "call:<session id>", without its prefix.
struct RealtimeTopic {
    std::string name;
    std::vector<PostgresChangeFilter> postgresChanges;
    bool presence = false;

    bool operator==(const RealtimeTopic&) const = default;
};

// Someone present on a topic: the backend's key and the first meta, flattened to text.
struct PresenceEntry {
    std::string key;
    std::map<std::string, std::string> payload;

    bool operator==(const PresenceEntry&) const = default;
};

// What one received frame says. The topic has its "realtime:" taken off; a closing frame carries
// the topic it closes.
struct RealtimeInbound {
    enum class Kind { reply, postgresChange, presenceState, presenceDiff, closed, ignored };

    Kind kind = Kind::ignored;
    std::string topic;
    // reply
    std::string ref;
    std::string status;
    // postgres change: the row as it was read, an object (never written out and read again).
    std::string table;
    std::string type;
    Support::Json::json record;
    // presence state (entries) and diff (joins, leaves), each sorted by key.
    std::vector<PresenceEntry> entries;
    std::vector<PresenceEntry> joins;
    std::vector<PresenceEntry> leaves;

    bool operator==(const RealtimeInbound&) const = default;
};

// A frame as compact JSON with every object's keys sorted: {"event","join_ref"?,"payload","ref",
// "topic"}.
std::string encodeFrame(const std::string& topic, const std::string& event, const nlohmann::json& payload,
    const std::string& ref, const std::optional<std::string>& joinRef);
// The "phx_join" of a topic; its join reference is the ref itself.
std::string makeJoinFrame(const RealtimeTopic& topic, const std::string& accessToken, const std::string& ref);
// The "presence" track frame and the "heartbeat" frame.
std::string makePresenceFrame(const std::string& topicName, const std::string& ref, const std::string& joinRef,
    const std::map<std::string, std::string>& presence);
std::string makeHeartbeatFrame(const std::string& ref);

// Never throws: malformed text, text nested deeper than Support::Json::maxDepth and unknown
// events are `ignored`.
RealtimeInbound parseInbound(std::string_view text);
// A presence map (none gives no entries): keys whose "metas" is a non-empty array of objects,
// each read from its first meta without "phx_ref"; sorted by key.
std::vector<PresenceEntry> parsePresences(const Support::Json::json* presences);

} // namespace ChannelsKit
