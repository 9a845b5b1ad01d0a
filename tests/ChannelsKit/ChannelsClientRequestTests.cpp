// Each operation's request as the client builds it and the fake receives it: method, path, query
// items in order, the Prefer header and the body's keys (present or absent, never null).

#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/ChannelsFixture.h"

using namespace ChannelsKit;
using ChannelsKitTests::ChannelsFixture;
using Json = nlohmann::json;

namespace {

struct RequestCase {
    const char* name;
    std::function<void(ChannelsClient&)> call;
    const char* method;
    const char* path;
    std::vector<Support::QueryItem> query;
    // "", "return=representation" or "resolution=merge-duplicates,return=representation".
    const char* prefer;
    // The body as JSON text (keys compared as a set); nullptr for none.
    const char* body;
};

using Text = std::string;
const auto none = std::nullopt;

std::vector<RequestCase> requestCases()
{
    return {
        { "listChannels", [](auto& c) { c.listChannels(); }, "GET", "channels",
            { { "select", "*" }, { "deleted_at", "is.null" }, { "order", "created_at.asc" } }, "", nullptr },
        { "updateChannel", [](auto& c) { c.updateChannel("c1", ChannelPatch { .name = "New" }); }, "PATCH", "channels",
            { { "id", "eq.c1" } }, "return=representation", R"({"name":"New"})" },
        { "deleteChannel", [](auto& c) { c.deleteChannel("c1"); }, "DELETE", "channels", { { "id", "eq.c1" } }, "",
            nullptr },
        { "listMembers", [](auto& c) { c.listMembers("c1"); }, "GET", "channel_members",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "order", "added_at.asc" } }, "", nullptr },
        { "lookupProfileByEmail keeps the address as given", [](auto& c) { c.lookupProfileByEmail(" Ann@X.org"); },
            "POST", "rpc/lookup_profile_by_email", {}, "", R"({"p_email":" Ann@X.org"})" },
        { "addMember", [](auto& c) { c.addMember("c1", "u2"); }, "POST", "channel_members", {}, "return=representation",
            R"({"channel_id":"c1","user_id":"u2","role":"member"})" },
        { "addSelfAsOwner", [](auto& c) { c.addSelfAsOwner("c1"); }, "POST", "channel_members", {},
            "return=representation", nullptr },
        { "updateMemberRole sends only the role", [](auto& c) { c.updateMemberRole("c1", "u2", ChannelRole::admin); },
            "PATCH", "channel_members", { { "channel_id", "eq.c1" }, { "user_id", "eq.u2" } }, "return=representation",
            R"({"role":"admin"})" },
        { "removeMember", [](auto& c) { c.removeMember("c1", "u2"); }, "DELETE", "channel_members",
            { { "channel_id", "eq.c1" }, { "user_id", "eq.u2" } }, "", nullptr },
        { "listMessages asks for the newest 200", [](auto& c) { c.listMessages("c1"); }, "GET", "channel_messages",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" }, { "order", "created_at.desc,id.desc" },
                { "limit", "200" } },
            "", nullptr },
        { "listMessagesBefore pages by instant, then by id",
            [](auto& c) { c.listMessagesBefore("c1", "2024-05-01T10:00:00Z", "m9", 50); }, "GET", "channel_messages",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" },
                { "or", "(created_at.lt.2024-05-01T10:00:00Z,and(created_at.eq.2024-05-01T10:00:00Z,id.lt.m9))" },
                { "order", "created_at.desc,id.desc" }, { "limit", "50" } },
            "", nullptr },
        { "postMessage sends an empty mentions list", [](auto& c) { c.postMessage("c1", "hi"); }, "POST",
            "channel_messages", {}, "return=representation", nullptr },
        { "postZibboMessage", [](auto& c) { c.postZibboMessage("c1", "answer", "u2"); }, "POST", "channel_messages", {},
            "return=representation", nullptr },
        { "listTasks", [](auto& c) { c.listTasks("c1"); }, "GET", "channel_tasks",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" }, { "order", "position.asc" } },
            "", nullptr },
        { "createTask leaves absent fields out",
            [](auto& c) { c.createTask("c1", "T", ChannelTaskStatus::doing, none, none, 2); }, "POST", "channel_tasks",
            {}, "return=representation", nullptr },
        { "updateTask clears a due date with null",
            [](auto& c) { c.updateTask("t1", TaskPatch { .dueDate = ColumnEdit<Text>::clear() }); }, "PATCH",
            "channel_tasks", { { "id", "eq.t1" } }, "return=representation", R"({"due_date":null})" },
        { "deleteTask stamps the time", [](auto& c) { c.deleteTask("t1"); }, "PATCH", "channel_tasks",
            { { "id", "eq.t1" } }, "", R"({"deleted_at":"2025-03-04T09:05:07Z"})" },
        { "listMeetingTypes", [](auto& c) { c.listMeetingTypes("c1"); }, "GET", "channel_meeting_types",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" }, { "order", "position.asc" } },
            "", nullptr },
        { "createMeetingType never writes the later columns",
            [](auto& c) { c.createMeetingType("c1", "Sync", none, "teal", none, "channel", "weekly", false, 1); },
            "POST", "channel_meeting_types", {}, "return=representation",
            R"({"channel_id":"c1","name":"Sync","color":"teal","default_visibility":"channel","cadence_hint":"weekly","auto_share":false,"position":1})" },
        { "deleteMeetingType", [](auto& c) { c.deleteMeetingType("m1"); }, "PATCH", "channel_meeting_types",
            { { "id", "eq.m1" } }, "", R"({"deleted_at":"2025-03-04T09:05:07Z"})" },
        { "getPage", [](auto& c) { c.getPage("c1"); }, "GET", "channel_pages",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "limit", "1" } }, "", nullptr },
        { "upsertPage", [](auto& c) { c.upsertPage("c1", ""); }, "POST", "channel_pages",
            { { "on_conflict", "channel_id" } }, "resolution=merge-duplicates,return=representation", nullptr },
        { "listInvites", [](auto& c) { c.listInvites("c1"); }, "GET", "channel_invites",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "order", "created_at.asc" } }, "", nullptr },
        { "createInvite keeps the address's case", [](auto& c) { c.createInvite("c1", "Mixed@Case.org"); }, "POST",
            "channel_invites", {}, "return=representation", nullptr },
        { "revokeInvite has no body", [](auto& c) { c.revokeInvite("i1"); }, "DELETE", "channel_invites",
            { { "id", "eq.i1" } }, "", nullptr },
        { "listMeetings", [](auto& c) { c.listMeetings("c1", "F", "T"); }, "GET", "channel_meetings",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "starts_at", "gte.F" }, { "starts_at", "lt.T" },
                { "order", "starts_at.asc" } },
            "", nullptr },
        { "createMeeting without external addresses",
            [](auto& c) { c.createMeeting("c1", "T", "S", none, {}, {}, none, 45); }, "POST", "channel_meetings", {},
            "return=representation", nullptr },
        { "updateMeeting with only the recording",
            [](auto& c) { c.updateMeeting("m1", MeetingPatch { .recordingID = "r" }); }, "PATCH", "channel_meetings",
            { { "id", "eq.m1" } }, "return=representation", R"({"recording_id":"r"})" },
        { "deleteMeeting", [](auto& c) { c.deleteMeeting("m1"); }, "DELETE", "channel_meetings", { { "id", "eq.m1" } },
            "", nullptr },
        { "upsertSessionForMeeting", [](auto& c) { c.upsertSessionForMeeting("c1", "m1", none, "T", "channel", {}); },
            "POST", "channel_call_sessions", { { "on_conflict", "meeting_id" } },
            "resolution=merge-duplicates,return=representation", nullptr },
        { "getSession", [](auto& c) { c.getSession("s1"); }, "GET", "channel_call_sessions",
            { { "id", "eq.s1" }, { "select", "*" }, { "limit", "1" } }, "", nullptr },
        { "listSessions", [](auto& c) { c.listSessions("c1"); }, "GET", "channel_call_sessions",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" },
                { "order", "started_at.desc" } },
            "", nullptr },
        { "joinSession", [](auto& c) { c.joinSession("s1"); }, "POST", "rpc/join_session", {}, "", R"({"sid":"s1"})" },
        { "serverNow sends {}", [](auto& c) { c.serverNow(); }, "POST", "rpc/server_now", {}, "", "{}" },
        { "updateSessionVisibility", [](auto& c) { c.updateSessionVisibility("s1", "channel"); }, "PATCH",
            "channel_call_sessions", { { "id", "eq.s1" } }, "return=representation", R"({"visibility":"channel"})" },
        { "markSeen", [](auto& c) { c.markSeen("c1"); }, "POST", "rpc/mark_seen", {}, "", R"({"cid":"c1"})" },
        { "listContributions of a session", [](auto& c) { c.listContributions("c1", Text("s1")); }, "GET",
            "channel_recordings",
            { { "channel_id", "eq.c1" }, { "deleted_at", "is.null" }, { "order", "recorded_at.asc" },
                { "session_id", "eq.s1" }, { "select", "*" } },
            "", nullptr },
        { "listContributions of the channel", [](auto& c) { c.listContributions("c1", none); }, "GET",
            "channel_recordings",
            { { "channel_id", "eq.c1" }, { "deleted_at", "is.null" }, { "order", "recorded_at.asc" },
                { "session_id", "not.is.null" }, { "select", "id,channel_id,session_id,shared_by,title" } },
            "", nullptr },
        { "mergeSessions", [](auto& c) { c.mergeSessions("s1", "s2"); }, "POST", "rpc/merge_sessions", {}, "",
            R"({"from_sid":"s1","into_sid":"s2"})" },
        { "dashboard", [](auto& c) { c.dashboard("c1"); }, "POST", "rpc/channel_dashboard", {}, "", R"({"cid":"c1"})" },
        { "fetchAnalyses joins the ids",
            [](auto& c) {
                c.fetchAnalyses({ "s1", "s2" });
            },
            "GET", "channel_session_analyses", { { "session_id", "in.(s1,s2)" }, { "select", "*" } }, "", nullptr },
        { "claimAnalysisEnrich with nothing optional",
            [](auto& c) { c.claimAnalysisEnrich("s1", "h", none, none, none, none, none, none); }, "POST",
            "rpc/claim_analysis_enrich", {}, "", R"({"sid":"s1","new_hash":"h"})" },
        { "claimAnalysisEnrich with everything",
            [](auto& c) {
                c.claimAnalysisEnrich("s1", "h", Text("S"), Text("N"), Text("P"), Text("custom"), Text("u"),
                    std::vector<std::string> { "v" });
            },
            "POST", "rpc/claim_analysis_enrich", {}, "",
            R"({"sid":"s1","new_hash":"h","new_summary":"S","new_note":"N","new_performance":"P","vis":"custom","subj":"u","custom_viewers":["v"]})" },
        { "updateAnalysisVisibility", [](auto& c) { c.updateAnalysisVisibility("s1", "participants", {}); }, "PATCH",
            "channel_session_analyses", { { "session_id", "eq.s1" } }, "return=representation",
            R"({"visibility":"participants","viewers":[]})" },
        { "listLenses", [](auto& c) { c.listLenses("c1"); }, "GET", "channel_lenses",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "deleted_at", "is.null" },
                { "order", "created_at.asc" } },
            "", nullptr },
        { "updateLens", [](auto& c) { c.updateLens("l1", LensPatch { .name = "N" }); }, "PATCH", "channel_lenses",
            { { "id", "eq.l1" } }, "return=representation", R"({"name":"N"})" },
        { "deleteLens writes only the time", [](auto& c) { c.deleteLens("l1"); }, "PATCH", "channel_lenses",
            { { "id", "eq.l1" } }, "", R"({"deleted_at":"2025-03-04T09:05:07Z"})" },
        { "listRoutines", [](auto& c) { c.listRoutines("c1"); }, "GET", "channel_routines",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "order", "kind.asc" } }, "", nullptr },
        { "upsertRoutine", [](auto& c) { c.upsertRoutine("c1", "weekly", false); }, "POST", "channel_routines",
            { { "on_conflict", "channel_id,kind" } }, "resolution=merge-duplicates,return=representation",
            R"({"channel_id":"c1","kind":"weekly","enabled":false})" },
        { "claimRoutine", [](auto& c) { c.claimRoutine("c1", "daily", "2025-03-04"); }, "POST",
            "rpc/claim_channel_routine", {}, "", R"({"cid":"c1","rkind":"daily","period_key":"2025-03-04"})" },
        { "confirmRoutine", [](auto& c) { c.confirmRoutine("c1", "daily", "2025-03-04"); }, "POST",
            "rpc/confirm_channel_routine", {}, "", R"({"cid":"c1","rkind":"daily","period_key":"2025-03-04"})" },
        { "listReportKits", [](auto& c) { c.listReportKits("c1"); }, "GET", "channel_report_kits",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "order", "created_at.asc" } }, "", nullptr },
        { "createReportKit",
            [](auto& c) { c.createReportKit("c1", "K", {}, none, "admins", {}, none, "weekly", true); }, "POST",
            "channel_report_kits", {}, "return=representation",
            R"({"channel_id":"c1","name":"K","meeting_type_ids":[],"visibility":"admins","viewers":[],"schedule":"weekly","enabled":true})" },
        { "updateReportKit", [](auto& c) { c.updateReportKit("k1", ReportKitPatch { .enabled = false }); }, "PATCH",
            "channel_report_kits", { { "id", "eq.k1" } }, "return=representation", R"({"enabled":false})" },
        { "deleteReportKit", [](auto& c) { c.deleteReportKit("k1"); }, "DELETE", "channel_report_kits",
            { { "id", "eq.k1" } }, "", nullptr },
        { "fetchReports orders newest first, last", [](auto& c) { c.fetchReports("c1"); }, "GET", "channel_reports",
            { { "channel_id", "eq.c1" }, { "select", "*" }, { "order", "generated_at.desc" } }, "", nullptr },
        { "generateReport", [](auto& c) { c.generateReport("k1", "2025-W10", "Week 10", "T", "B"); }, "POST",
            "rpc/generate_channel_report", {}, "",
            R"({"p_kit_id":"k1","p_period_key":"2025-W10","p_period_label":"Week 10","p_title":"T","p_body":"B"})" },
        { "claimReportKit", [](auto& c) { c.claimReportKit("k1", "2025-03"); }, "POST", "rpc/claim_report_kit", {}, "",
            R"({"p_kit_id":"k1","period_key":"2025-03"})" },
        { "confirmReportKit", [](auto& c) { c.confirmReportKit("k1", "2025-03"); }, "POST", "rpc/confirm_report_kit",
            {}, "", R"({"p_kit_id":"k1","period_key":"2025-03"})" },
    };
}

