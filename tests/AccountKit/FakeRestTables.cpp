#include <AccountKit/FakeRestTables.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <Support/Date.h>
#include <Support/Url.h>

namespace TestPeers {

namespace {

using Json = nlohmann::json;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;

const char* const libraryTables[] = { "library_recordings", "library_chat_conversations", "library_chat_messages",
    "library_folders", "library_dictionary", "library_meta" };

Reply status(int code, std::string message = {})
{
    Reply reply { .status = code };
    if (!message.empty()) {
        reply.headers.set("Content-Type", "application/json");
        reply.body = Json { { "message", message } }.dump();
    }
    return reply;
}

std::optional<Support::Date> timeOf(const Json& row)
{
    const auto found = row.find("updated_at");
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    return Support::Date::parseIso8601(found->get<std::string>());
}

// "(updated_at.gt.T,and(updated_at.eq.T,id.gt."ID"))" → (T, ID).
std::optional<std::pair<Support::Date, std::string>> parseKeyset(const std::string& value)
{
    static const std::string head = "(updated_at.gt.";
    if (value.rfind(head, 0) != 0)
        return std::nullopt;
    const auto comma = value.find(',', head.size());
    if (comma == std::string::npos)
        return std::nullopt;
    const auto time = Support::Date::parseIso8601(value.substr(head.size(), comma - head.size()));
    const std::string middle = ",and(updated_at.eq." + value.substr(head.size(), comma - head.size()) + ",id.gt.\"";
    if (!time || value.compare(comma, middle.size(), middle) != 0)
        return std::nullopt;
    std::string id;
    std::size_t at = comma + middle.size();
    for (; at < value.size() && value[at] != '"'; ++at) {
        if (value[at] == '\\' && at + 1 < value.size())
            ++at;
        id.push_back(value[at]);
    }
    if (value.substr(at) != "\"))")
        return std::nullopt;
    return std::pair { *time, id };
}

// `in.("a","b",c)` → the ids: quoted ones with a backslash before `"` and `\`, unquoted ones up to
// the next comma. None for any other form.
std::optional<std::set<std::string>> parseIdList(const std::string& value)
{
    static const std::string head = "in.(";
    if (value.rfind(head, 0) != 0 || value.size() < head.size() + 1 || value.back() != ')')
        return std::nullopt;
    std::set<std::string> ids;
    const std::string list = value.substr(head.size(), value.size() - head.size() - 1);
    std::size_t at = 0;
    while (at < list.size()) {
        std::string id;
        if (list[at] == '"') {
            ++at;
            for (; at < list.size() && list[at] != '"'; ++at) {
                if (list[at] == '\\' && at + 1 < list.size())
                    ++at;
                id.push_back(list[at]);
            }
            if (at >= list.size())
                return std::nullopt; // unterminated
            ++at;
        } else {
            for (; at < list.size() && list[at] != ','; ++at) {
                if (list[at] == '"' || list[at] == '(' || list[at] == ')')
                    return std::nullopt; // reserved outside quotes
                id.push_back(list[at]);
            }
        }
        ids.insert(std::move(id));
        if (at < list.size()) {
            if (list[at] != ',')
                return std::nullopt;
            ++at;
            if (at == list.size())
                return std::nullopt; // a trailing comma
        }
    }
    return ids;
}

// "id,updated_at" → the column names; none for an empty name.
std::optional<std::vector<std::string>> parseColumns(const std::string& value)
{
    std::vector<std::string> columns;
    std::size_t start = 0;
    while (true) {
        const auto comma = value.find(',', start);
        auto name = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name.empty())
            return std::nullopt;
        columns.push_back(std::move(name));
        if (comma == std::string::npos)
            return columns;
        start = comma + 1;
    }
}

} // namespace

class FakeRestTables::Impl {
public:
    struct Stored {
        std::string owner;
        Support::Date updatedAt;
        Json row;
    };

    LocalHttpServer& server;
    std::string publishableKey;
    std::function<std::optional<std::string>(const std::string&)> userOfToken;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, std::map<std::string, Stored>> tables;
    std::map<std::string, Stored> devices;
    std::vector<Json> metrics;
    std::size_t failCount = 0;
    int failStatus = 500;
    std::chrono::milliseconds delay { 0 };
    bool cutNext = false;
    std::map<std::string, std::string> nextBodies;
    bool holdNext = false;
    bool held = false;
    std::uint64_t releases = 0;
    std::chrono::nanoseconds handled { 0 };

