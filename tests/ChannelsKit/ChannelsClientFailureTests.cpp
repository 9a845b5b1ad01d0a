// How the client fails: the token refresh, each mapper, transport failures, undecodable replies,
// and the mended faults of the reads and writes.

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/ChannelsFixture.h"

using namespace ChannelsKit;
using ChannelsKitTests::ChannelsFixture;
using ChannelsKitTests::failureOf;
using Json = nlohmann::json;
using Kind = ChannelsError::Kind;

namespace {

Support::HttpRequest withoutAuthorization(Support::HttpRequest request)
{
    request.headers.remove("Authorization");
    return request;
}

TEST(ChannelsClientFailures, RefreshesOnceAfterA401ChangingOnlyTheAuthorization)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    const auto oldToken = alice.identity.accessToken;
    fixture.backend.expireAccessTokensEarly();
    const auto task = alice.client->createTask(channel, "T", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(task.createdBy, alice.identity.userID);
    const auto sent = fixture.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(alice.refreshes, 1);
    EXPECT_EQ(sent[0].headers.value("Authorization"), "Bearer " + oldToken);
    EXPECT_EQ(sent[1].headers.value("Authorization"), "Bearer " + alice.identity.accessToken);
    EXPECT_NE(oldToken, alice.identity.accessToken);
    EXPECT_EQ(withoutAuthorization(sent[0]), withoutAuthorization(sent[1]));
    // The same place in the header order.
    EXPECT_EQ(ChannelsKitTests::headerNames(sent[0]), ChannelsKitTests::headerNames(sent[1]));
}

TEST(ChannelsClientFailures, GivesASecondOrUnrefreshable401ToTheMapper)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    fixture.backend.channels().failNext(2, 401, R"({"message":"JWT expired"})");
    EXPECT_EQ(failureOf([&] { alice.client->listChannels(); }), ChannelsError(Kind::sessionExpired));
    EXPECT_EQ(fixture.sent().size(), 2u);
    EXPECT_EQ(alice.refreshes, 1);

    auto& bob = fixture.user("bob@example.com", /*withRefresh=*/false);
    fixture.clearSent();
    fixture.backend.channels().failNext(1, 401);
    EXPECT_EQ(failureOf([&] { bob.client->listChannels(); }), ChannelsError(Kind::sessionExpired));
    EXPECT_EQ(fixture.sent().size(), 1u);
}

TEST(ChannelsClientFailures, NeverRetriesA403A5xxOrATransportFailure)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const struct {
        const char* name;
        int status;
        const char* body;
        std::function<void()> call;
        ChannelsError expected;
    } cases[] = {
        { "403 through the generic mapper", 403, "{}", [&] { alice.client->listTasks("c"); },
            ChannelsError(Kind::forbidden) },
        { "403 through the admin mapper", 403, "{}", [&] { alice.client->deleteChannel("c"); },
            ChannelsError(Kind::onlyAdmins) },
        { "403 through the invite mapper", 403, "{}", [&] { alice.client->createInvite("c", "a@b.c"); },
            ChannelsError(Kind::onlyAdmins) },
        { "409 through the invite mapper", 409, "{}", [&] { alice.client->createInvite("c", "a@b.c"); },
            ChannelsError(Kind::alreadyInvited) },
        { "a phrase through the join mapper", 400, R"({"message":"PRIVATE SESSION"})",
            [&] { alice.client->joinSession("s"); }, ChannelsError(Kind::sessionPrivate) },
        { "a phrase through the visibility mapper", 400, R"({"message":"cannot change visibility"})",
            [&] { alice.client->updateSessionVisibility("s", "channel"); },
            ChannelsError(Kind::sessionVisibilityLocked) },
        { "a phrase through the merge mapper", 400, R"({"message":"creator of both sessions or an admin"})",
            [&] { alice.client->mergeSessions("a", "b"); }, ChannelsError(Kind::sessionMergeForbidden) },
        { "a phrase through the dashboard mapper", 400, R"({"message":"Dashboard is off for members"})",
            [&] { alice.client->dashboard("c"); }, ChannelsError(Kind::dashboardOff) },
        { "a 403 through the claim mapper", 403, "{}",
            [&] { alice.client->claimAnalysisEnrich("s", "h", {}, {}, {}, {}, {}, {}); },
            ChannelsError(Kind::onlyAdmins) },
        { "42501 on an analysis's audience", 400, R"({"code":"42501"})",
            [&] { alice.client->updateAnalysisVisibility("s", "custom", {}); }, ChannelsError(Kind::onlyAdmins) },
        { "a 503 with a message", 503, R"({"message":"upstream down"})", [&] { alice.client->listChannels(); },
            ChannelsError::server("upstream down") },
        { "300 is a failure", 300, "", [&] { alice.client->listChannels(); }, ChannelsError::server("") },
        { "400 with 42501 on a task is the message", 400, R"({"code":"42501","message":"denied"})",
            [&] { alice.client->updateTask("t", {}); }, ChannelsError::server("denied") },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fixture.clearSent();
        fixture.backend.channels().failNext(1, test.status, test.body);
        EXPECT_EQ(failureOf(test.call), test.expected);
        EXPECT_EQ(fixture.sent().size(), 1u);
    }
    EXPECT_EQ(alice.refreshes, 0);
    fixture.backend.channels().failNext(1, 299, "[]");
    EXPECT_TRUE(alice.client->listChannels().empty());
}