TEST(ChannelsClient, BuildsEachOperationAsItsRowSays)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    for (const auto& test : requestCases()) {
        SCOPED_TRACE(test.name);
        fixture.clearSent();
        try {
            test.call(*alice.client);
        } catch (const ChannelsError&) {
            // The ids match nothing; only the request is looked at here.
        }
        const auto sent = fixture.sent();
        ASSERT_FALSE(sent.empty());
        const auto& request = sent.front();
        EXPECT_EQ(request.method, test.method);
        EXPECT_EQ(request.url.path(), std::string("/rest/v1/") + test.path);
        EXPECT_EQ(request.url.queryItems(), test.query);
        EXPECT_EQ(request.url.percentEncodedQuery().has_value(), !test.query.empty());
        EXPECT_EQ(request.timeout, std::chrono::seconds(30));
        const bool hasBody = std::string(test.method) == "POST" || std::string(test.method) == "PATCH";
        std::vector<std::string> headers { "apikey", "Authorization", "Accept" };
        if (hasBody)
            headers.push_back("Content-Type");
        if (*test.prefer != '\0')
            headers.push_back("Prefer");
        EXPECT_EQ(ChannelsKitTests::headerNames(request), headers);
        EXPECT_EQ(request.headers.value("apikey"), fixture.backend.publishableKey());
        EXPECT_EQ(request.headers.value("Authorization"), "Bearer " + alice.identity.accessToken);
        EXPECT_EQ(request.headers.value("Accept"), "application/json");
        EXPECT_EQ(request.headers.value("Prefer").value_or(""), test.prefer);
        EXPECT_EQ(request.body.empty(), !hasBody);
        if (test.body != nullptr) {
            EXPECT_EQ(Json::parse(request.body), Json::parse(test.body));
        }
        // What reached the fake is what was built.
        const auto received = fixture.backend.channels().requests().back();
        EXPECT_EQ(received.method, test.method);
        EXPECT_EQ(received.body, request.body);
    }
}