    Impl(LocalHttpServer& s, std::string key, std::function<std::optional<std::string>(const std::string&)> user)
        : server(s)
        , publishableKey(std::move(key))
        , userOfToken(std::move(user))
    {
    }

    std::optional<std::string> userOf(const Request& request) const
    {
        const auto header = request.headers.value("Authorization");
        if (!header || header->rfind("Bearer ", 0) != 0)
            return std::nullopt;
        return userOfToken(header->substr(7));
    }

    static std::vector<Support::QueryItem> query(const Request& request)
    {
        const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
        return url ? url->queryItems() : std::vector<Support::QueryItem> {};
    }

    void route(const std::string& method, const std::string& table,
        Reply (Impl::*handler)(const Request&, const std::string&, const std::string&))
    {
        server.on(method, "/rest/v1/" + table, [this, handler, table](const Request& request) {
            if (request.headers.value("apikey") != publishableKey)
                return status(401, "Invalid API key");
            std::optional<Reply> fault;
            std::chrono::milliseconds wait { 0 };
            bool cut = false;
            {
                std::lock_guard lock(mutex);
                wait = delay;
                if (failCount > 0) {
                    --failCount;
                    fault = status(failStatus, "injected");
                }
                cut = std::exchange(cutNext, false);
            }
            if (wait.count() > 0)
                std::this_thread::sleep_for(wait);
            const auto began = std::chrono::steady_clock::now();
            const auto user = userOf(request);
            Reply reply = fault ? *fault : !user ? status(401, "JWT expired") : (this->*handler)(request, table, *user);
            {
                std::lock_guard lock(mutex);
                handled += std::chrono::steady_clock::now() - began;
            }
            if (cut) {
                reply.ending = LocalHttpServer::Ending::dropConnection;
                if (reply.body.size() < 2)
                    reply.body = R"({"cut":"short body padded so that half of it is sent"})";
            }
            return reply;
        });
    }

    // Called after a write was stored: waits while the test holds it.
    void holdIfAsked()
    {
        std::unique_lock lock(mutex);
        if (!std::exchange(holdNext, false))
            return;
        held = true;
        const auto generation = releases;
        changed.notify_all();
        changed.wait(lock, [&] { return releases != generation; });
        held = false;
    }

    Reply upsert(const Request& request, const std::string& table, const std::string& user)
    {
        const bool meta = table == "library_meta";
        std::optional<std::string> conflict;
        for (const auto& item : query(request))
            if (item.name == "on_conflict")
                conflict = item.value;
        if (conflict != std::optional<std::string>(meta ? "user_id" : "id")
            || request.headers.value("Prefer").value_or("").find("resolution=merge-duplicates") == std::string::npos)
            return status(400, "upserts need on_conflict and merge-duplicates");
        const auto body = Json::parse(request.body, nullptr, false);
        if (!body.is_array())
            return status(400, "the body is not an array");
        {
            std::lock_guard lock(mutex);
            auto& rows = tables[table];
            for (const auto& row : body) {
                if (!row.is_object() || !timeOf(row) || (!meta && !row.contains("id")) || !row.contains("updated_at"))
                    return status(400, "a row is malformed");
                if (!meta) {
                    const auto found = rows.find(row["id"].get<std::string>());
                    if (found != rows.end() && found->second.owner != user)
                        return status(403, "row-level security");
                }
            }
            for (const auto& row : body) {
                const auto key = meta ? user : row["id"].get<std::string>();
                const auto time = *timeOf(row);
                auto found = rows.find(key);
                if (found == rows.end()) {
                    Json stored = row;
                    stored["user_id"] = user;
                    rows.emplace(key, Stored { user, time, std::move(stored) });
                } else if (time > found->second.updatedAt) {
                    // Merge: columns the upsert does not name keep their values.
                    for (const auto& [name, value] : row.items())
                        found->second.row[name] = value;
                    found->second.updatedAt = time;
                }
            }
        }
        holdIfAsked();
        return status(201);
    }

