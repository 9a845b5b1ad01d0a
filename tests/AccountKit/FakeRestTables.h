#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <Support/LocalHttpServer.h>

namespace TestPeers {

// The backend's REST tables as the library sync, the presence heartbeat and the metrics reporter
// meet them, under "/rest/v1" of the fake backend's server:
// - the six library tables: upserts by POST with `on_conflict` and "Prefer:
//   resolution=merge-duplicates", where a row replaces the stored one only when its `updated_at`
//   is later (equal or earlier leaves the stored row); GET with `updated_at=gt.T` or the keyset
//   `or=(updated_at.gt.T,and(updated_at.eq.T,id.gt."ID"))`, `id=in.("A","B")` (ids quoted with a
//   backslash before `"` and `\`, or bare), `select=` a list of columns, `order` and `limit`; the
//   tombstone PATCH `id=eq.ID&updated_at=lt.T`, which changes the row only when it is older than T;
// - "devices" (upsert by id) and "dictation_metrics" (appended).
// Every row belongs to the user of the request's token (a token that is not valid gets 401); a row
// or device id held by another user is refused with 403 and nothing of the request is stored.
// Every request must carry the publishable key.
//
// Faults: a status for the next requests, a delay before each reply, a connection cut in the next
// reply, the next GET's body replaced, and the next write stored but its reply held until released.
class FakeRestTables {
public:
    using Json = nlohmann::json;

    FakeRestTables(LocalHttpServer& server, std::string publishableKey,
        std::function<std::optional<std::string>(const std::string& token)> userOfToken);
    ~FakeRestTables();

    // A user's rows of a table, tombstones included, in (updated_at, id) order.
    std::vector<Json> rows(const std::string& table, const std::string& user) const;
    // Only the rows whose "deleted" is false.
    std::vector<Json> liveRows(const std::string& table, const std::string& user) const;
    // Stores a row for a user as given (the key is "id", the owner for "library_meta").
    void put(const std::string& table, const std::string& user, Json row);
    std::vector<Json> devices() const;
    std::vector<Json> metrics() const;

    void failNext(std::size_t count, int status);
    void delayReplies(std::chrono::milliseconds delay);
    void cutNextReply();
    // The next successful GET of `table` answers 200 with this body in place of the rows.
    void replaceNextBody(const std::string& table, std::string body);
    // The next write (POST or PATCH) is stored, then its reply waits until `releaseHeld`.
    void holdNextWrite();
    bool waitForHeld(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void releaseHeld();

    // The time spent inside the handlers so far (what a benchmark takes off the client's time).
    std::chrono::nanoseconds handlerTime() const;

    // Requests seen, by method and table ("GET", "library_recordings").
    std::size_t count(const std::string& method, const std::string& table) const;
    std::vector<LocalHttpServer::Request> requests(const std::string& table) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestPeers
