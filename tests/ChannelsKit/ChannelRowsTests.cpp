#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/DashboardSnapshot.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"
#include "ChannelsKit/SessionRows.h"

using namespace ChannelsKit;
using Support::Json::json;

namespace {

// Decodes the input as T, checks that the row reads back equal from its own encoding, and gives
// that encoding's text.
using Codec = std::function<std::string(const json&)>;

template <class T> Codec codec()
{
    return [](const json& in) {
        const auto row = in.get<T>();
        const json out = row;
        EXPECT_EQ(out.get<T>(), row);
        return out.dump();
    };
}

struct RowCase {
    const char* name;
    Codec codec;
    const char* input;
    // The exact encoding of the decoded row; none when decoding must fail.
    const char* encoded;
};

const RowCase rowCases[] = {
    // Channels, members, invites, profiles.
    { "a bare channel takes its defaults and writes five keys", codec<Channel>(),
        R"({"id":"c","owner_id":"u","name":"N"})",
        R"({"id":"c","owner_id":"u","name":"N","default_visibility":"channel","dashboard_policy":"none"})" },
    { "a known dashboard policy and a visibility pass, unknown keys are ignored", codec<Channel>(),
        R"({"id":"c","owner_id":"u","name":"N","default_visibility":"participants_admins","dashboard_policy":"own","extra":1,"created_at":"T"})",
        R"({"id":"c","owner_id":"u","name":"N","default_visibility":"participants_admins","dashboard_policy":"own","created_at":"T"})" },
    { "a policy in capitals reads as none, null visibility as channel", codec<Channel>(),
        R"({"id":"c","owner_id":"u","name":"N","default_visibility":null,"dashboard_policy":"ALL"})",
        R"({"id":"c","owner_id":"u","name":"N","default_visibility":"channel","dashboard_policy":"none"})" },
    { "a channel without a name fails", codec<Channel>(), R"({"id":"c","owner_id":"u"})", nullptr },
    { "a channel policy that is a number fails", codec<Channel>(),
        R"({"id":"c","owner_id":"u","name":"N","dashboard_policy":3})", nullptr },
    { "a member whose role is Admin is a member", codec<ChannelMember>(),
        R"({"channel_id":"c","user_id":"u","role":"Admin"})", R"({"channel_id":"c","user_id":"u","role":"member"})" },
    { "an owner stays owner", codec<ChannelMember>(),
        R"({"channel_id":"c","user_id":"u","role":"owner","added_at":"T"})",
        R"({"channel_id":"c","user_id":"u","role":"owner","added_at":"T"})" },
    { "a member without a role fails", codec<ChannelMember>(), R"({"channel_id":"c","user_id":"u"})", nullptr },
    { "a member with a null role fails", codec<ChannelMember>(), R"({"channel_id":"c","user_id":"u","role":null})",
        nullptr },
    { "a member with a numeric role fails", codec<ChannelMember>(), R"({"channel_id":"c","user_id":"u","role":1})",
        nullptr },
    { "an invite leaves out what it lacks", codec<ChannelInvite>(), R"({"id":"i","channel_id":"c","email":"A@b.c"})",
        R"({"id":"i","channel_id":"c","email":"A@b.c"})" },
    { "a profile without an e-mail fails", codec<ProfileLookup>(), R"({"user_id":"u"})", nullptr },
    // Messages, tasks, pages.
    { "a bare message has no mentions and a member author", codec<ChannelMessage>(),
        R"({"id":"m","channel_id":"c","user_id":"u","content":"hi"})",
        R"({"id":"m","channel_id":"c","user_id":"u","content":"hi","mentions":[],"author_kind":"member"})" },
    { "a companion message keeps its kind", codec<ChannelMessage>(),
        R"({"id":"m","channel_id":"c","user_id":"u","content":"hi","mentions":null,"author_kind":"zibbo","on_behalf_of":"v"})",
        R"({"id":"m","channel_id":"c","user_id":"u","content":"hi","mentions":[],"author_kind":"zibbo","on_behalf_of":"v"})" },
    { "a message whose content is a number fails", codec<ChannelMessage>(),
        R"({"id":"m","channel_id":"c","user_id":"u","content":5})", nullptr },
    { "a doing task stays doing, a missing position is 0", codec<ChannelTask>(),
        R"({"id":"t","channel_id":"c","title":"T","status":"doing","weekday":3,"deleted_at":"X"})",
        R"({"id":"t","channel_id":"c","title":"T","status":"doing","weekday":3,"position":0})" },
    { "Done with a capital reads as todo, a null weekday as none", codec<ChannelTask>(),
        R"({"id":"t","channel_id":"c","title":"T","status":"Done","weekday":null,"position":null})",
        R"({"id":"t","channel_id":"c","title":"T","status":"todo","position":0})" },
    { "an unknown and a missing status read as todo", codec<ChannelTask>(),
        R"({"id":"t","channel_id":"c","title":"T","status":"blocked","position":4,"due_date":"2025-03-04"})",
        R"({"id":"t","channel_id":"c","title":"T","status":"todo","due_date":"2025-03-04","position":4})" },
    { "a position given as text fails", codec<ChannelTask>(),
        R"({"id":"t","channel_id":"c","title":"T","position":"3"})", nullptr },
    { "a page without content has an empty one", codec<ChannelPage>(), R"({"channel_id":"c"})",
        R"({"channel_id":"c","content":""})" },
    // Meeting types, meetings, lenses.
    { "a bare meeting type takes every default", codec<MeetingType>(), R"({"id":"t","channel_id":"c","name":"Sync"})",
        R"({"id":"t","channel_id":"c","name":"Sync","color":"royal","default_visibility":"channel","cadence_hint":"none","auto_share":false,"position":0,"analysis_visibility":"inherit","analysis_viewers":[],"auto_analyze":true})" },
    { "auto analyse false stays false, null reads as true", codec<MeetingType>(),
        R"({"id":"t","channel_id":"c","name":"S","auto_analyze":false,"auto_share":null})",
        R"({"id":"t","channel_id":"c","name":"S","color":"royal","default_visibility":"channel","cadence_hint":"none","auto_share":false,"position":0,"analysis_visibility":"inherit","analysis_viewers":[],"auto_analyze":false})" },
    { "auto share given as text fails", codec<MeetingType>(),
        R"({"id":"t","channel_id":"c","name":"S","auto_share":"yes"})", nullptr },
    { "a bare meeting lasts 30 minutes and is local", codec<ChannelMeeting>(),
        R"({"id":"m","channel_id":"c","title":"T","starts_at":"any text"})",
        R"({"id":"m","channel_id":"c","title":"T","starts_at":"any text","attendees":[],"external_emails":[],"duration_minutes":30,"sync_status":"local"})" },
    { "a synced meeting stays synced", codec<ChannelMeeting>(),
        R"({"id":"m","channel_id":"c","title":"T","starts_at":"S","sync_status":"synced","note":"n"})",
        R"({"id":"m","channel_id":"c","title":"T","starts_at":"S","attendees":[],"external_emails":[],"note":"n","duration_minutes":30,"sync_status":"synced"})" },
    { "a meeting without a start fails", codec<ChannelMeeting>(), R"({"id":"m","channel_id":"c","title":"T"})",
        nullptr },
    { "attendees that are no list fail", codec<ChannelMeeting>(),
        R"({"id":"m","channel_id":"c","title":"T","starts_at":"S","attendees":"a"})", nullptr },
    { "a lens keeps only what it holds", codec<ChannelLens>(),
        R"({"id":"l","channel_id":"c","name":"L","playbook":"p","deleted_at":"X"})",
        R"({"id":"l","channel_id":"c","name":"L","playbook":"p"})" },
    { "a lens with a null name fails", codec<ChannelLens>(), R"({"id":"l","channel_id":"c","name":null})", nullptr },
    // Sessions, recordings, seen markers, analyses.
    { "a bare session is restricted and writes its seven keys", codec<CallSession>(),
        R"({"id":"s","channel_id":"c","title":"T","created_by":"u"})",
        R"({"id":"s","channel_id":"c","title":"T","visibility":"restricted","participants":[],"started_at":"","created_by":"u"})" },
    { "a session with a null visibility is restricted", codec<CallSession>(),
        R"({"id":"s","channel_id":"c","title":"T","created_by":"u","visibility":null})",
        R"({"id":"s","channel_id":"c","title":"T","visibility":"restricted","participants":[],"started_at":"","created_by":"u"})" },
    { "a session without its creator fails", codec<CallSession>(), R"({"id":"s","channel_id":"c","title":"T"})",
        nullptr },
    { "a five-column recording decodes with its defaults", codec<ChannelRecording>(),
        R"({"id":"r","channel_id":"c","session_id":"s","shared_by":"u","title":"T"})",
        R"({"id":"r","channel_id":"c","shared_by":"u","visibility":"channel","participants":[],"title":"T","duration_seconds":0.0,"session_id":"s","timing_approx":false})" },
    { "a recording with a null visibility is visible to the channel, its times in milliseconds",
        codec<ChannelRecording>(),
        R"({"id":"r","channel_id":"c","shared_by":"u","title":"T","visibility":null,"segments":[{"t0":1500.5,"t1":3000,"track":"self","text":"a"}],"clock_offset_ms":-12.5})",
        R"({"id":"r","channel_id":"c","shared_by":"u","visibility":"channel","participants":[],"title":"T","duration_seconds":0.0,"segments":[{"t0":1500.5,"t1":3000.0,"track":"self","text":"a"}],"clock_offset_ms":-12.5,"timing_approx":false})" },
    { "a recording with a segment lacking text fails whole", codec<ChannelRecording>(),
        R"({"id":"r","channel_id":"c","shared_by":"u","title":"T","segments":[{"t0":1,"t1":2,"track":"far"}]})",
        nullptr },
    { "a seen marker leaves out a missing time", codec<ChannelSeen>(), R"({"channel_id":"c","user_id":"u"})",
        R"({"channel_id":"c","user_id":"u"})" },
    { "a bare analysis is custom with no viewers", codec<SessionAnalysis>(), R"({"session_id":"s","channel_id":"c"})",
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":[]})" },
    { "participants without viewers has none", codec<SessionAnalysis>(),
        R"({"session_id":"s","channel_id":"c","visibility":"participants"})",
        R"({"session_id":"s","channel_id":"c","visibility":"participants","viewers":[]})" },
    { "an unknown analysis visibility drops its viewers", codec<SessionAnalysis>(),
        R"({"session_id":"s","channel_id":"c","visibility":"everyone","viewers":["u1"]})",
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":[]})" },
    { "Inherit in another case falls back, and its bad viewers are not read", codec<SessionAnalysis>(),
        R"({"session_id":"s","channel_id":"c","visibility":"Inherit","viewers":"u1"})",
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":[]})" },
    { "custom with null viewers has none", codec<SessionAnalysis>(),
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":null})",
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":[]})" },
    { "custom with viewers as text fails", codec<SessionAnalysis>(),
        R"({"session_id":"s","channel_id":"c","visibility":"custom","viewers":"u1"})", nullptr },
    // Report kits, reports, routines.
    { "a kit without visibility is for admins, whatever its viewers", codec<ReportKit>(),
        R"({"id":"k","channel_id":"c","name":"K","viewers":["u"],"schedule":"hourly","meeting_type_ids":null})",
        R"({"id":"k","channel_id":"c","name":"K","meeting_type_ids":[],"visibility":"admins","viewers":[],"schedule":"off","enabled":true})" },
    { "an unknown kit visibility ignores malformed viewers", codec<ReportKit>(),
        R"({"id":"k","channel_id":"c","name":"K","visibility":"everyone","viewers":7,"schedule":"weekly","enabled":false})",
        R"({"id":"k","channel_id":"c","name":"K","meeting_type_ids":[],"visibility":"admins","viewers":[],"schedule":"weekly","enabled":false})" },
    { "custom kit visibility with malformed viewers fails", codec<ReportKit>(),
        R"({"id":"k","channel_id":"c","name":"K","visibility":"custom","viewers":7})", nullptr },
    { "a report with no title writes none", codec<ChannelReport>(),
        R"({"id":"r","channel_id":"c","visibility":"owner_admins","viewers":["a"],"subject_id":"a"})",
        R"({"id":"r","channel_id":"c","visibility":"owner_admins","viewers":["a"],"subject_id":"a"})" },
    { "a routine keeps its kind as sent and is enabled by default", codec<ChannelRoutine>(),
        R"({"id":"r","channel_id":"c","kind":"hourly"})",
        R"({"id":"r","channel_id":"c","kind":"hourly","enabled":true})" },
    { "a routine whose enabled flag is text fails", codec<ChannelRoutine>(),
        R"({"id":"r","channel_id":"c","kind":"daily","enabled":"no"})", nullptr },
    // The dashboard: lenient throughout.
    { "an empty snapshot is all zeroes with scope all", codec<DashboardSnapshot>(), R"({})",
        R"({"meetings_total":0,"meetings_weekly":[],"meetings_by_type":[],"sides_shared":0,"hours_transcribed":0.0,"time_saved_hours":0.0,"tasks_open":0,"tasks_done":0,"tasks_overdue":0,"tasks_born_from_calls":0,"tasks_done_from_calls":0,"per_person":[],"scope":"all"})" },
    { "lists with a bare number are empty, points without keys get fallbacks", codec<DashboardSnapshot>(),
        R"({"meetings_weekly":[{"count":1},{}, 3],"meetings_by_type":[{"type":4,"count":"2"}],"per_person":[{}],"scope":7})",
        R"({"meetings_total":0,"meetings_weekly":[],"meetings_by_type":[{"type":"Other","count":2}],"sides_shared":0,"hours_transcribed":0.0,"time_saved_hours":0.0,"tasks_open":0,"tasks_done":0,"tasks_overdue":0,"tasks_born_from_calls":0,"tasks_done_from_calls":0,"per_person":[{"user_id":"","open":0,"done":0,"overdue":0}],"scope":"all"})" },
    { "a snapshot that is no object fails", codec<DashboardSnapshot>(), R"([1])", nullptr },
};

TEST(ChannelRows, ReadAndWriteEveryRowByItsTable)
{
    for (const auto& row : rowCases) {
        SCOPED_TRACE(row.name);
        const auto input = json::parse(row.input);
        if (row.encoded == nullptr)
            EXPECT_THROW(row.codec(input), Support::Json::DecodeError);
        else
            EXPECT_EQ(row.codec(input), row.encoded);
    }
}

TEST(ChannelRows, TwoWeeklyPointsWithoutWeeksKeepTheirCounts)
{
    const auto snapshot = json::parse(R"({"meetings_weekly":[{"count":1},{"count":2.9}]})").get<DashboardSnapshot>();
    ASSERT_EQ(snapshot.meetingsWeekly.size(), 2u);
    EXPECT_EQ(snapshot.meetingsWeekly[0], (DashboardSnapshot::WeeklyPoint { "", 1 }));
    EXPECT_EQ(snapshot.meetingsWeekly[1], (DashboardSnapshot::WeeklyPoint { "", 2 }));
}

TEST(ChannelRows, ReadsDashboardNumbersLeniently)
{
    const struct {
        const char* value;
        std::int64_t count;
    } integers[] = { { "12", 12 }, { "12.9", 12 }, { R"("12")", 12 }, { R"("+12")", 12 }, { R"("12.9")", 12 },
        { "-3.7", -3 }, { R"("-3.7")", -3 }, { R"(" 12")", 0 }, { R"("twelve")", 0 }, { "true", 0 }, { "null", 0 },
        { "9.3e18", 0 }, { R"("+-1")", 0 }, { R"("1e400")", 0 }, { "18446744073709551615", 0 }, { "[1]", 0 } };
    for (const auto& [value, count] : integers) {
        const auto snapshot = json::parse(std::string(R"({"meetings_total":)") + value + "}").get<DashboardSnapshot>();
        EXPECT_EQ(snapshot.meetingsTotal, count) << value;
    }
    const struct {
        const char* value;
        double hours;
    } reals[] = { { "1.5", 1.5 }, { R"("1.5")", 1.5 }, { R"("1,5")", 0 }, { "2", 2 }, { R"("nan")", 0 },
        { R"(" 1.5")", 0 }, { "false", 0 } };
    for (const auto& [value, hours] : reals) {
        const auto snapshot
            = json::parse(std::string(R"({"hours_transcribed":)") + value + "}").get<DashboardSnapshot>();
        EXPECT_EQ(snapshot.hoursTranscribed, hours) << value;
    }
}

TEST(ChannelRows, BuildVocabulariesOnlyFromTheirExactTexts)
{
    EXPECT_EQ(channelRoleFromString("admin"), ChannelRole::admin);
    EXPECT_EQ(channelRoleFromString("Admin"), std::nullopt);
    EXPECT_EQ(json("Admin").get<ChannelRole>(), ChannelRole::member);
    EXPECT_TRUE(canManage(ChannelRole::owner));
    EXPECT_TRUE(canManage(ChannelRole::admin));
    EXPECT_FALSE(canManage(ChannelRole::member));
    EXPECT_EQ(
        allCases(channelRoleTexts), (std::vector { ChannelRole::owner, ChannelRole::admin, ChannelRole::member }));

    EXPECT_EQ(channelTaskStatusFromString("done"), ChannelTaskStatus::done);
    EXPECT_EQ(channelTaskStatusFromString("Done"), std::nullopt);
    EXPECT_THROW(json("Done").get<ChannelTaskStatus>(), Support::Json::DecodeError);
    EXPECT_EQ(json("doing").get<ChannelTaskStatus>(), ChannelTaskStatus::doing);
    EXPECT_EQ(label(ChannelTaskStatus::todo), "To do");
    EXPECT_EQ(label(ChannelTaskStatus::doing), "Doing");
    EXPECT_EQ(label(ChannelTaskStatus::done), "Done");
    EXPECT_EQ(allCases(channelTaskStatusTexts).front(), ChannelTaskStatus::todo);

    EXPECT_EQ(analysisVisibilityFromString("owner_admins"), AnalysisVisibility::ownerAdmins);
    EXPECT_EQ(analysisVisibilityFromString("ownerAdmins"), std::nullopt);
    EXPECT_EQ(label(AnalysisVisibility::custom), "Custom people\u2026");
    EXPECT_EQ(label(AnalysisVisibility::inherit), "Everyone who can see the call");
    EXPECT_EQ(allCases(analysisVisibilityTexts).size(), 4u);

    EXPECT_EQ(reportVisibilityFromString("Owner_admins"), std::nullopt);
    EXPECT_EQ(reportVisibilityFromString("owner_admins"), ReportVisibility::ownerAdmins);
    EXPECT_EQ(label(ReportVisibility::channel), "Everyone in channel");
    EXPECT_EQ(label(ReportVisibility::custom), "Custom people\u2026");
    EXPECT_EQ(reportScheduleFromString("hourly"), std::nullopt);
    EXPECT_EQ(label(ReportSchedule::weekly), "Weekly");
    EXPECT_EQ(routineKindFromString("monthly"), RoutineKind::monthly);
    EXPECT_EQ(routineKindFromString("Monthly"), std::nullopt);
}

TEST(ChannelRows, PatchesWriteOnlyWhatIsSet)
{
    EXPECT_EQ(json(ReportKitPatch {}).dump(), "{}");
    EXPECT_EQ(json(ReportKitPatch { .enabled = false }).dump(), R"({"enabled":false})");
    EXPECT_EQ(json(LensPatch {}).dump(), "{}");
    EXPECT_EQ(json(LensPatch { .playbook = "p" }).dump(), R"({"playbook":"p"})");
}

TEST(ChannelRows, RowsDifferInAnyField)
{
    Channel channel { "c", "u", "N" };
    auto deleted = channel;
    deleted.deletedAt = "T";
    EXPECT_NE(channel, deleted);
    CallSession session { .id = "s", .channelID = "c", .title = "T", .createdBy = "u" };
    auto other = session;
    other.enrichHash = "h";
    EXPECT_EQ(EnrichClaim::won(session), EnrichClaim::won(session));
    EXPECT_NE(EnrichClaim::won(session), EnrichClaim::won(other));
    EXPECT_NE(EnrichClaim::won(session), EnrichClaim::lost());
    EXPECT_EQ(EnrichClaim::lost(), EnrichClaim::lost());
}

} // namespace
