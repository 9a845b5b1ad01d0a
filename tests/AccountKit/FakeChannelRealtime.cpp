#include <AccountKit/FakeChannelRealtime.h>

#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include <AccountKit/FakeChannelTables.h>

namespace TestPeers {

namespace FakeRealtimeState {

using Json = nlohmann::json;

struct Joined {
    std::string joinRef;
    // (event "INSERT", "UPDATE" or "*", table, "column=eq.value" or empty)
    std::vector<std::tuple<std::string, std::string, std::string>> changes;
    bool presence = false;
    std::optional<Json> tracked;
};

struct Connection {
    std::string user;
    std::map<std::string, Joined> topics;
    std::vector<Json> frames;
    bool ended = false;
};

} // namespace FakeRealtimeState

namespace {

using Json = nlohmann::json;
using namespace FakeRealtimeState;

Json frame(const std::string& topic, const std::string& event, Json payload, const Json& ref)
{
    return { { "topic", topic }, { "event", event }, { "payload", std::move(payload) }, { "ref", ref } };
}

bool filterMatches(const std::string& filter, const Json& row)
{
    if (filter.empty())
        return true;
    const auto equals = filter.find("=eq.");
    if (equals == std::string::npos)
        return false;
    const auto column = filter.substr(0, equals);
    const auto found = row.find(column);
    return found != row.end() && found->is_string() && found->get<std::string>() == filter.substr(equals + 4);
}

} // namespace

class FakeChannelRealtime::Impl {
public:
    FakeChannelTables& tables;
    std::function<std::optional<std::string>(const std::string&)> userOfToken;
    LocalWebSocketServer server;
    mutable std::mutex mutex;
    std::map<std::size_t, Connection> connections;
    bool refuse = false;
    bool silent = false;
    bool dropAfterJoin = false;
    // Users kept out by `shutOut`, and the joins refused to each since.
    std::set<std::string> shutOut;
    std::map<std::string, std::size_t> refusedJoins;

    Impl(FakeChannelTables& tables, std::function<std::optional<std::string>(const std::string&)> userOfToken)
        : tables(tables)
        , userOfToken(std::move(userOfToken))
    {
    }

    static std::string presenceKey(std::size_t connection) { return "presence-" + std::to_string(connection); }

    Json presencesOf(const std::string& topic) const
    {
        Json state = Json::object();
        for (const auto& [index, connection] : connections) {
            const auto found = connection.topics.find(topic);
            if (connection.ended || found == connection.topics.end() || !found->second.tracked)
                continue;
            Json meta = *found->second.tracked;
            meta["phx_ref"] = "ref-" + std::to_string(index);
            state[presenceKey(index)] = { { "metas", Json::array({ meta }) } };
        }
        return state;
    }

    // Sends the frame to every other connection joined on the topic.
    void toOthers(std::size_t except, const std::string& topic, const Json& message)
    {
        for (const auto& [index, connection] : connections)
            if (index != except && !connection.ended && connection.topics.count(topic))
                server.send(index, { WebSocketStep::text(message.dump()) });
    }

