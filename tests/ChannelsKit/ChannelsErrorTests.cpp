#include <gtest/gtest.h>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/SessionRows.h"

using namespace ChannelsKit;
using Kind = ChannelsError::Kind;

namespace {

struct MapperCase {
    const char* name;
    ErrorMapper mapper;
    int status;
    const char* body;
    ChannelsError expected;
};

const MapperCase mapperCases[] = {
    { "a 500 that is not JSON is a bare server error", mapEnvelopeError, 500, "<html>", ChannelsError::server("") },
    { "null message gives the details", mapEnvelopeError, 400, R"({"message":null,"details":"D","code":"C"})",
        ChannelsError::server("D") },
    { "an empty message wins over details", mapEnvelopeError, 400, R"({"message":"","details":"D"})",
        ChannelsError::server("") },
    { "only a code gives the code", mapEnvelopeError, 400, R"({"code":"C","hint":"H"})", ChannelsError::server("C") },
    { "a numeric field voids the envelope", mapEnvelopeError, 400, R"({"message":"M","code":42501})",
        ChannelsError::server("") },
    { "an array body has no envelope", mapEnvelopeError, 400, R"(["message"])", ChannelsError::server("") },
    { "403 is forbidden", mapEnvelopeError, 403, R"({"message":"M"})", ChannelsError(Kind::forbidden) },
    { "401 is an expired session", mapEnvelopeError, 401, "", ChannelsError(Kind::sessionExpired) },
    { "admin: 403 whatever the body", mapAdminError, 403, "nope", ChannelsError(Kind::onlyAdmins) },
    { "admin: the code 42501 on a 400", mapAdminError, 400, R"({"code":"42501","message":"M"})",
        ChannelsError(Kind::onlyAdmins) },
    { "admin: anything else as the generic rule", mapAdminError, 400, R"({"code":"23505","message":"M"})",
        ChannelsError::server("M") },
    { "admin: a 401 stays an expired session", mapAdminError, 401, "", ChannelsError(Kind::sessionExpired) },
    { "invite: 409 whatever the body", mapInviteError, 409, "", ChannelsError(Kind::alreadyInvited) },
    { "invite: 23505 on a 400", mapInviteError, 400, R"({"code":"23505"})", ChannelsError(Kind::alreadyInvited) },
    { "invite: 403 with 23505 is already invited", mapInviteError, 403, R"({"code":"23505"})",
        ChannelsError(Kind::alreadyInvited) },
    { "invite: 403 alone is admins only", mapInviteError, 403, "x", ChannelsError(Kind::onlyAdmins) },
    { "invite: 42501 is admins only", mapInviteError, 400, R"({"code":"42501"})", ChannelsError(Kind::onlyAdmins) },
    { "join: the phrase in capitals", mapJoinError, 400, R"({"message":"Cannot join a PRIVATE SESSION"})",
        ChannelsError(Kind::sessionPrivate) },
    { "join: the phrase only in the details is not seen", mapJoinError, 400, R"({"details":"private session"})",
        ChannelsError::server("private session") },
    { "join: the phrase in the hint is not seen", mapJoinError, 403, R"({"hint":"private session"})",
        ChannelsError(Kind::forbidden) },
    { "visibility: the phrase", mapSessionVisibilityError, 400, R"({"message":"Cannot Change Visibility now"})",
        ChannelsError(Kind::sessionVisibilityLocked) },
    { "merge: the phrase in any case", mapMergeError, 400,
        R"({"message":"Only the CREATOR of both sessions or an admin may"})",
        ChannelsError(Kind::sessionMergeForbidden) },
    { "merge: a 401 without it", mapMergeError, 401, "", ChannelsError(Kind::sessionExpired) },
    { "dashboard: the phrase", mapDashboardError, 400, R"({"message":"The DASHBOARD is off for members"})",
        ChannelsError(Kind::dashboardOff) },
    { "dashboard: 403 without it", mapDashboardError, 403, R"({"message":"no"})", ChannelsError(Kind::forbidden) },
    { "claim: only an admin", mapAnalysisClaimError, 400, R"({"message":"Only an Admin may"})",
        ChannelsError(Kind::onlyAdmins) },
    { "claim: not a participant beats 403", mapAnalysisClaimError, 403, R"({"message":"not a participant"})",
        ChannelsError(Kind::forbidden) },
    { "claim: not allowed to re-enrich", mapAnalysisClaimError, 400, R"({"message":"Not allowed to re-enrich"})",
        ChannelsError(Kind::forbidden) },
    { "claim: a bare 403", mapAnalysisClaimError, 403, "", ChannelsError(Kind::onlyAdmins) },
    { "claim: the code 42501", mapAnalysisClaimError, 400, R"({"code":"42501"})", ChannelsError(Kind::onlyAdmins) },
    { "claim: anything else", mapAnalysisClaimError, 500, R"({"message":"boom"})", ChannelsError::server("boom") },
};

TEST(ChannelsError, MapsFailedRepliesByEachRule)
{
    for (const auto& mapper : mapperCases)
        EXPECT_EQ(mapper.mapper(mapper.status, mapper.body), mapper.expected) << mapper.name;
}

TEST(ChannelsError, TellsTheUserEachCaseInItsOwnWords)
{
    const std::pair<ChannelsError, const char*> texts[] = {
        { ChannelsError::server("the payload is never shown"), "Something went wrong \u2014 please try again." },
        { ChannelsError(Kind::network), "Can't reach the server \u2014 check your internet." },
        { ChannelsError(Kind::notSignedIn), "You're signed out." },
        { ChannelsError(Kind::sessionExpired), "Your session expired \u2014 sign in again in Settings." },
        { ChannelsError(Kind::forbidden), "You don't have access to that." },
        { ChannelsError(Kind::onlyAdmins), "Only admins can do that." },
        { ChannelsError(Kind::alreadyInvited), "That person is already invited." },
        { ChannelsError(Kind::sessionVisibilityLocked), "A private 1:1 can't change visibility." },
        { ChannelsError(Kind::sessionPrivate), "That session is private \u2014 ask a participant to add you." },
        { ChannelsError(Kind::sessionMergeForbidden), "Only the creator of both sessions or an admin can merge." },
        { ChannelsError(Kind::dashboardOff), "The Dashboard is off for members here." },
    };
    for (const auto& [error, text] : texts)
        EXPECT_EQ(error.userMessage(), text) << error.what();
    EXPECT_EQ(channelsErrorMessage(std::make_exception_ptr(std::runtime_error("x"))),
        "Something went wrong \u2014 please try again.");
    EXPECT_EQ(
        channelsErrorMessage(std::make_exception_ptr(ChannelsError(Kind::onlyAdmins))), "Only admins can do that.");
}

TEST(ChannelsError, ComparesCasesAndServerTexts)
{
    EXPECT_NE(ChannelsError::server("a"), ChannelsError::server("b"));
    EXPECT_EQ(ChannelsError(Kind::network), ChannelsError(Kind::network));
    EXPECT_NE(ChannelsError::server(""), ChannelsError(Kind::network));
    EXPECT_EQ(ChannelsError(Kind::forbidden, "ignored"), ChannelsError(Kind::forbidden));
}

TEST(ChannelPatches, WriteOnlyTheColumnsTheyName)
{
    using Support::Json::json;
    const std::pair<json, const char*> patches[] = {
        { TaskPatch { .dueDate = ColumnEdit<std::string>::clear() }, R"({"due_date":null})" },
        { TaskPatch { .weekday = ColumnEdit<std::int64_t>::set(0) }, R"({"weekday":0})" },
        { TaskPatch { .status = ChannelTaskStatus::doing }, R"({"status":"doing"})" },
        { TaskPatch {}, "{}" },
        { MeetingPatch { .recordingID = "r" }, R"({"recording_id":"r"})" },
        { MeetingPatch { .note = ColumnEdit<std::string>::set("") }, R"({"note":""})" },
        { MeetingPatch { .note = ColumnEdit<std::string>::clear() }, R"({"note":null})" },
        { ChannelPatch {}, "{}" },
        { ChannelPatch { .name = "New" }, R"({"name":"New"})" },
        { MeetingTypePatch { .autoShare = false, .analysisViewers = std::vector<std::string> {} },
            R"({"auto_share":false,"analysis_viewers":[]})" },
        { MeetingTypePatch { .emoji = ColumnEdit<std::string>::clear(),
              .lensInstructions = ColumnEdit<std::string>::set(""),
              .lensRef = ColumnEdit<std::string>::clear() },
            R"({"emoji":null,"lens_instructions":"","lens_ref":null})" },
        { MeetingTypePatch { .lensRef = ColumnEdit<std::string>::set("builtin.lens_sales") },
            R"({"lens_ref":"builtin.lens_sales"})" },
    };
    for (const auto& [patch, text] : patches)
        EXPECT_EQ(patch.dump(), text);
    EXPECT_NE(ColumnEdit<int>::set(1), ColumnEdit<int>::set(2));
    EXPECT_NE(ColumnEdit<int>::unchanged(), ColumnEdit<int>::clear());
    EXPECT_NE(ColumnEdit<int>::clear(), ColumnEdit<int>::set(0));
    EXPECT_EQ(MeetingPatch {}, MeetingPatch {});
    EXPECT_NE(MeetingPatch {}, MeetingPatch { .title = "t" });
}

TEST(CallShareCompatibility, PicksTheClosestVisibleLiveSession)
{
    using CallShareCompatibility::Candidate;
    const auto session = [](std::string id, std::string visibility, std::vector<std::string> participants = {},
                             std::optional<std::string> deletedAt = std::nullopt) {
        CallSession made { .id = std::move(id), .channelID = "c", .title = "T", .createdBy = "x" };
        made.visibility = std::move(visibility);
        made.participants = std::move(participants);
        made.deletedAt = std::move(deletedAt);
        return made;
    };
    const double start = 10'000'000;
    const struct {
        const char* name;
        std::vector<Candidate> candidates;
        double duration;
        std::optional<std::string> expected;
    } cases[] = {
        { "none given", {}, 60, std::nullopt },
        { "a soft-deleted one never", { { session("a", "channel", {}, "T"), start } }, 60, std::nullopt },
        { "exactly 90 minutes before", { { session("a", "channel"), start - 5'400'000 } }, 0, "a" },
        { "just past the window", { { session("a", "channel"), start - 5'400'001 } }, 0, std::nullopt },
        { "restricted without the user", { { session("a", "restricted", { "v" }), start } }, 0, std::nullopt },
        { "restricted with the user", { { session("a", "restricted", { "u" }), start } }, 0, "a" },
        { "a negative duration counts as none", { { session("a", "channel"), start - 5'400'000 } }, -100, "a" },
        { "a tie goes to the smaller id",
            { { session("b", "channel"), start - 1000 }, { session("a", "channel"), start + 1000 } }, 0, "a" },
        { "the closest to the middle",
            { { session("a", "channel"), start }, { session("b", "channel"), start + 30'000 } }, 60, "b" },
        { "a not-a-number start never", { { session("a", "channel"), std::nan("") } }, 0, std::nullopt },
    };
    for (const auto& test : cases) {
        const auto found = CallShareCompatibility::compatibleSession("u", test.candidates, start, test.duration);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, test.expected) << test.name;
    }
}

} // namespace