    // A tombstone: `id=eq.ID&updated_at=lt.T` with the columns to set. Only a row of the user's
    // own that is older than T changes; matching no row (another user's rows are not seen) is a
    // success too.
    Reply patch(const Request& request, const std::string& table, const std::string& user)
    {
        std::optional<std::string> id;
        std::optional<Support::Date> before;
        for (const auto& item : query(request)) {
            const auto value = item.value.value_or("");
            if (item.name == "id" && value.rfind("eq.", 0) == 0) {
                id = value.substr(3);
            } else if (item.name == "updated_at" && value.rfind("lt.", 0) == 0) {
                before = Support::Date::parseIso8601(value.substr(3));
                if (!before)
                    return status(400, "bad time");
            } else {
                return status(400, "unknown query item");
            }
        }
        const auto body = Json::parse(request.body, nullptr, false);
        if (!id || !before || !body.is_object() || !timeOf(body) || body.contains("id"))
            return status(400, "a tombstone names its id, its time and the columns to set");
        {
            std::lock_guard lock(mutex);
            auto& rows = tables[table];
            const auto found = rows.find(*id);
            if (found != rows.end() && found->second.owner == user && found->second.updatedAt < *before) {
                for (const auto& [name, value] : body.items())
                    found->second.row[name] = value;
                found->second.updatedAt = *timeOf(body);
            }
        }
        holdIfAsked();
        return status(204);
    }

    Reply select(const Request& request, const std::string& table, const std::string& user)
    {
        std::optional<Support::Date> after;
        std::optional<std::pair<Support::Date, std::string>> keyset;
        std::optional<std::set<std::string>> ids;
        std::optional<std::vector<std::string>> columns;
        std::size_t limit = SIZE_MAX;
        for (const auto& item : query(request)) {
            const auto value = item.value.value_or("");
            if (item.name == "updated_at" && value.rfind("gt.", 0) == 0) {
                after = Support::Date::parseIso8601(value.substr(3));
                if (!after)
                    return status(400, "bad time");
            } else if (item.name == "or") {
                keyset = parseKeyset(value);
                if (!keyset)
                    return status(400, "bad filter");
            } else if (item.name == "order") {
                if (value != "updated_at.asc,id.asc" && value != "updated_at.asc")
                    return status(400, "bad order");
            } else if (item.name == "limit") {
                limit = std::stoul(value);
            } else if (item.name == "id") {
                ids = parseIdList(value);
                if (!ids)
                    return status(400, "bad id list");
            } else if (item.name == "select") {
                columns = parseColumns(value);
                if (!columns)
                    return status(400, "bad select");
            } else {
                return status(400, "unknown query item");
            }
        }
        std::vector<const Stored*> matching;
        std::lock_guard lock(mutex);
        for (const auto& [key, stored] : tables[table]) {
            if (stored.owner != user)
                continue;
            const auto id = stored.row.value("id", std::string());
            if (after && !(stored.updatedAt > *after))
                continue;
            if (keyset
                && !(stored.updatedAt > keyset->first || (stored.updatedAt == keyset->first && id > keyset->second)))
                continue;
            if (ids && !ids->contains(id))
                continue;
            matching.push_back(&stored);
        }
        std::sort(matching.begin(), matching.end(), [](const Stored* a, const Stored* b) {
            return a->updatedAt != b->updatedAt ? a->updatedAt < b->updatedAt
                                                : a->row.value("id", std::string()) < b->row.value("id", std::string());
        });
        Json out = Json::array();
        for (std::size_t i = 0; i < matching.size() && i < limit; ++i) {
            if (!columns) {
                out.push_back(matching[i]->row);
                continue;
            }
            Json picked = Json::object();
            for (const auto& column : *columns) {
                const auto found = matching[i]->row.find(column);
                if (found == matching[i]->row.end())
                    return status(400, "column " + column + " does not exist");
                picked[column] = *found;
            }
            out.push_back(std::move(picked));
        }
        Reply reply { .status = 200, .body = out.dump() };
        if (const auto replaced = nextBodies.find(table); replaced != nextBodies.end()) {
            reply.body = std::move(replaced->second);
            nextBodies.erase(replaced);
        }
        reply.headers.set("Content-Type", "application/json");
        return reply;
    }

    Reply device(const Request& request, const std::string&, const std::string& user)
    {
        const auto body = Json::parse(request.body, nullptr, false);
        if (!body.is_array())
            return status(400, "the body is not an array");
        {
            std::lock_guard lock(mutex);
            for (const auto& row : body) {
                if (!row.is_object() || !row.contains("id") || row.value("user_id", std::string()) != user)
                    return status(403, "row-level security");
                const auto found = devices.find(row["id"].get<std::string>());
                if (found != devices.end() && found->second.owner != user)
                    return status(403, "row-level security");
            }
            for (const auto& row : body)
                devices[row["id"].get<std::string>()] = Stored { user, {}, row };
        }
        holdIfAsked();
        return status(201);
    }