    std::vector<WebSocketStep> handle(std::size_t index, const Support::WebSocketMessage& message)
    {
        std::lock_guard lock(mutex);
        auto& connection = connections[index];
        const auto parsed = Json::parse(message.data, nullptr, false);
        if (parsed.is_object())
            connection.frames.push_back(parsed);
        if (silent || !parsed.is_object())
            return {};
        const auto topic = parsed.value("topic", "");
        const auto event = parsed.value("event", "");
        const auto ref = parsed.contains("ref") ? parsed["ref"] : Json(nullptr);
        const auto payload = parsed.value("payload", Json::object());
        const auto name = topic.rfind("realtime:", 0) == 0 ? topic.substr(9) : topic;
        auto reply = [&](const std::string& status, Json response) {
            return frame(topic, "phx_reply", { { "status", status }, { "response", std::move(response) } }, ref);
        };
        if (event == "heartbeat" && topic == "phoenix")
            return { WebSocketStep::text(reply("ok", Json::object()).dump()) };
        if (event == "phx_join") {
            const auto user = userOfToken(payload.value("access_token", ""));
            if (user && shutOut.count(*user)) {
                ++refusedJoins[*user];
                return { WebSocketStep::text(reply("error", { { "reason", "unauthorized" } }).dump()) };
            }
            const auto config = payload.value("config", Json::object());
            // Every topic is private: a public join would skip the membership check.
            const bool isPrivate = config.value("private", false);
            if (refuse || !user || !isPrivate || !tables.mayJoin(*user, name))
                return { WebSocketStep::text(reply("error", { { "reason", "unauthorized" } }).dump()) };
            connection.user = *user;
            Joined joined { .joinRef = parsed.value("join_ref", "") };
            joined.presence = config.contains("presence");
            for (const auto& change : config.value("postgres_changes", Json::array())) {
                const auto wanted = change.value("event", "");
                if (wanted == "INSERT" || wanted == "UPDATE" || wanted == "*")
                    joined.changes.emplace_back(wanted, change.value("table", ""), change.value("filter", ""));
            }
            connection.topics[name] = std::move(joined);
            std::vector<WebSocketStep> steps { WebSocketStep::text(reply("ok", Json::object()).dump()) };
            if (dropAfterJoin)
                steps.push_back(WebSocketStep::drop());
            return steps;
        }
        if (event == "presence" && payload.value("event", "") == "track") {
            const auto found = connection.topics.find(name);
            if (found == connection.topics.end() || !found->second.presence)
                return { WebSocketStep::text(reply("error", { { "reason", "not joined" } }).dump()) };
            found->second.tracked = payload.value("payload", Json::object());
            Json meta = *found->second.tracked;
            meta["phx_ref"] = "ref-" + std::to_string(index);
            toOthers(index, name,
                frame(topic, "presence_diff",
                    { { "joins", { { presenceKey(index), { { "metas", Json::array({ meta }) } } } } },
                        { "leaves", Json::object() } },
                    nullptr));
            return { WebSocketStep::text(reply("ok", Json::object()).dump()),
                WebSocketStep::text(frame(topic, "presence_state", presencesOf(name), nullptr).dump()) };
        }
        if (event == "phx_leave") {
            connection.topics.erase(name);
            return { WebSocketStep::text(reply("ok", Json::object()).dump()) };
        }
        return {};
    }

    void ended(std::size_t index)
    {
        std::lock_guard lock(mutex);
        auto& connection = connections[index];
        connection.ended = true;
        if (silent)
            return;
        for (const auto& [name, joined] : connection.topics) {
            if (!joined.tracked)
                continue;
            Json meta = *joined.tracked;
            meta["phx_ref"] = "ref-" + std::to_string(index);
            toOthers(index, name,
                frame("realtime:" + name, "presence_diff",
                    { { "joins", Json::object() },
                        { "leaves", { { presenceKey(index), { { "metas", Json::array({ meta }) } } } } } },
                    nullptr));
        }
    }