TEST(ChannelsClientFailures, TurnsACutBodyOrAStopIntoANetworkErrorPromptly)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    fixture.backend.channels().put("channel_messages",
        { { "channel_id", channel }, { "user_id", alice.identity.userID }, { "content", std::string(4000, 'x') } });
    fixture.backend.channels().cutNextReply();
    EXPECT_EQ(failureOf([&] { alice.client->listMessages(channel); }), ChannelsError(Kind::network));

    fixture.backend.channels().holdNextReply();
    std::stop_source stop;
    auto pending = std::async(
        std::launch::async, [&] { return failureOf([&] { alice.client->listMessages(channel, stop.get_token()); }); });
    ASSERT_TRUE(fixture.backend.channels().waitForHeld());
    const auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(pending.get(), ChannelsError(Kind::network));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    fixture.backend.channels().releaseHeld();
}

TEST(ChannelsClientFailures, PassesTheProvidersAndTransportsOwnErrorsUnchanged)
{
    ChannelsFixture fixture;
    ChannelsClient::Configuration configuration;
    configuration.baseURL = fixture.backend.baseURL().appendingPathComponent("rest/v1");
    configuration.apikey = fixture.backend.publishableKey();
    int sends = 0;
    configuration.identityProvider
        = [](std::stop_token) -> ChannelsIdentity { throw ChannelsError(Kind::notSignedIn); };
    configuration.transport = [&](const Support::HttpRequest&, std::stop_token) -> Support::HttpResponse {
        ++sends;
        throw ChannelsError(Kind::sessionExpired);
    };
    ChannelsClient signedOut(configuration);
    EXPECT_EQ(failureOf([&] { signedOut.listChannels(); }), ChannelsError(Kind::notSignedIn));
    EXPECT_EQ(failureOf([&] { signedOut.currentIdentity(); }), ChannelsError(Kind::notSignedIn));
    EXPECT_EQ(sends, 0);

    configuration.identityProvider = [](std::stop_token) { return ChannelsIdentity { "t", "u", "e" }; };
    ChannelsClient expired(configuration);
    EXPECT_EQ(failureOf([&] { expired.listChannels(); }), ChannelsError(Kind::sessionExpired));
    EXPECT_EQ(expired.currentIdentity(), (ChannelsIdentity { "t", "u", "e" }));

    configuration.transport = [](const Support::HttpRequest&, std::stop_token) -> Support::HttpResponse {
        throw Support::HttpError(Support::HttpErrorCode::timedOut);
    };
    ChannelsClient timedOut(configuration);
    EXPECT_EQ(failureOf([&] { timedOut.listChannels(); }), ChannelsError(Kind::network));
}