// The bodies that carry the signed-in user and the "when set" fields.
TEST(ChannelsClient, FillsBodiesWithTheSignedInUserAndLeavesUnsetFieldsOut)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto& me = alice.identity.userID;
    const struct {
        const char* name;
        std::function<void(ChannelsClient&)> call;
        Json body;
    } cases[] = {
        { "createChannel", [](auto& c) { c.createChannel("Team"); }, { { "owner_id", me }, { "name", "Team" } } },
        { "addSelfAsOwner", [](auto& c) { c.addSelfAsOwner("c1"); },
            { { "channel_id", "c1" }, { "user_id", me }, { "role", "owner" } } },
        { "postMessage", [](auto& c) { c.postMessage("c1", ""); },
            { { "channel_id", "c1" }, { "user_id", me }, { "content", "" }, { "mentions", Json::array() } } },
        { "postMessageWithMentions",
            [](auto& c) {
                c.postMessageWithMentions("c1", "hi", { "b", "b" });
            },
            { { "channel_id", "c1" }, { "user_id", me }, { "content", "hi" }, { "mentions", { "b", "b" } } } },
        { "postZibboMessage", [](auto& c) { c.postZibboMessage("c1", "x", "u2"); },
            { { "channel_id", "c1" }, { "user_id", me }, { "content", "x" }, { "mentions", Json::array() },
                { "author_kind", "zibbo" }, { "on_behalf_of", "u2" } } },
        { "createTask",
            [](auto& c) { c.createTask("c1", "T", ChannelTaskStatus::doing, std::nullopt, std::nullopt, 2); },
            { { "channel_id", "c1" }, { "title", "T" }, { "status", "doing" }, { "created_by", me },
                { "position", 2 } } },
        { "createTask with weekday 0",
            [](auto& c) { c.createTask("c1", "T", ChannelTaskStatus::todo, 0, std::string("u2"), 0); },
            { { "channel_id", "c1" }, { "title", "T" }, { "status", "todo" }, { "created_by", me }, { "weekday", 0 },
                { "assignee_id", "u2" }, { "position", 0 } } },
        { "createTaskWithOrigin",
            [](auto& c) {
                c.createTaskWithOrigin("c1", "T", ChannelTaskStatus::done, std::nullopt, std::nullopt, 1,
                    std::string("D"), std::string("r1"), std::nullopt, std::string("2025-03-04"));
            },
            { { "channel_id", "c1" }, { "title", "T" }, { "status", "done" }, { "created_by", me }, { "position", 1 },
                { "description", "D" }, { "origin_recording_id", "r1" }, { "due_date", "2025-03-04" } } },
        { "upsertPage", [](auto& c) { c.upsertPage("c1", ""); },
            { { "channel_id", "c1" }, { "content", "" }, { "updated_by", me },
                { "updated_at", "2025-03-04T09:05:07Z" } } },
        { "createInvite", [](auto& c) { c.createInvite("c1", "Mixed@Case.org"); },
            { { "channel_id", "c1" }, { "email", "Mixed@Case.org" }, { "invited_by", me } } },
        { "createLens", [](auto& c) { c.createLens("c1", "L", std::string("I"), std::nullopt); },
            { { "channel_id", "c1" }, { "name", "L" }, { "instructions", "I" }, { "created_by", me } } },
        { "createMeeting",
            [](auto& c) { c.createMeeting("c1", "T", "S", std::nullopt, {}, { "x@y.z" }, std::nullopt, 30); },
            { { "channel_id", "c1" }, { "title", "T" }, { "starts_at", "S" }, { "created_by", me },
                { "attendees", Json::array() }, { "external_emails", { "x@y.z" } }, { "duration_minutes", 30 } } },
        { "createSession appends the user",
            [](auto& c) {
                c.createSession("c1", std::nullopt, std::nullopt, "T", "channel", { "a", "b" });
            },
            { { "channel_id", "c1" }, { "title", "T" }, { "visibility", "channel" },
                { "participants", { "a", "b", me } }, { "created_by", me } } },
        { "createSession keeps a list holding the user",
            [&](auto& c) {
                c.createSession("c1", std::string("m"), std::nullopt, "T", "r", { me, "a" });
            },
            { { "channel_id", "c1" }, { "meeting_id", "m" }, { "title", "T" }, { "visibility", "r" },
                { "participants", { me, "a" } }, { "created_by", me } } },
        { "createSession with no one sends the user alone",
            [](auto& c) { c.createSession("c1", std::nullopt, std::nullopt, "T", "r", {}); },
            { { "channel_id", "c1" }, { "title", "T" }, { "visibility", "r" }, { "participants", { me } },
                { "created_by", me } } },
        { "claimEnrich with neither text", [](auto& c) { c.claimEnrich("s1", "h", std::nullopt, std::nullopt); },
            { { "enrich_hash", "h" }, { "enrich_by", me } } },
        { "contribute without an offset",
            [](auto& c) {
                c.contribute({ .sessionID = "s1",
                    .channelID = "c1",
                    .title = "T",
                    .recordedAt = "R",
                    .durationSeconds = 90.5,
                    .visibility = "channel",
                    .participants = { "p" } });
            },
            { { "session_id", "s1" }, { "channel_id", "c1" }, { "shared_by", me }, { "title", "T" },
                { "visibility", "channel" }, { "participants", { "p" } }, { "duration_seconds", 90.5 },
                { "recorded_at", "R" }, { "segments", Json::array() }, { "timing_approx", false } } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fixture.clearSent();
        try {
            test.call(*alice.client);
        } catch (const ChannelsError&) {
        }
        ASSERT_FALSE(fixture.sent().empty());
        EXPECT_EQ(Json::parse(fixture.sent().front().body), test.body);
    }
}

