#include <AccountKit/FakeChannelStore.h>

#include <algorithm>
#include <thread>

#include <Support/Date.h>
#include <Support/Url.h>

namespace TestPeers {

namespace {

using Json = nlohmann::json;

const char* const channelTables[]
    = { "channels", "channel_members", "channel_messages", "channel_tasks", "channel_meeting_types", "channel_lenses",
          "channel_pages", "channel_invites", "channel_meetings", "channel_call_sessions", "channel_recordings",
          "channel_seen", "channel_session_analyses", "channel_routines", "channel_report_kits", "channel_reports" };

const char* const procedures[] = { "lookup_profile_by_email", "join_session", "merge_sessions", "channel_dashboard",
    "mark_seen", "server_now", "claim_analysis_enrich", "claim_channel_routine", "confirm_channel_routine",
    "claim_report_kit", "confirm_report_kit", "generate_channel_report" };

// Tables whose writes only owners and admins make.
const std::set<std::string> adminTables { "channel_members", "channel_meeting_types", "channel_lenses",
    "channel_invites", "channel_report_kits", "channel_routines" };

// The unique keys (besides "id").
const std::map<std::string, std::vector<std::string>> uniqueKeys {
    { "channel_members", { "channel_id", "user_id" } },
    { "channel_invites", { "channel_id", "email" } },
    { "channel_pages", { "channel_id" } },
    { "channel_call_sessions", { "meeting_id" } },
    { "channel_recordings", { "session_id", "shared_by" } },
    { "channel_routines", { "channel_id", "kind" } },
    { "channel_seen", { "channel_id", "user_id" } },
    { "channel_session_analyses", { "session_id" } },
};

// The time column each table stamps on insert.
const std::map<std::string, std::vector<std::string>> stampedColumns {
    { "channels", { "created_at" } },
    { "channel_members", { "added_at" } },
    { "channel_messages", { "created_at" } },
    { "channel_tasks", { "created_at", "updated_at" } },
    { "channel_meeting_types", { "created_at" } },
    { "channel_lenses", { "created_at" } },
    { "channel_invites", { "created_at" } },
    { "channel_meetings", { "created_at" } },
    { "channel_call_sessions", { "created_at", "started_at" } },
    { "channel_recordings", { "created_at" } },
    { "channel_report_kits", { "created_at" } },
    { "channel_reports", { "generated_at" } },
};

// Tables written only through their procedures (the analysis claim, the report generation), so
// that the procedures' checks of who may write them cannot be gone around.
const std::set<std::string> procedureWritten { "channel_session_analyses", "channel_reports" };

constexpr std::size_t maxTargetLength = 8 * 1024;
const std::set<std::string> keyless { "channel_members", "channel_pages", "channel_seen", "channel_session_analyses" };

std::optional<std::string> item(const ChannelQuery& query, const std::string& name)
{
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return std::nullopt;
}

bool meets(const FakeChannelTables::Route& route, const LocalHttpServer::Request& request, const std::string& path,
    const std::optional<std::string>& user)
{
    return route.method == request.method && route.path == path && (!route.user || route.user == user);
}

bool wantsRepresentation(const LocalHttpServer::Request& request)
{
    return request.headers.value("Prefer").value_or("").find("return=representation") != std::string::npos;
}

} // namespace

FakeChannelTables::Impl::Impl(LocalHttpServer& server, std::string publishableKey,
    std::function<std::optional<std::string>(const std::string&)> userOfToken,
    std::function<std::optional<std::string>(const std::string&)> userOfEmail)
    : server(server)
    , publishableKey(std::move(publishableKey))
    , userOfToken(std::move(userOfToken))
    , userOfEmail(std::move(userOfEmail))
{
    for (const char* table : channelTables) {
        route("GET", table, &Impl::select, table);
        route("POST", table, &Impl::insert, table);
        route("PATCH", table, &Impl::update, table);
        route("DELETE", table, &Impl::remove, table);
    }
    for (const char* name : procedures)
        route("POST", std::string("rpc/") + name, &Impl::procedure, name);
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::json(int status, const Json& body)
{
    Reply reply { .status = status };
    reply.headers.set("Content-Type", "application/json");
    reply.body = body.dump();
    return reply;
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::error(
    int status, const std::string& code, const std::string& message)
{
    Json body { { "message", message }, { "details", nullptr }, { "hint", nullptr } };
    body["code"] = code.empty() ? Json(nullptr) : Json(code);
    return json(status, body);
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::empty(int status)
{
    return Reply { .status = status };
}

FakeChannelTables::Impl::Query FakeChannelTables::Impl::query(const Request& request)
{
    Query items;
    const auto mark = request.target.find('?');
    if (mark == std::string::npos)
        return items;
    const auto text = request.target.substr(mark + 1);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto amp = text.find('&', start);
        auto piece = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        // As the real server reads a query: a bare "+" is a space.
        std::replace(piece.begin(), piece.end(), '+', ' ');
        const auto equals = piece.find('=');
        if (!piece.empty())
            items.emplace_back(Support::percentDecode(piece.substr(0, equals)),
                equals == std::string::npos ? std::string() : Support::percentDecode(piece.substr(equals + 1)));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return items;
}

std::string FakeChannelTables::Impl::nextID(const std::string& table)
{
    return table.substr(table.find('_') == std::string::npos ? 0 : table.find('_') + 1) + "-"
        + std::to_string(++counter);
}

std::string FakeChannelTables::Impl::nextTime()
{
    // Strictly increasing, so that "created_at" orders rows as they were made.
    static const auto base = Support::Date::now();
    return base.addingSeconds(static_cast<double>(++counter) / 1000).iso8601WithMicroseconds();
}

const Json* FakeChannelTables::Impl::channel(const std::string& id) const
{
    const auto found = tables.find("channels");
    if (found == tables.end())
        return nullptr;
    for (const auto& row : found->second)
        if (row.value("id", "") == id)
            return &row;
    return nullptr;
}

std::optional<std::string> FakeChannelTables::Impl::channelOf(const std::string& table, const Json& row) const
{
    return columnText(row, table == "channels" ? "id" : "channel_id");
}

bool FakeChannelTables::Impl::isMember(const std::string& user, const std::string& channelID) const
{
    const auto found = tables.find("channel_members");
    if (found == tables.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
        [&](const Json& row) { return row.value("channel_id", "") == channelID && row.value("user_id", "") == user; });
}

bool FakeChannelTables::Impl::isAdmin(const std::string& user, const std::string& channelID) const
{
    const auto* owned = channel(channelID);
    if (owned != nullptr && owned->value("owner_id", "") == user)
        return true;
    const auto found = tables.find("channel_members");
    if (found == tables.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](const Json& row) {
        const auto role = row.value("role", "");
        return row.value("channel_id", "") == channelID && row.value("user_id", "") == user
            && (role == "owner" || role == "admin");
    });
}

bool FakeChannelTables::Impl::canSee(const std::string& user, const std::string& table, const Json& row) const
{
    const auto channelID = channelOf(table, row);
    if (!channelID)
        return false;
    if (table == "channels" && row.value("owner_id", "") == user)
        return true;
    if (!isMember(user, *channelID))
        return false;
    if (table == "channel_session_analyses")
        return mayReadAnalysis(user, *channelID, row);
    // A call kept to its participants (and, for "participants_admins", the admins) is not read
    // by the rest of the channel, nor are its sides.
    if (table == "channel_call_sessions" || table == "channel_recordings") {
        const auto visibility = row.value("visibility", "channel");
        if (visibility == "participants" || visibility == "private" || visibility == "participants_admins") {
            const auto participants = row.value("participants", Json::array());
            const bool listed = std::find(participants.begin(), participants.end(), user) != participants.end();
            const bool own = row.value(table == "channel_recordings" ? "shared_by" : "created_by", "") == user;
            return listed || own || (visibility == "participants_admins" && isAdmin(user, *channelID));
        }
    }
    return true;
}

// An analysis follows its own audience: "inherit" whoever may read its call, "participants" the
// call's participants, "owner_admins" its subject and the channel's admins, "custom" its viewers
// and the admins, who keep it so that an admin's choice of people never hides it from the admin;
// an unknown audience reads as "custom".
bool FakeChannelTables::Impl::mayReadAnalysis(
    const std::string& user, const std::string& channelID, const Json& row) const
{
    const auto visibility = row.value("visibility", "inherit");
    if (visibility == "inherit")
        return true;
    const bool admin = isAdmin(user, channelID);
    if (visibility == "participants") {
        const auto sessions = tables.find("channel_call_sessions");
        if (sessions == tables.end())
            return false;
        for (const auto& session : sessions->second) {
            if (session.value("id", "") != row.value("session_id", ""))
                continue;
            const auto participants = session.value("participants", Json::array());
            return std::find(participants.begin(), participants.end(), user) != participants.end();
        }
        return false;
    }
    if (admin)
        return true;
    if (visibility == "owner_admins")
        return row.contains("subject_id") && row["subject_id"].is_string() && row["subject_id"] == user;
    const auto viewers = row.value("viewers", Json::array());
    return std::find(viewers.begin(), viewers.end(), user) != viewers.end();
}

Json* FakeChannelTables::Impl::find(const std::string& table, const std::string& column, const std::string& value)
{
    for (auto& row : tables[table])
        if (columnText(row, column) == value)
            return &row;
    return nullptr;
}

Json& FakeChannelTables::Impl::insertRow(
    const std::string& table, Json row, std::vector<std::pair<std::string, Json>>& inserted)
{
    if (!keyless.count(table) && !row.contains("id"))
        row["id"] = nextID(table);
    if (const auto stamped = stampedColumns.find(table); stamped != stampedColumns.end())
        for (const auto& column : stamped->second)
            if (!row.contains(column) || row[column].is_null())
                row[column] = nextTime();
    auto& rows = tables[table];
    rows.push_back(std::move(row));
    inserted.emplace_back(table, rows.back());
    return rows.back();
}

void FakeChannelTables::Impl::route(const std::string& method, const std::string& path,
    Reply (Impl::*handler)(const Request&, const std::string&, const std::string&), const std::string& name)
{
    server.on(method, "/rest/v1/" + path, [this, handler, name, path](const Request& request) {
        std::optional<Reply> fault;
        bool cut = false;
        std::optional<std::string> replaced;
        std::vector<std::pair<std::string, Json>> inserted;
        std::vector<std::pair<std::string, Json>> updated;
        std::vector<std::function<void(const std::string&, const Json&)>> listeners;
        std::vector<std::function<void(const std::string&, const Json&)>> changeListeners;
        Reply reply;
        const auto arrived = std::chrono::steady_clock::now();
        std::chrono::milliseconds delay { 0 };
        {
            std::unique_lock lock(mutex);
            delay = replyDelay;
            seen.push_back(request);
            const auto header = request.headers.value("Authorization").value_or("");
            const auto user = header.rfind("Bearer ", 0) == 0 ? userOfToken(header.substr(7)) : std::nullopt;
            bool hold = std::exchange(holdNext, false);
            if (const auto routed = std::find_if(routedHolds.begin(), routedHolds.end(),
                    [&](const Route& route) { return meets(route, request, path, user); });
                routed != routedHolds.end()) {
                routedHolds.erase(routed);
                hold = true;
            }
            if (failCount > 0) {
                --failCount;
                fault = Reply { .status = failStatus, .body = failBody };
                fault->headers.set("Content-Type", "application/json");
            } else if (const auto routed = std::find_if(routedFailures.begin(), routedFailures.end(),
                           [&](const auto& failure) { return meets(failure.first, request, path, user); });
                       routed != routedFailures.end()) {
                fault = routed->second;
                routedFailures.erase(routed);
            }
            if (fault) {
                reply = *fault;
            } else if (request.target.size() > maxTargetLength) {
                // What servers and proxies commonly do with a URL past 8 KB.
                reply = error(414, "", "URI Too Long");
            } else if (request.headers.value("apikey") != publishableKey) {
                reply = error(401, "", "Invalid API key");
            } else {
                if (!user) {
                    reply = error(401, "PGRST301", "JWT expired");
                } else {
                    pendingInserts.clear();
                    pendingUpdates.clear();
                    reply = (this->*handler)(request, name, *user);
                    inserted = std::move(pendingInserts);
                    updated = std::move(pendingUpdates);
                    pendingInserts.clear();
                    pendingUpdates.clear();
                    if (reply.status >= 200 && reply.status < 300) {
                        if (replacement && request.target.find(replacementTarget) != std::string::npos)
                            replaced = std::exchange(replacement, std::nullopt);
                        if (const auto routed = std::find_if(routedReplacements.begin(), routedReplacements.end(),
                                [&](const auto& fault) { return meets(fault.first, request, path, user); });
                            routed != routedReplacements.end()) {
                            replaced = routed->second;
                            routedReplacements.erase(routed);
                        }
                    }
                }
            }
            cut = std::exchange(cutNext, false);
            if (const auto routed = std::find_if(routedCuts.begin(), routedCuts.end(),
                    [&](const Route& route) { return meets(route, request, path, user); });
                routed != routedCuts.end()) {
                routedCuts.erase(routed);
                cut = true;
            }
            listeners = insertListeners;
            changeListeners = updateListeners;
            if (hold) {
                held = true;
                const auto generation = releases;
                changed.notify_all();
                changed.wait(lock, [&] { return releases != generation; });
                held = false;
            }
        }
        if (delay.count() > 0) {
            // The delay of its arrival; a shorter one set meanwhile lets it go sooner.
            std::unique_lock lock(mutex);
            const auto due = [&] { return arrived + std::min(delay, replyDelay); };
            while (std::chrono::steady_clock::now() < due())
                changed.wait_until(lock, due());
        }
        for (const auto& [table, row] : inserted)
            for (const auto& listener : listeners)
                listener(table, row);
        for (const auto& [table, row] : updated)
            for (const auto& listener : changeListeners)
                listener(table, row);
        if (replaced) {
            reply.body = *replaced;
            // A 204 carries no body; the replaced one goes as a 200.
            if (reply.status == 204)
                reply.status = 200;
        }
        if (cut) {
            reply.ending = LocalHttpServer::Ending::dropConnection;
            if (reply.body.size() < 2)
                reply.body = R"([{"cut":"a body cut in its middle, padded so that half of it goes"}])";
        }
        return reply;
    });
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::select(
    const Request& request, const std::string& table, const std::string& user)
{
    const auto items = query(request);
    // The rows are copied only once picked: a big table is read for every page of it.
    std::vector<const Json*> rows;
    for (const auto& row : tables[table])
        if (canSee(user, table, row) && matchesFilters(row, items))
            rows.push_back(&row);
    if (const auto order = item(items, "order")) {
        // "a.desc,b.asc": later keys break the ties of earlier ones.
        std::vector<std::pair<std::string, bool>> keys;
        std::size_t start = 0;
        while (start <= order->size()) {
            const auto comma = order->find(',', start);
            const auto key = order->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const auto dot = key.rfind('.');
            keys.emplace_back(key.substr(0, dot), dot != std::string::npos && key.substr(dot + 1) == "desc");
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Each row's values of the keys, read once rather than at every comparison.
        struct Keyed {
            const Json* row;
            std::vector<std::optional<ColumnValue>> values;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (const auto* row : rows) {
            Keyed each { row, {} };
            for (const auto& key : keys) {
                auto text = columnText(*row, key.first);
                each.values.push_back(text ? std::optional(columnValue(std::move(*text))) : std::nullopt);
            }
            keyed.push_back(std::move(each));
        }
        std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const auto& left = a.values[k];
                const auto& right = b.values[k];
                if (!left || !right) {
                    if (left.has_value() != right.has_value())
                        return left.has_value();
                    continue;
                }
                const int order = compareColumnValues(*left, *right);
                if (order != 0)
                    return keys[k].second ? order > 0 : order < 0;
            }
            return false;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            rows[i] = keyed[i].row;
    }
    if (const auto limit = item(items, "limit"); limit && rows.size() > std::stoul(*limit))
        rows.resize(std::stoul(*limit));
    const auto columns = item(items, "select").value_or("*");
    Json body = Json::array();
    for (const auto* picked : rows) {
        const auto& row = *picked;
        if (columns == "*") {
            body.push_back(row);
            continue;
        }
        Json projected = Json::object();
        std::size_t start = 0;
        while (start <= columns.size()) {
            const auto comma = columns.find(',', start);
            const auto column = columns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (row.contains(column))
                projected[column] = row.at(column);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        body.push_back(projected);
    }
    return json(200, body);
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::insert(
    const Request& request, const std::string& table, const std::string& user)
{
    const auto parsed = Json::parse(request.body, nullptr, false);
    if (!parsed.is_object() && !parsed.is_array())
        return error(400, "PGRST102", "Empty or invalid json");
    const auto items = query(request);
    const bool merge
        = request.headers.value("Prefer").value_or("").find("resolution=merge-duplicates") != std::string::npos;
    const auto conflict = item(items, "on_conflict");
    Json written = Json::array();
    for (const auto& row : parsed.is_array() ? parsed : Json::array({ parsed })) {
        if (!row.is_object())
            return error(400, "PGRST102", "Empty or invalid json");
        if (procedureWritten.count(table))
            return error(403, "42501", "permission denied for table " + table);
        for (const char* column : { "user_id", "created_by", "shared_by" }) {
            if (table == "channel_members" && std::string(column) == "user_id")
                continue;
            if (row.contains(column) && columnText(row, column) != user)
                return error(403, "42501", "new row violates row-level security policy");
        }
        const auto channelID = table == "channels" ? std::optional<std::string>() : columnText(row, "channel_id");
        if (table == "channels") {
            if (columnText(row, "owner_id") != user)
                return error(403, "42501", "new row violates row-level security policy");
        } else if (!channelID || channel(*channelID) == nullptr) {
            return error(403, "42501", "new row violates row-level security policy");
        } else if (adminTables.count(table)) {
            // The owner adds themself only to a channel that has no members yet (the one just
            // made): a creator since removed does not come back by it.
            const auto& memberRows = tables["channel_members"];
            const bool noMembers = std::none_of(memberRows.begin(), memberRows.end(),
                [&](const Json& stored) { return stored.value("channel_id", "") == *channelID; });
            const bool addsThemself = table == "channel_members" && columnText(row, "user_id") == user;
            const bool ownerAddsThemself
                = addsThemself && channel(*channelID)->value("owner_id", "") == user && noMembers;
            if (addsThemself ? !ownerAddsThemself : !isAdmin(user, *channelID))
                return error(403, "42501", "new row violates row-level security policy");
        } else if (!isMember(user, *channelID)) {
            return error(403, "42501", "new row violates row-level security policy");
        }
        Json* existing = nullptr;
        if (const auto key = uniqueKeys.find(table); key != uniqueKeys.end()) {
            for (auto& stored : tables[table]) {
                bool same = true;
                for (const auto& column : key->second) {
                    const auto value = columnText(row, column);
                    same = same && value && columnText(stored, column) == value;
                }
                if (same) {
                    existing = &stored;
                    break;
                }
            }
        }
        if (existing != nullptr) {
            if (!merge || !conflict)
                return error(409, "23505", "duplicate key value violates unique constraint");
            for (const auto& [key, value] : row.items()) {
                // The stored creator stays: an upsert by another member does not take the session over.
                if (table == "channel_call_sessions" && key == "created_by")
                    continue;
                (*existing)[key] = value;
            }
            written.push_back(*existing);
            continue;
        }
        written.push_back(insertRow(table, row, pendingInserts));
    }
    if (wantsRepresentation(request))
        return json(201, written);
    return empty(201);
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::update(
    const Request& request, const std::string& table, const std::string& user)
{
    const auto changes = Json::parse(request.body, nullptr, false);
    if (!changes.is_object())
        return error(400, "PGRST102", "Empty or invalid json");
    const auto items = query(request);
    std::vector<Json*> matched;
    for (auto& row : tables[table])
        if (canSee(user, table, row) && matchesFilters(row, items))
            matched.push_back(&row);
    for (auto* row : matched) {
        const auto channelID = channelOf(table, *row).value_or("");
        if ((table == "channels" || adminTables.count(table)) && !isAdmin(user, channelID))
            return error(403, "42501", "permission denied for table " + table);
        if (table == "channel_call_sessions" && changes.contains("visibility")
            && row->value("visibility", "") == "private" && row->value("participants", Json::array()).size() == 2)
            return error(400, "P0001", "Cannot change visibility of a private 1:1 session");
    }
    // An analysis's audience is set by admins only; anyone else's update matches nothing.
    if (table == "channel_session_analyses")
        std::erase_if(matched, [&](Json* row) { return !isAdmin(user, channelOf(table, *row).value_or("")); });
    Json written = Json::array();
    for (auto* row : matched) {
        for (const auto& [key, value] : changes.items())
            (*row)[key] = value;
        written.push_back(*row);
        pendingUpdates.emplace_back(table, *row);
    }
    if (wantsRepresentation(request))
        return json(200, written);
    return empty(204);
}

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::remove(
    const Request& request, const std::string& table, const std::string& user)
{
    const auto items = query(request);
    auto& rows = tables[table];
    Json removed = Json::array();
    for (const auto& row : rows) {
        if (!canSee(user, table, row) || !matchesFilters(row, items))
            continue;
        if ((table == "channels" || adminTables.count(table)) && !isAdmin(user, channelOf(table, row).value_or("")))
            return error(403, "42501", "permission denied for table " + table);
        removed.push_back(row);
    }
    std::erase_if(
        rows, [&](const Json& row) { return std::find(removed.begin(), removed.end(), row) != removed.end(); });
    if (wantsRepresentation(request))
        return json(200, removed);
    return empty(204);
}

// --- The public face ---

FakeChannelTables::FakeChannelTables(LocalHttpServer& server, std::string publishableKey,
    std::function<std::optional<std::string>(const std::string& token)> userOfToken,
    std::function<std::optional<std::string>(const std::string& email)> userOfEmail)
    : impl_(std::make_unique<Impl>(server, std::move(publishableKey), std::move(userOfToken), std::move(userOfEmail)))
{
}

FakeChannelTables::~FakeChannelTables()
{
    releaseHeld();
}

std::vector<nlohmann::json> FakeChannelTables::rows(const std::string& table) const
{
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->tables.find(table);
    return found == impl_->tables.end() ? std::vector<Json> {} : found->second;
}

nlohmann::json FakeChannelTables::put(const std::string& table, Json row)
{
    std::vector<std::pair<std::string, Json>> inserted;
    std::lock_guard lock(impl_->mutex);
    return impl_->insertRow(table, std::move(row), inserted);
}

void FakeChannelTables::setServerNow(double millisecondsSince1970)
{
    std::lock_guard lock(impl_->mutex);
    impl_->serverNowMs = millisecondsSince1970;
}

bool FakeChannelTables::mayJoin(const std::string& user, const std::string& topic) const
{
    std::lock_guard lock(impl_->mutex);
    if (topic.rfind("channel:", 0) == 0)
        return impl_->isMember(user, topic.substr(8));
    if (topic.rfind("call:", 0) == 0) {
        for (const auto& row : impl_->tables["channel_call_sessions"])
            if (row.value("id", "") == topic.substr(5))
                return impl_->isMember(user, row.value("channel_id", ""));
    }
    return false;
}

void FakeChannelTables::onInsert(std::function<void(const std::string& table, const Json& row)> listener)
{
    std::lock_guard lock(impl_->mutex);
    impl_->insertListeners.push_back(std::move(listener));
}

void FakeChannelTables::onUpdate(std::function<void(const std::string& table, const Json& row)> listener)
{
    std::lock_guard lock(impl_->mutex);
    impl_->updateListeners.push_back(std::move(listener));
}

void FakeChannelTables::failNext(std::size_t count, int status, std::string body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->failCount = count;
    impl_->failStatus = status;
    impl_->failBody = std::move(body);
}

void FakeChannelTables::cutNextReply()
{
    std::lock_guard lock(impl_->mutex);
    impl_->cutNext = true;
}

void FakeChannelTables::replaceNextBody(std::string body, std::string targetPart)
{
    std::lock_guard lock(impl_->mutex);
    impl_->replacement = std::move(body);
    impl_->replacementTarget = std::move(targetPart);
}

void FakeChannelTables::replaceNextBodyOf(Route route, std::string body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routedReplacements.emplace_back(std::move(route), std::move(body));
}

void FakeChannelTables::holdNextReplyOf(Route route)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routedHolds.push_back(std::move(route));
}

void FakeChannelTables::failNextOf(Route route, int status, std::string code, std::string message)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routedFailures.emplace_back(std::move(route), Impl::error(status, code, message));
}

void FakeChannelTables::cutNextReplyOf(Route route)
{
    std::lock_guard lock(impl_->mutex);
    impl_->routedCuts.push_back(std::move(route));
}

void FakeChannelTables::delayReplies(std::chrono::milliseconds delay)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->replyDelay = delay;
    }
    impl_->changed.notify_all();
}

void FakeChannelTables::holdNextReply()
{
    std::lock_guard lock(impl_->mutex);
    impl_->holdNext = true;
}

bool FakeChannelTables::waitForHeld(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->held; });
}

void FakeChannelTables::releaseHeld()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->holdNext = false;
        impl_->routedHolds.clear();
        ++impl_->releases;
    }
    impl_->changed.notify_all();
}

std::vector<LocalHttpServer::Request> FakeChannelTables::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

} // namespace TestPeers
