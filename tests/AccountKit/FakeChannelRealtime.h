#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Support/LocalWebSocketServer.h>
#include <Support/Url.h>

namespace TestPeers {

class FakeChannelTables;

// The channels' realtime service on a LocalWebSocketServer of its own port: Phoenix channels
// "1.0.0" frames, written here from the wire format alone.
// - "phx_join" checks that the topic is private, the token and the membership ("channel:<id>" of
//   that channel, "call:<id>" of the session's channel) and answers "ok", or "error" when any fails;
// - an insert into "channel_messages", "channel_recordings" or "channel_tasks", and an update of a
//   "channel_tasks" row (a soft delete too), goes as "postgres_changes" with its "type" to every
//   joined topic with a filter of that event ("*" takes both) whose "…=eq.…" matches the row;
// - a presence "track" gives "presence_state" to the tracker and a "presence_diff" join to the
//   others on the topic; a socket that ends gives its leave;
// - a "heartbeat" on "phoenix" is answered.
// Faults: joins refused, a user's sockets dropped (or the user kept out until let in), the server
// silent (reads and answers nothing, keeps the connection), junk and binary frames.
class FakeChannelRealtime {
public:
    FakeChannelRealtime(
        FakeChannelTables& tables, std::function<std::optional<std::string>(const std::string&)> userOfToken);
    ~FakeChannelRealtime();
    FakeChannelRealtime(const FakeChannelRealtime&) = delete;
    FakeChannelRealtime& operator=(const FakeChannelRealtime&) = delete;

    void start();
    void stop();
    // "ws://127.0.0.1:<port>/": the base the client's socket address is made from.
    Support::Url baseURL() const;
    LocalWebSocketServer& server();

    // The connections whose joins carried this user's token, in order.
    std::vector<std::size_t> connectionsOf(const std::string& user) const;
    // Whether the connection has joined the topic (the name without "realtime:"), also after it
    // ended.
    bool hasJoined(std::size_t connection, const std::string& topic) const;
    // Whether the connection is still open (neither side has ended it): only open ones are sent
    // anything.
    bool isOpen(std::size_t connection) const;
    // The frames received on a connection, parsed, of one event ("phx_join", "heartbeat", …).
    std::vector<std::string> received(std::size_t connection, const std::string& event) const;

    void refuseJoins(bool refuse);
    void drop(std::size_t connection);
    // Every join is answered "ok", and its connection dropped right after.
    void dropAfterEveryJoin(bool drop);
    // Drops every connection of the user at once (nothing more is sent to them) and refuses the
    // user's joins until `letIn`; `refusedJoinsOf` counts the refusals since.
    void shutOut(const std::string& user);
    void letIn(const std::string& user);
    std::size_t refusedJoinsOf(const std::string& user) const;
    // While silent the server answers nothing at all, and sends nothing.
    void setSilent(bool silent);
    void sendText(std::size_t connection, std::string text);
    void sendBinary(std::size_t connection, std::string bytes);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestPeers
