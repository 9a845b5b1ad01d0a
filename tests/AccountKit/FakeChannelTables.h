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

// The team channels' backend as the channel client meets it, under "/rest/v1" of the fake
// backend's server: the sixteen channel tables in memory and the channel procedures under
// "rpc/". Written from the wire formats alone (PostgREST filters "eq.", "neq.", "is.null",
// "not.is.null", "in.(…)", "gte.", "lt.", an "or" group; "order", "limit", "select",
// "on_conflict"; Prefer "return=representation" and "resolution=merge-duplicates"), so a wrong
// key in a client is refused or ignored here rather than mirrored.
//
// Rules, for the user of the request's token (an invalid or expired token gets 401):
// - anyone may create a channel they own; every other row is visible only to the members of its
//   channel (a channel also to its owner): a stranger reads [], an insert of theirs gets 403 with
//   code "42501", a PATCH or DELETE of theirs matches nothing;
// - channel update and delete, member inserts (the owner may add themself, only to a channel
//   with no members yet), roles, removals, meeting types (their auto-share and visibility with
//   them), lenses, invites, report kits and routines are for owners and admins; a member gets 403
//   with "42501";
// - a call session or a side whose visibility is "participants" or "private" is read only by its
//   participants and its creator (or sharer), "participants_admins" also by the admins;
// - analyses and reports are written only through their procedures ("rpc/claim_analysis_enrich"
//   for a participant, the creator or an admin; "rpc/generate_channel_report", which names its
//   caller as the author): a POST to their tables gets 403 with "42501";
// - "user_id", "created_by" and "shared_by" of an insert must be the caller (403 otherwise);
// - the unique keys give 409 with code "23505" on a duplicate insert, or merge with
//   "resolution=merge-duplicates"; an upserted call session keeps its stored "created_by".
// - an analysis is read by its audience ("inherit" the channel, "participants" the call's
//   participants, "owner_admins" its subject and the admins, "custom" its viewers and the
//   admins); a merge moves the source's sides (a member's side already in the target stays),
//   joins the participants and drops the source's analysis;
// - a request whose URL is longer than 8 KB gets 414, as servers and proxies commonly answer.
// Every request must carry the publishable key. Query values are read the way the real server
// reads them: a bare "+" is a space.
//
// Faults: a status for the next N replies, the next reply cut in the middle of its body, the next
// reply's body replaced, and replies held until released; the last three also for one route alone
// (a method, a path and perhaps one user), so that a program's other requests pass untouched.
class FakeChannelTables {
public:
    using Json = nlohmann::json;

    FakeChannelTables(LocalHttpServer& server, std::string publishableKey,
        std::function<std::optional<std::string>(const std::string& token)> userOfToken,
        std::function<std::optional<std::string>(const std::string& email)> userOfEmail);
    ~FakeChannelTables();
    FakeChannelTables(const FakeChannelTables&) = delete;
    FakeChannelTables& operator=(const FakeChannelTables&) = delete;

    // The stored rows of a table, in insertion order.
    std::vector<Json> rows(const std::string& table) const;
    // Stores a row as given (ids and times filled in when missing); returns it as stored.
    Json put(const std::string& table, Json row);
    // The bare number "rpc/server_now" answers with.
    void setServerNow(double millisecondsSince1970);

    // Whether the user may join a realtime topic: "channel:<id>" needs a membership of that
    // channel, "call:<session>" of the session's channel.
    bool mayJoin(const std::string& user, const std::string& topic) const;
    // Called after every stored insert (REST or procedure), with the table and the row; runs on
    // the server thread that stored it.
    void onInsert(std::function<void(const std::string& table, const Json& row)> listener);
    // Called after every REST update, once per changed row as stored after it (a soft delete is
    // one); runs on the server thread that stored it.
    void onUpdate(std::function<void(const std::string& table, const Json& row)> listener);

    // Faults, each for the replies after the call.
    // Every reply waits `delay` before it goes (zero for none), requests in parallel each
    // waiting on their own, as over a slow link. A shorter delay also shortens the waits of the
    // replies not yet gone (zero lets them go at once), as when the link recovers.
    void delayReplies(std::chrono::milliseconds delay);
    void failNext(std::size_t count, int status, std::string body = {});
    void cutNextReply();
    // The next successful reply's body, of the next request whose target (path and query) holds
    // `targetPart` when one is given.
    void replaceNextBody(std::string body, std::string targetPart = {});
    // The next reply waits (after the request was carried out) until `releaseHeld` or the server
    // stops.
    void holdNextReply();
    bool waitForHeld(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    void releaseHeld();

    // One route of the channel requests: its method, its path under "/rest/v1/"
    // ("channel_call_sessions", "rpc/claim_analysis_enrich") and, when given, the user whose
    // token it carries.
    struct Route {
        std::string method;
        std::string path;
        std::optional<std::string> user;
    };
    // The next successful reply of that route carries this body instead (a 204 goes as a 200);
    // calls queue, each for one reply.
    void replaceNextBodyOf(Route route, std::string body);
    // The next request of that route is carried out, then its reply waits as `holdNextReply`'s
    // does (`waitForHeld`, `releaseHeld`).
    void holdNextReplyOf(Route route);
    // The next request of that route is not carried out: it gets `status` with a PostgREST
    // error body of `code` and `message`, as the server's own refusal reads; calls queue.
    void failNextOf(Route route, int status, std::string code = "", std::string message = "Injected failure");
    // The next reply of that route is cut off in its middle, as `cutNextReply`'s is; calls queue.
    void cutNextReplyOf(Route route);

    // The channel requests seen, in order (tables and procedures).
    std::vector<LocalHttpServer::Request> requests() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestPeers
