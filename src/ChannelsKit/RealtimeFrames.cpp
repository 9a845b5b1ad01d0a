#include "ChannelsKit/RealtimeFrames.h"

#include <algorithm>

namespace ChannelsKit {

std::string encodeFrame(const std::string& topic, const std::string& event, const nlohmann::json& payload, const std::string& ref,
    const std::optional<std::string>& joinRef)
{
    // nlohmann::json keeps object keys sorted, as the frames want them.
    nlohmann::json frame = nlohmann::json::object();
    frame["event"] = event;
    if (joinRef)
        frame["join_ref"] = *joinRef;
    frame["payload"] = payload;
    frame["ref"] = ref;
    frame["topic"] = topic;
    try {
        return frame.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::string makeJoinFrame(const RealtimeTopic& topic, const std::string& accessToken, const std::string& ref)
{
    nlohmann::json config = nlohmann::json::object();
    config["broadcast"] = { { "ack", false }, { "self", false } };
    config["private"] = true;
    if (topic.presence)
        config["presence"] = { { "key", "" } };
    if (!topic.postgresChanges.empty()) {
        nlohmann::json changes = nlohmann::json::array();
        for (const auto& filter : topic.postgresChanges) {
            nlohmann::json change { { "event", filter.event }, { "schema", filter.schema }, { "table", filter.table } };
            if (filter.filter)
                change["filter"] = *filter.filter;
            changes.push_back(std::move(change));
        }
        config["postgres_changes"] = std::move(changes);
    }
    const nlohmann::json payload { { "access_token", accessToken }, { "config", std::move(config) } };
    return encodeFrame("realtime:" + topic.name, "phx_join", payload, ref, ref);
}

std::string makePresenceFrame(const std::string& topicName, const std::string& ref, const std::string& joinRef,
    const std::map<std::string, std::string>& presence)
{
    const nlohmann::json payload { { "type", "presence" }, { "event", "track" }, { "payload", presence } };
    return encodeFrame("realtime:" + topicName, "presence", payload, ref, joinRef);
}

std::string makeHeartbeatFrame(const std::string& ref)
{
    return encodeFrame("phoenix", "heartbeat", nlohmann::json::object(), ref, std::nullopt);
}

std::vector<PresenceEntry> parsePresences(const Support::Json::json* presences)
{
    std::vector<PresenceEntry> entries;
    if (presences == nullptr || !presences->is_object())
        return entries;
    for (const auto& [key, value] : presences->items()) {
        if (!value.is_object())
            continue;
        const auto metas = value.find("metas");
        if (metas == value.end() || !metas->is_array() || metas->empty()
            || !std::all_of(
                metas->begin(), metas->end(), [](const Support::Json::json& meta) { return meta.is_object(); }))
            continue;
        PresenceEntry entry { key, {} };
        for (const auto& [name, member] : metas->front().items()) {
            if (name == "phx_ref")
                continue;
            if (member.is_string())
                entry.payload[name] = member.get<std::string>();
            else if (member.is_boolean())
                entry.payload[name] = member.get<bool>() ? "true" : "false";
            else if (member.is_number())
                entry.payload[name] = member.dump();
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return entries;
}

RealtimeInbound parseInbound(std::string_view text)
{
    RealtimeInbound inbound;
    const auto parsed = Support::Json::parse(text);
    if (!parsed || !parsed->is_object())
        return inbound;
    const auto& frame = *parsed;
    const auto event = frame.find("event");
    if (event == frame.end() || !event->is_string())
        return inbound;
    const auto topicValue = frame.find("topic");
    std::string topic = topicValue != frame.end() && topicValue->is_string() ? topicValue->get<std::string>() : "";
    if (topic.rfind("realtime:", 0) == 0)
        topic.erase(0, 9);
    const auto payloadValue = frame.find("payload");
    const Support::Json::json* payload
        = payloadValue != frame.end() && payloadValue->is_object() ? &*payloadValue : nullptr;
    auto member = [&](const char* key) -> const Support::Json::json* {
        if (payload == nullptr)
            return nullptr;
        const auto found = payload->find(key);
        return found == payload->end() ? nullptr : &*found;
    };
    const auto& name = event->get_ref<const std::string&>();
    if (name == "phx_reply") {
        inbound.kind = RealtimeInbound::Kind::reply;
        inbound.topic = std::move(topic);
        const auto ref = frame.find("ref");
        inbound.ref = ref != frame.end() && ref->is_string() ? ref->get<std::string>() : "";
        const auto* status = member("status");
        inbound.status = status != nullptr && status->is_string() ? status->get<std::string>() : "";
    } else if (name == "postgres_changes") {
        const auto* data = member("data");
        if (data == nullptr || !data->is_object())
            return inbound;
        const auto table = data->find("table");
        const auto type = data->find("type");
        const auto record = data->find("record");
        if (table == data->end() || !table->is_string() || type == data->end() || !type->is_string()
            || record == data->end() || !record->is_object())
            return inbound;
        inbound.record = *record;
        inbound.kind = RealtimeInbound::Kind::postgresChange;
        inbound.topic = std::move(topic);
        inbound.table = table->get<std::string>();
        inbound.type = type->get<std::string>();
    } else if (name == "presence_state") {
        inbound.kind = RealtimeInbound::Kind::presenceState;
        inbound.topic = std::move(topic);
        inbound.entries = parsePresences(payload);
    } else if (name == "presence_diff") {
        inbound.kind = RealtimeInbound::Kind::presenceDiff;
        inbound.topic = std::move(topic);
        const auto* joins = member("joins");
        const auto* leaves = member("leaves");
        inbound.joins = parsePresences(joins != nullptr && joins->is_object() ? joins : nullptr);
        inbound.leaves = parsePresences(leaves != nullptr && leaves->is_object() ? leaves : nullptr);
    } else if (name == "phx_error" || name == "phx_close") {
        inbound.kind = RealtimeInbound::Kind::closed;
        inbound.topic = std::move(topic);
    }
    return inbound;
}

} // namespace ChannelsKit