    Reply metric(const Request& request, const std::string&, const std::string& user)
    {
        const auto body = Json::parse(request.body, nullptr, false);
        if (!body.is_array())
            return status(400, "the body is not an array");
        {
            std::lock_guard lock(mutex);
            for (auto row : body) {
                row["user_id"] = user;
                metrics.push_back(std::move(row));
            }
        }
        holdIfAsked();
        return status(201);
    }
};

FakeRestTables::FakeRestTables(LocalHttpServer& server, std::string publishableKey,
    std::function<std::optional<std::string>(const std::string& token)> userOfToken)
    : impl_(std::make_unique<Impl>(server, std::move(publishableKey), std::move(userOfToken)))
{
    for (const char* table : libraryTables) {
        impl_->route("POST", table, &Impl::upsert);
        impl_->route("GET", table, &Impl::select);
        impl_->route("PATCH", table, &Impl::patch);
    }
    impl_->route("POST", "devices", &Impl::device);
    impl_->route("POST", "dictation_metrics", &Impl::metric);
}

FakeRestTables::~FakeRestTables()
{
    releaseHeld();
}

std::vector<Json> FakeRestTables::rows(const std::string& table, const std::string& user) const
{
    std::vector<std::pair<std::pair<Support::Date, std::string>, Json>> sorted;
    {
        std::lock_guard lock(impl_->mutex);
        const auto found = impl_->tables.find(table);
        if (found != impl_->tables.end())
            for (const auto& [key, stored] : found->second)
                if (stored.owner == user)
                    sorted.push_back({ { stored.updatedAt, stored.row.value("id", std::string()) }, stored.row });
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Json> out;
    for (auto& [key, row] : sorted)
        out.push_back(std::move(row));
    return out;
}

std::vector<Json> FakeRestTables::liveRows(const std::string& table, const std::string& user) const
{
    auto all = rows(table, user);
    std::erase_if(all, [](const Json& row) { return row.value("deleted", false); });
    return all;
}

void FakeRestTables::put(const std::string& table, const std::string& user, Json row)
{
    const auto time = timeOf(row).value_or(Support::Date {});
    const auto key = table == "library_meta" ? user : row.value("id", std::string());
    row["user_id"] = user;
    std::lock_guard lock(impl_->mutex);
    impl_->tables[table][key] = Impl::Stored { user, time, std::move(row) };
}

std::vector<Json> FakeRestTables::devices() const
{
    std::lock_guard lock(impl_->mutex);
    std::vector<Json> out;
    for (const auto& [id, stored] : impl_->devices)
        out.push_back(stored.row);
    return out;
}

std::vector<Json> FakeRestTables::metrics() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->metrics;
}

void FakeRestTables::failNext(std::size_t count, int code)
{
    std::lock_guard lock(impl_->mutex);
    impl_->failCount = count;
    impl_->failStatus = code;
}

void FakeRestTables::delayReplies(std::chrono::milliseconds delay)
{
    std::lock_guard lock(impl_->mutex);
    impl_->delay = delay;
}

void FakeRestTables::cutNextReply()
{
    std::lock_guard lock(impl_->mutex);
    impl_->cutNext = true;
}

void FakeRestTables::replaceNextBody(const std::string& table, std::string body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->nextBodies[table] = std::move(body);
}

void FakeRestTables::holdNextWrite()
{
    std::lock_guard lock(impl_->mutex);
    impl_->holdNext = true;
}

bool FakeRestTables::waitForHeld(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->held; });
}

void FakeRestTables::releaseHeld()
{
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releases;
        impl_->holdNext = false;
    }
    impl_->changed.notify_all();
}

std::chrono::nanoseconds FakeRestTables::handlerTime() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->handled;
}

std::size_t FakeRestTables::count(const std::string& method, const std::string& table) const
{
    std::size_t n = 0;
    for (const auto& request : impl_->server.requests())
        if (request.method == method && request.path == "/rest/v1/" + table)
            ++n;
    return n;
}

std::vector<LocalHttpServer::Request> FakeRestTables::requests(const std::string& table) const
{
    std::vector<LocalHttpServer::Request> out;
    for (const auto& request : impl_->server.requests())
        if (request.path == "/rest/v1/" + table)
            out.push_back(request);
    return out;
}

} // namespace TestPeers