TEST(ChannelsClient, SendsNoRequestForAnEmptyListOfAnalyses)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    EXPECT_TRUE(alice.client->fetchAnalyses({}).empty());
    EXPECT_EQ(alice.identityCalls, 0);
    EXPECT_TRUE(fixture.sent().empty());
}

TEST(ChannelsClient, AsksForAHundredAnalysesAtATimeAndKeepsTheRowsInTheOrderAsked)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channelID = fixture.channelOf(alice);
    std::vector<std::string> ids;
    for (int i = 0; i < 250; ++i) {
        ids.push_back("00000000-0000-4000-8000-" + std::to_string(100000000000 + i));
    }
    // Two real calls, one in the first hundred and one in the last fifty, analysed.
    for (const auto position : { 205, 5 }) {
        const auto session = alice.client->createSession(channelID, std::nullopt, std::nullopt, "Call", "channel", {});
        ASSERT_TRUE(alice.client->claimAnalysisEnrich(session.id, "h", std::string("S" + std::to_string(position)),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
        ids[position] = session.id;
    }
    fixture.clearSent();
    const auto rows = alice.client->fetchAnalyses(ids);
    const auto sent = fixture.sent();
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& request : sent) {
        EXPECT_LT(request.url.string().size(), 8192u);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].summary, "S5");
    EXPECT_EQ(rows[1].summary, "S205");
}

} // namespace
