#pragma once

// The inside of FakeChannelTables, shared by its table and procedure sources.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include <AccountKit/FakeChannelTables.h>

namespace TestPeers {

// A query's items, decoded as the server reads them, in order.
using ChannelQuery = std::vector<std::pair<std::string, std::string>>;

class FakeChannelTables::Impl {
public:
    using Reply = LocalHttpServer::Reply;
    using Request = LocalHttpServer::Request;
    using Query = ChannelQuery;

    Impl(LocalHttpServer& server, std::string publishableKey,
        std::function<std::optional<std::string>(const std::string&)> userOfToken,
        std::function<std::optional<std::string>(const std::string&)> userOfEmail);

    LocalHttpServer& server;
    std::string publishableKey;
    std::function<std::optional<std::string>(const std::string&)> userOfToken;
    std::function<std::optional<std::string>(const std::string&)> userOfEmail;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, std::vector<Json>> tables;
    std::uint64_t counter = 0;
    double serverNowMs = 1'766'000'000'000.0;
    // (kind of claim, key) → the claimant, until confirmed.
    std::map<std::string, std::string> claims;
    std::vector<std::function<void(const std::string&, const Json&)>> insertListeners;
    std::vector<std::function<void(const std::string&, const Json&)>> updateListeners;
    std::vector<Request> seen;

    std::size_t failCount = 0;
    int failStatus = 500;
    std::string failBody;
    bool cutNext = false;
    std::optional<std::string> replacement;
    // What the target of the request whose body is replaced holds (any target when empty).
    std::string replacementTarget;
    bool holdNext = false;
    // Every reply waits this long before it goes, each request on its own.
    std::chrono::milliseconds replyDelay { 0 };
    // Faults for one route each, in the order they were asked for.
    std::vector<std::pair<FakeChannelTables::Route, std::string>> routedReplacements;
    std::vector<FakeChannelTables::Route> routedHolds;
    std::vector<FakeChannelTables::Route> routedCuts;
    // A status and body each, sent in place of carrying the request out.
    std::vector<std::pair<FakeChannelTables::Route, Reply>> routedFailures;
    bool held = false;
    std::uint64_t releases = 0;

    // --- Shared helpers (called with `mutex` held) ---
    static Reply json(int status, const Json& body);
    static Reply error(int status, const std::string& code, const std::string& message);
    static Reply empty(int status);
    static Query query(const Request& request);
    std::string nextID(const std::string& table);
    std::string nextTime();
    const Json* channel(const std::string& id) const;
    std::optional<std::string> channelOf(const std::string& table, const Json& row) const;
    bool isMember(const std::string& user, const std::string& channelID) const;
    bool isAdmin(const std::string& user, const std::string& channelID) const;
    bool mayReadAnalysis(const std::string& user, const std::string& channelID, const nlohmann::json& row) const;
    bool canSee(const std::string& user, const std::string& table, const Json& row) const;
    Json* find(const std::string& table, const std::string& column, const std::string& value);
    // Stores a new row (ids and times filled in) and tells the listeners after the lock is let go.
    Json& insertRow(const std::string& table, Json row, std::vector<std::pair<std::string, Json>>& inserted);

    // --- Handlers ---
    void route(const std::string& method, const std::string& path,
        Reply (Impl::*handler)(const Request&, const std::string&, const std::string&), const std::string& table);
    Reply select(const Request& request, const std::string& table, const std::string& user);
    Reply insert(const Request& request, const std::string& table, const std::string& user);
    Reply update(const Request& request, const std::string& table, const std::string& user);
    Reply remove(const Request& request, const std::string& table, const std::string& user);
    Reply procedure(const Request& request, const std::string& name, const std::string& user);

    // Set by the handlers that stored rows, told to the listeners once the lock is let go.
    std::vector<std::pair<std::string, Json>> pendingInserts;
    // The rows a REST update changed, as stored after it, told the same way.
    std::vector<std::pair<std::string, Json>> pendingUpdates;
};

// Whether a row passes the PostgREST filters of a query (the items other than select, order,
// limit and on_conflict).
bool matchesFilters(const nlohmann::json& row, const ChannelQuery& query);
// -1, 0 or 1: two column texts compared as dates when both are, as numbers when both are, else as
// text.
int compareColumnValues(const std::string& left, const std::string& right);
// A column text read once as a date and as a number, for many comparisons (a sort of a big table).
struct ColumnValue {
    std::string text;
    std::optional<std::int64_t> microseconds;
    std::optional<double> number;
};
ColumnValue columnValue(std::string text);
// As compareColumnValues compares their texts.
int compareColumnValues(const ColumnValue& left, const ColumnValue& right);
// The text of a column's value as filters compare it; none for null or a missing column.
std::optional<std::string> columnText(const nlohmann::json& row, const std::string& column);

} // namespace TestPeers