    // An insert into "channel_messages", "channel_recordings" or "channel_tasks", or an update of
    // a task ("INSERT" or "UPDATE"), to every joined filter of that event that matches the row.
    void changed(const std::string& type, const std::string& table, const Json& row)
    {
        const bool delivered = type == "INSERT"
            ? (table == "channel_messages" || table == "channel_recordings" || table == "channel_tasks")
            : table == "channel_tasks";
        if (!delivered)
            return;
        std::lock_guard lock(mutex);
        if (silent)
            return;
        for (const auto& [index, connection] : connections) {
            if (connection.ended)
                continue;
            for (const auto& [name, joined] : connection.topics) {
                for (const auto& [event, wanted, filter] : joined.changes) {
                    if ((event != type && event != "*") || wanted != table || !filterMatches(filter, row))
                        continue;
                    const auto stamp = type == "UPDATE" ? row.value("updated_at", "") : row.value("created_at", "");
                    const Json data { { "schema", "public" }, { "table", table }, { "type", type },
                        { "commit_timestamp", stamp }, { "record", row },
                        { "columns", Json::array() }, { "errors", nullptr } };
                    server.send(index,
                        { WebSocketStep::text(frame("realtime:" + name, "postgres_changes",
                            { { "data", data }, { "ids", Json::array() } }, nullptr)
                                                  .dump()) });
                }
            }
        }
    }
};

FakeChannelRealtime::FakeChannelRealtime(
    FakeChannelTables& tables, std::function<std::optional<std::string>(const std::string&)> userOfToken)
    : impl_(std::make_unique<Impl>(tables, std::move(userOfToken)))
{
    impl_->server.onMessage([impl = impl_.get()](std::size_t connection, const Support::WebSocketMessage& message) {
        return impl->handle(connection, message);
    });
    impl_->server.onEnd([impl = impl_.get()](std::size_t connection) { impl->ended(connection); });
    tables.onInsert([impl = impl_.get()](const std::string& table, const nlohmann::json& row) {
        impl->changed("INSERT", table, row);
    });
    tables.onUpdate([impl = impl_.get()](const std::string& table, const nlohmann::json& row) {
        impl->changed("UPDATE", table, row);
    });
}

FakeChannelRealtime::~FakeChannelRealtime()
{
    stop();
}

void FakeChannelRealtime::start()
{
    impl_->server.start();
}

void FakeChannelRealtime::stop()
{
    impl_->server.stop();
}

Support::Url FakeChannelRealtime::baseURL() const
{
    return impl_->server.url("/");
}

LocalWebSocketServer& FakeChannelRealtime::server()
{
    return impl_->server;
}

std::vector<std::size_t> FakeChannelRealtime::connectionsOf(const std::string& user) const
{
    std::lock_guard lock(impl_->mutex);
    std::vector<std::size_t> found;
    for (const auto& [index, connection] : impl_->connections)
        if (connection.user == user)
            found.push_back(index);
    return found;
}

bool FakeChannelRealtime::hasJoined(std::size_t connection, const std::string& topic) const
{
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->connections.find(connection);
    return found != impl_->connections.end() && found->second.topics.count(topic) > 0;
}

bool FakeChannelRealtime::isOpen(std::size_t connection) const
{
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->connections.find(connection);
    return found != impl_->connections.end() && !found->second.ended;
}

std::vector<std::string> FakeChannelRealtime::received(std::size_t connection, const std::string& event) const
{
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> frames;
    const auto found = impl_->connections.find(connection);
    if (found != impl_->connections.end())
        for (const auto& parsed : found->second.frames)
            if (parsed.value("event", "") == event)
                frames.push_back(parsed.dump());
    return frames;
}

void FakeChannelRealtime::refuseJoins(bool refuse)
{
    std::lock_guard lock(impl_->mutex);
    impl_->refuse = refuse;
}

void FakeChannelRealtime::dropAfterEveryJoin(bool drop)
{
    std::lock_guard lock(impl_->mutex);
    impl_->dropAfterJoin = drop;
}

void FakeChannelRealtime::drop(std::size_t connection)
{
    impl_->server.send(connection, { WebSocketStep::drop() });
}

void FakeChannelRealtime::shutOut(const std::string& user)
{
    std::lock_guard lock(impl_->mutex);
    impl_->shutOut.insert(user);
    impl_->refusedJoins[user] = 0;
    for (auto& [index, connection] : impl_->connections) {
        if (connection.user != user || connection.ended)
            continue;
        // Nothing more reaches it from here on, whenever the drop is noticed.
        connection.ended = true;
        impl_->server.send(index, { WebSocketStep::drop() });
    }
}

void FakeChannelRealtime::letIn(const std::string& user)
{
    std::lock_guard lock(impl_->mutex);
    impl_->shutOut.erase(user);
}

std::size_t FakeChannelRealtime::refusedJoinsOf(const std::string& user) const
{
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->refusedJoins.find(user);
    return found == impl_->refusedJoins.end() ? 0 : found->second;
}

void FakeChannelRealtime::setSilent(bool silent)
{
    std::lock_guard lock(impl_->mutex);
    impl_->silent = silent;
}

void FakeChannelRealtime::sendText(std::size_t connection, std::string text)
{
    impl_->server.send(connection, { WebSocketStep::text(std::move(text)) });
}

void FakeChannelRealtime::sendBinary(std::size_t connection, std::string bytes)
{
    impl_->server.send(connection, { WebSocketStep::binary(std::move(bytes)) });
}

} // namespace TestPeers
