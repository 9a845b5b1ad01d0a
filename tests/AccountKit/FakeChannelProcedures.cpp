#include <AccountKit/FakeChannelStore.h>

#include <algorithm>
#include <set>

namespace TestPeers {

namespace {

using Json = nlohmann::json;

std::string text(const Json& body, const char* key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

FakeChannelTables::Impl::Reply FakeChannelTables::Impl::procedure(
    const Request& request, const std::string& name, const std::string& user)
{
    const auto body = Json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return error(400, "PGRST102", "Empty or invalid json");

    if (name == "server_now")
        return json(200, serverNowMs);

    if (name == "lookup_profile_by_email") {
        const auto email = text(body, "p_email");
        const auto found = userOfEmail(email);
        if (!found)
            return json(200, Json::array());
        return json(200, Json::array({ { { "user_id", *found }, { "email", email } } }));
    }

    if (name == "mark_seen") {
        const auto channelID = text(body, "cid");
        if (!isMember(user, channelID))
            return error(403, "42501", "not a member of this channel");
        for (auto& row : tables["channel_seen"]) {
            if (row.value("channel_id", "") == channelID && row.value("user_id", "") == user) {
                row["last_seen_at"] = nextTime();
                return json(200, Json::array({ row }));
            }
        }
        auto& row = insertRow("channel_seen",
            { { "channel_id", channelID }, { "user_id", user }, { "last_seen_at", nextTime() } }, pendingInserts);
        return json(200, Json::array({ row }));
    }

    auto session = [&](const std::string& id) -> Json* {
        auto* row = find("channel_call_sessions", "id", id);
        return row != nullptr && isMember(user, row->value("channel_id", "")) ? row : nullptr;
    };

    if (name == "join_session") {
        auto* row = session(text(body, "sid"));
        if (row == nullptr)
            return error(404, "P0002", "No such session");
        auto participants = row->value("participants", Json::array());
        const bool listed = std::find(participants.begin(), participants.end(), user) != participants.end();
        if (row->value("visibility", "") == "private" && !listed)
            return error(400, "P0001", "Cannot join a private session");
        if (!listed)
            participants.push_back(user);
        (*row)["participants"] = participants;
        return empty(204);
    }

    if (name == "merge_sessions") {
        auto* from = session(text(body, "from_sid"));
        auto* into = session(text(body, "into_sid"));
        if (from == nullptr || into == nullptr)
            return error(404, "P0002", "No such session");
        const bool creator = from->value("created_by", "") == user && into->value("created_by", "") == user;
        if (!creator && !isAdmin(user, into->value("channel_id", "")))
            return error(400, "P0001", "Only the creator of both sessions or an admin can merge them");
        const auto fromID = from->value("id", "");
        const auto intoID = into->value("id", "");
        // A member's side already in the target stays; the source's other sides move over.
        std::set<std::string> sharers;
        for (const auto& recording : tables["channel_recordings"])
            if (recording.value("session_id", "") == intoID && !recording.contains("deleted_at"))
                sharers.insert(recording.value("shared_by", ""));
        for (auto& recording : tables["channel_recordings"])
            if (recording.value("session_id", "") == fromID && !sharers.contains(recording.value("shared_by", "")))
                recording["session_id"] = intoID;
        auto participants = into->value("participants", Json::array());
        for (const auto& member : from->value("participants", Json::array()))
            if (std::find(participants.begin(), participants.end(), member) == participants.end())
                participants.push_back(member);
        (*into)["participants"] = participants;
        (*from)["deleted_at"] = nextTime();
        std::erase_if(tables["channel_session_analyses"],
            [&](const Json& analysis) { return analysis.value("session_id", "") == fromID; });
        return empty(204);
    }

    if (name == "channel_dashboard") {
        const auto channelID = text(body, "cid");
        const auto* owned = channel(channelID);
        if (owned == nullptr || !isMember(user, channelID))
            return error(403, "42501", "not a member of this channel");
        const auto policy = owned->value("dashboard_policy", "none");
        const bool admin = isAdmin(user, channelID);
        if (!admin && policy == "none")
            return error(400, "P0001", "The dashboard is off for members of this channel");
        const bool own = !admin && policy == "own";
        auto countOf = [&](const std::string& table, auto&& keep) {
            std::int64_t count = 0;
            for (const auto& row : tables[table])
                if (row.value("channel_id", "") == channelID && !row.contains("deleted_at") && keep(row))
                    ++count;
            return count;
        };
        auto mine = [&](const Json& row) { return !own || row.value("assignee_id", "") == user; };
        return json(200,
            { { "meetings_total", countOf("channel_meetings", [](const Json&) { return true; }) },
                { "meetings_weekly", Json::array() }, { "meetings_by_type", Json::array() },
                { "sides_shared", countOf("channel_recordings", [](const Json&) { return true; }) },
                { "hours_transcribed", 0.0 }, { "time_saved_hours", 0.0 },
                { "tasks_open",
                    countOf("channel_tasks",
                        [&](const Json& row) { return row.value("status", "") != "done" && mine(row); }) },
                { "tasks_done",
                    countOf("channel_tasks",
                        [&](const Json& row) { return row.value("status", "") == "done" && mine(row); }) },
                { "tasks_overdue", 0 }, { "tasks_born_from_calls", 0 }, { "tasks_done_from_calls", 0 },
                { "per_person", Json::array() }, { "scope", own ? "own" : "all" } });
    }

    if (name == "claim_analysis_enrich") {
        auto* row = session(text(body, "sid"));
        if (row == nullptr)
            return error(404, "P0002", "No such session");
        const auto participants = row->value("participants", Json::array());
        const bool listed = std::find(participants.begin(), participants.end(), user) != participants.end();
        const bool creator = row->value("created_by", "") == user;
        if (!listed && !creator && !isAdmin(user, row->value("channel_id", "")))
            return error(403, "P0001", "You are not a participant of this call");
        const auto hash = text(body, "new_hash");
        Json* analysis = find("channel_session_analyses", "session_id", row->value("id", ""));
        // The same inputs already written up: the claim is lost.
        if (analysis != nullptr && analysis->value("enrich_hash", "") == hash && analysis->contains("summary")
            && !(*analysis)["summary"].is_null())
            return json(200, false);
        Json fields { { "session_id", row->value("id", "") }, { "channel_id", row->value("channel_id", "") },
            { "enrich_hash", hash }, { "enrich_by", user }, { "enriched_at", nextTime() } };
        if (analysis == nullptr) {
            fields["visibility"] = "inherit";
            fields["viewers"] = Json::array();
        }
        for (auto [from, to] : { std::pair { "new_summary", "summary" }, std::pair { "new_note", "note" },
                 std::pair { "new_performance", "performance" }, std::pair { "vis", "visibility" },
                 std::pair { "subj", "subject_id" }, std::pair { "custom_viewers", "viewers" } })
            if (body.contains(from))
                fields[to] = body[from];
        if (analysis == nullptr)
            insertRow("channel_session_analyses", fields, pendingInserts);
        else
            analysis->update(fields);
        return json(200, true);
    }

    // The shared periodic work: a period goes to its first claimant, and again to that user until
    // confirmed; a confirmed period is claimed no more.
    auto claim = [&](Json* owner, const std::string& key, const std::string& period) {
        if (owner == nullptr)
            return error(404, "P0002", "Nothing to claim");
        if (owner->value("last_posted_period", "") == period)
            return json(200, false);
        auto [holder, fresh] = claims.emplace(key + "|" + period, user);
        return json(200, fresh || holder->second == user);
    };
    auto confirm = [&](Json* owner, const std::string& key, const std::string& period) {
        if (owner == nullptr)
            return error(404, "P0002", "Nothing to confirm");
        (*owner)["last_posted_period"] = period;
        claims.erase(key + "|" + period);
        return empty(204);
    };
    auto routine = [&]() -> Json* {
        for (auto& row : tables["channel_routines"])
            if (row.value("channel_id", "") == text(body, "cid") && row.value("kind", "") == text(body, "rkind")
                && isMember(user, text(body, "cid")))
                return &row;
        return nullptr;
    };
    auto kit = [&]() -> Json* {
        auto* row = find("channel_report_kits", "id", text(body, "p_kit_id"));
        return row != nullptr && isMember(user, row->value("channel_id", "")) ? row : nullptr;
    };
    if (name == "claim_channel_routine")
        return claim(routine(), "routine|" + text(body, "cid") + "|" + text(body, "rkind"), text(body, "period_key"));
    if (name == "confirm_channel_routine")
        return confirm(routine(), "routine|" + text(body, "cid") + "|" + text(body, "rkind"), text(body, "period_key"));
    if (name == "claim_report_kit")
        return claim(kit(), "kit|" + text(body, "p_kit_id"), text(body, "period_key"));
    if (name == "confirm_report_kit")
        return confirm(kit(), "kit|" + text(body, "p_kit_id"), text(body, "period_key"));

    if (name == "generate_channel_report") {
        auto* owner = kit();
        if (owner == nullptr)
            return error(404, "P0002", "No such report kit");
        const auto period = text(body, "p_period_key");
        Json fields { { "channel_id", owner->value("channel_id", "") }, { "kit_id", owner->value("id", "") },
            { "period_key", period }, { "period_label", text(body, "p_period_label") },
            { "title", text(body, "p_title") }, { "body", text(body, "p_body") },
            { "visibility", owner->value("visibility", "admins") },
            { "viewers", owner->value("viewers", Json::array()) }, { "generated_by", user } };
        for (auto& row : tables["channel_reports"]) {
            if (row.value("kit_id", "") == owner->value("id", "") && row.value("period_key", "") == period) {
                row.update(fields);
                return json(200, row.value("id", ""));
            }
        }
        return json(200, insertRow("channel_reports", fields, pendingInserts).value("id", ""));
    }

    return error(404, "PGRST202", "Could not find the function " + name);
}

} // namespace TestPeers
