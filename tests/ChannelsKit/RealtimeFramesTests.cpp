#include <gtest/gtest.h>

#include "ChannelsKit/RealtimeFrames.h"

using namespace ChannelsKit;
using Kind = RealtimeInbound::Kind;

namespace {

TEST(RealtimeFrames, WritesJoinPresenceAndHeartbeatFramesWithSortedKeys)
{
    const std::pair<std::string, const char*> frames[] = {
        { makeJoinFrame({ "channel:c1" }, "tok", "1"),
            R"({"event":"phx_join","join_ref":"1","payload":{"access_token":"tok","config":{"broadcast":{"ack":false,"self":false},"private":true}},"ref":"1","topic":"realtime:channel:c1"})" },
        { makeJoinFrame({ "channel:c1",
                            { { "INSERT", "public", "channel_messages", "channel_id=eq.c1" },
                                { "INSERT", "public", "channel_recordings", std::nullopt } },
                            true },
              "tok", "7"),
            R"({"event":"phx_join","join_ref":"7","payload":{"access_token":"tok","config":{"broadcast":{"ack":false,"self":false},"postgres_changes":[{"event":"INSERT","filter":"channel_id=eq.c1","schema":"public","table":"channel_messages"},{"event":"INSERT","schema":"public","table":"channel_recordings"}],"presence":{"key":""},"private":true}},"ref":"7","topic":"realtime:channel:c1"})" },
        { makePresenceFrame("call:s1", "9", "3", { { "uid", "u" }, { "name", "Ann" } }),
            R"({"event":"presence","join_ref":"3","payload":{"event":"track","payload":{"name":"Ann","uid":"u"},"type":"presence"},"ref":"9","topic":"realtime:call:s1"})" },
        { makeHeartbeatFrame("12"), R"({"event":"heartbeat","payload":{},"ref":"12","topic":"phoenix"})" },
    };
    for (const auto& [frame, expected] : frames)
        EXPECT_EQ(frame, expected);
}

TEST(RealtimeFrames, ParsesEveryFrameIntoOneEvent)
{
    const auto entry = [](std::string key, std::map<std::string, std::string> payload) {
        return PresenceEntry { std::move(key), std::move(payload) };
    };
    const struct {
        const char* name;
        const char* text;
        RealtimeInbound expected;
    } cases[] = {
        { "a reply loses the prefix",
            R"({"event":"phx_reply","topic":"realtime:channel:c","ref":"1","payload":{"status":"ok"}})",
            { .kind = Kind::reply, .topic = "channel:c", .ref = "1", .status = "ok" } },
        { "a reply without prefix, ref or payload", R"({"event":"phx_reply","topic":"phoenix"})",
            { .kind = Kind::reply, .topic = "phoenix" } },
        { "a numeric ref is empty", R"({"event":"phx_reply","topic":"t","ref":5,"payload":{"status":3}})",
            { .kind = Kind::reply, .topic = "t" } },
        { "an insert",
            R"({"event":"postgres_changes","topic":"realtime:c","payload":{"data":{"table":"channel_messages","type":"insert","record":{"b":1,"a":"x"}}}})",
            { .kind = Kind::postgresChange,
                .topic = "c",
                .table = "channel_messages",
                .type = "insert",
                .record = Support::Json::json { { "b", 1 }, { "a", "x" } } } },
        { "a record that is no object",
            R"({"event":"postgres_changes","payload":{"data":{"table":"t","type":"INSERT","record":[1]}}})", {} },
        { "changes without data", R"({"event":"postgres_changes","payload":{}})", {} },
        { "a state flattens the first meta only",
            R"({"event":"presence_state","topic":"realtime:call:s","payload":{"b":{"metas":[{"phx_ref":"r","name":"Bo","on":true,"n":3}]},"a":{"metas":[{"uid":"1"},{"uid":"2"}]},"c":{"metas":[]},"d":{"metas":"x"},"e":{"metas":[1]},"f":{}}})",
            { .kind = Kind::presenceState,
                .topic = "call:s",
                .entries = { entry("a", { { "uid", "1" } }),
                    entry("b", { { "n", "3" }, { "name", "Bo" }, { "on", "true" } }) } } },
        { "a state without payload", R"({"event":"presence_state","topic":"t"})",
            { .kind = Kind::presenceState, .topic = "t" } },
        { "a diff",
            R"({"event":"presence_diff","topic":"t","payload":{"joins":{"z":{"metas":[{"x":"1"}]},"y":{"metas":[{}]}},"leaves":{"k":{"metas":[{"phx_ref":"q"}]}}}})",
            { .kind = Kind::presenceDiff,
                .topic = "t",
                .joins = { entry("y", {}), entry("z", { { "x", "1" } }) },
                .leaves = { entry("k", {}) } } },
        { "a diff without joins or leaves", R"({"event":"presence_diff","topic":"t","payload":{"joins":[1]}})",
            { .kind = Kind::presenceDiff, .topic = "t" } },
        { "an error names its topic", R"({"event":"phx_error","topic":"realtime:t"})",
            { .kind = Kind::closed, .topic = "t" } },
        { "a close", R"({"event":"phx_close"})", { .kind = Kind::closed } },
        { "another event", R"({"event":"broadcast","topic":"t"})", {} },
        { "no event", R"({"topic":"t","payload":{"status":"ok"}})", {} },
        { "an event that is no text", R"({"event":1})", {} },
        { "not JSON", "{{", {} },
        { "not an object", "[]", {} },
    };
    for (const auto& test : cases)
        EXPECT_EQ(parseInbound(test.text), test.expected) << test.name;
}

// A change whose record nests `depth` arrays, as a hostile peer sends it.
std::string changeNested(std::size_t depth)
{
    return R"({"event":"postgres_changes","topic":"realtime:c","payload":{"data":{"table":"channel_messages","type":"INSERT","record":{"a":)"
        + std::string(depth, '[') + std::string(depth, ']') + "}}}}";
}

TEST(RealtimeFrames, IgnoresAFrameNestedPastTheLimitHoweverDeep)
{
    // The frame, its payload, its data and the record take four levels.
    const struct {
        std::size_t depth;
        Kind kind;
    } cases[] = { { Support::Json::maxDepth - 4, Kind::postgresChange }, { Support::Json::maxDepth - 3, Kind::ignored },
        { 80'000, Kind::ignored }, { 1'000'000, Kind::ignored } };
    for (const auto& [depth, kind] : cases)
        EXPECT_EQ(parseInbound(changeNested(depth)).kind, kind) << depth;
}

} // namespace