TEST(ChannelsClientFailures, ReadsUndecodableRepliesAsDecodeErrorsAndUnknownTextsByTheirFallbacks)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    auto& channels = fixture.backend.channels();
    auto decodeFailure = [](const ChannelsError& error) {
        return error.kind() == Kind::server && error.message().rfind("decode: ", 0) == 0;
    };

    channels.replaceNextBody("{not json");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->listTasks(channel); }));
    channels.replaceNextBody(R"([{"id":"t","channel_id":"c"}])");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->listTasks(channel); }));
    channels.replaceNextBody(R"({"user_id":"u","email":"e"})");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->lookupProfileByEmail("e"); }));
    const auto kit
        = alice.client->createReportKit(channel, "K", {}, std::nullopt, "admins", {}, std::nullopt, "weekly", true);
    channels.replaceNextBody("1");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->claimReportKit(kit.id, "p"); }));
    channels.replaceNextBody(R"({"id":"x"})");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->generateReport(kit.id, "p", "l", "t", "b"); }));
    channels.replaceNextBody("[1]");
    EXPECT_PRED1(decodeFailure, failureOf([&] { alice.client->serverNow(); }));

    channels.replaceNextBody(R"([{"id":"t","channel_id":"c","title":"T","status":"blocked"}])");
    EXPECT_EQ(alice.client->listTasks(channel).front().status, ChannelTaskStatus::todo);
    channels.replaceNextBody(R"([{"channel_id":"c","user_id":"u","role":"Owner"}])");
    EXPECT_EQ(alice.client->listMembers(channel).front().role, ChannelRole::member);
    channels.replaceNextBody(R"([{"id":"k","channel_id":"c","name":"K","visibility":"public","schedule":"hourly"}])");
    const auto odd = alice.client->listReportKits(channel).front();
    EXPECT_EQ(odd.visibility, "admins");
    EXPECT_EQ(odd.schedule, "off");

    // Replies that are not read may be anything.
    channels.replaceNextBody("<html>ok</html>");
    EXPECT_NO_THROW(alice.client->deleteTask("nothing"));
    channels.replaceNextBody("not json either");
    EXPECT_NO_THROW(alice.client->confirmReportKit(kit.id, "p"));
    channels.replaceNextBody("1725000000123");
    EXPECT_EQ(alice.client->serverNow(), 1725000000123.0);

    EXPECT_EQ(failureOf([&] { alice.client->updateChannel("missing", ChannelPatch { .name = "N" }); }),
        ChannelsError::server("empty representation"));
    EXPECT_EQ(failureOf([&] { alice.client->updateSessionVisibility("missing", "channel"); }),
        ChannelsError::server("empty representation"));
    EXPECT_EQ(alice.client->getSession("missing"), std::nullopt);
    EXPECT_EQ(alice.client->getPage(channel), std::nullopt);
    EXPECT_EQ(alice.client->getSeen(channel), std::nullopt);
}

TEST(ChannelsClientFailures, CreatesTheChannelEvenWhenTheOwnersMembershipFails)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto created = alice.client->createChannel("Team");
    EXPECT_EQ(created.ownerID, alice.identity.userID);
    EXPECT_EQ(alice.client->listMembers(created.id).size(), 1u);

    fixture.clearSent();
    auto& channels = fixture.backend.channels();
    channels.replaceNextBody("[]");
    EXPECT_EQ(failureOf([&] { alice.client->createChannel("Ghost"); }), ChannelsError::server("empty representation"));
    EXPECT_EQ(fixture.sent().size(), 1u);
}

TEST(ChannelsClientFailures, ShowsTheNewest200MessagesOldestFirst)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    for (int number = 1; number <= 250; ++number)
        fixture.backend.channels().put("channel_messages",
            { { "channel_id", channel }, { "user_id", alice.identity.userID }, { "content", std::to_string(number) } });
    const auto messages = alice.client->listMessages(channel);
    ASSERT_EQ(messages.size(), 200u);
    EXPECT_EQ(messages.front().content, "51");
    EXPECT_EQ(messages.back().content, "250");
    EXPECT_LT(messages[0].createdAt, messages[1].createdAt);
}

TEST(ChannelsClientFailures, CountsWrittenRowsWithoutDecodingThem)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    auto& channels = fixture.backend.channels();
    // A write that happened but whose row the strict decoder would refuse.
    const auto odd = R"([{"id":7,"kind":null}])";
    channels.replaceNextBody(odd);
    EXPECT_NO_THROW(alice.client->upsertRoutine(channel, "weekly", true));
    channels.put("channel_session_analyses", { { "session_id", "s1" }, { "channel_id", channel } });
    channels.replaceNextBody(odd);
    EXPECT_NO_THROW(alice.client->updateAnalysisVisibility("s1", "participants", {}));
    channels.replaceNextBody(odd);
    EXPECT_NO_THROW(alice.client->deleteContribution("s1"));

    channels.replaceNextBody(R"({"not":"an array"})");
    EXPECT_EQ(
        failureOf([&] { alice.client->upsertRoutine(channel, "weekly", true); }), ChannelsError(Kind::onlyAdmins));
    channels.replaceNextBody("[]");
    EXPECT_EQ(failureOf([&] { alice.client->updateAnalysisVisibility("s1", "custom", {}); }),
        ChannelsError(Kind::onlyAdmins));
    EXPECT_EQ(
        failureOf([&] { alice.client->deleteContribution("none"); }), ChannelsError::server("delete removed 0 rows"));
    channels.replaceNextBody("garbage");
    EXPECT_EQ(
        failureOf([&] { alice.client->deleteContribution("none"); }), ChannelsError::server("delete removed 0 rows"));
}

TEST(ChannelsClientFailures, RefusesNonFiniteNumbersBeforeSendingAnything)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Contribution base {
        .sessionID = "s", .channelID = "c", .title = "T", .recordedAt = "R", .durationSeconds = 1
    };
    std::vector<Contribution> bad(4, base);
    bad[0].durationSeconds = nan;
    bad[1].clockOffsetMs = -inf;
    bad[2].segments = { { 0, inf, RecordingSegment::Track::far, "x" } };
    bad[3].segments = { { nan, 1, RecordingSegment::Track::self_, "x" } };
    for (const auto& contribution : bad) {
        EXPECT_THROW(alice.client->contribute(contribution), BodyEncodingError);
    }
    EXPECT_TRUE(fixture.sent().empty());
}

TEST(ChannelsClientFailures, SendsAZonesPlusSoThatTheWeekIsReadAsWritten)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    const auto channel = fixture.channelOf(alice);
    auto& channels = fixture.backend.channels();
    for (const char* start :
        { "2025-03-02T22:59:59Z", "2025-03-02T23:00:00Z", "2025-03-09T22:59:59Z", "2025-03-09T23:00:00Z" })
        channels.put("channel_meetings", { { "channel_id", channel }, { "title", start }, { "starts_at", start } });
    const auto meetings = alice.client->listMeetings(channel, "2025-03-03T00:00:00+01:00", "2025-03-10T00:00:00+01:00");
    ASSERT_EQ(meetings.size(), 2u);
    EXPECT_EQ(meetings[0].startsAt, "2025-03-02T23:00:00Z");
    EXPECT_EQ(meetings[1].startsAt, "2025-03-09T22:59:59Z");
    const auto target = channels.requests().back().target;
    EXPECT_NE(target.find("gte.2025-03-03T00:00:00%2B01:00"), std::string::npos) << target;
}

} // namespace
