#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ChannelCallsFixture.h"
#include "ChannelsKit/ChannelCallRules.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace ChannelCallsModelTests {

using namespace ChannelCallsTesting;
using CorvelleUI::ChannelCallsViewModel;
using CorvelleUI::ChannelsLoadPhase;
using Kind = ChannelCallsViewModel::AnalysisStatus::Kind;

TEST(ChannelCallsViewModel, LoadsSessionsTypesSharersAndTheFirstAnalysisOfEach)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1", "t1"), callSession("s2") };
    f.service->types = { MeetingType { .id = "t1", .name = "Sales" }, MeetingType { .id = "t9", .name = "Unused" } };
    f.service->sides = { callSide("r1", "u-b", "s1", "x"), callSide("r2", "u-a", "s1", "y"),
        callSide("r3", "u-b", "s1", "z"), ChannelRecording { .id = "r4", .sharedBy = "u-c" } };
    f.service->analyses = { SessionAnalysis { .sessionID = "s1", .summary = "first" },
        SessionAnalysis { .sessionID = "s1", .summary = "second" } };
    f.model->load();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loading);
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(f.model->hasLoaded());
    EXPECT_EQ(f.model->sessions().size(), 2u);
    EXPECT_EQ(f.model->contributorsBySession(),
        (std::map<std::string, std::vector<std::string>> { { "s1", { "u-b", "u-a" } } }));
    EXPECT_EQ(f.model->contributorCount("s1"), 2);
    EXPECT_EQ(f.model->contributorCount("s2"), 0);
    ASSERT_EQ(f.model->contributors("s1").size(), 2u);
    EXPECT_EQ(f.model->contributors("s1")[0], (CorvelleUI::ChannelMemberDisplay { "u-b", std::nullopt, "member" }));
    EXPECT_EQ(f.model->analysis()->rows().at("s1").summary, "first");
    EXPECT_EQ(f.service->analysisRequests, (std::vector<TextList> { { "s1", "s2" } }));
    ASSERT_EQ(f.model->filter()->usedMeetingTypes().size(), 1u);
    EXPECT_EQ(f.model->filter()->usedMeetingTypes()[0].id, "t1");
}

TEST(ChannelCallsViewModel, WithoutAServiceOrWithNoSessionsNothingIsAsked)
{
    CallsFixture none(false);
    none.model->load();
    none.settle();
    EXPECT_EQ(none.model->phase(), ChannelsLoadPhase::idle);
    EXPECT_FALSE(none.model->hasLoaded());

    CallsFixture empty;
    empty.model->load();
    empty.settle();
    EXPECT_EQ(empty.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(empty.model->analysis()->rows().empty());
    EXPECT_TRUE(empty.service->analysisRequests.empty()) << "no ids, no request";
}

TEST(ChannelCallsViewModel, AFailedListKeepsWhatWasShownAndTheRestFailQuietly)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1") };
    f.service->analyses = { SessionAnalysis { .sessionID = "s1", .summary = "kept" } };
    f.model->load();
    f.settle();
    f.service->fail("listSessions");
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::failed);
    EXPECT_EQ(f.model->sessions().size(), 1u);
    EXPECT_TRUE(f.model->hasLoaded());

    CallsFixture g;
    g.service->sessions = { callSession("s1") };
    g.service->fail("listMeetingTypes");
    g.service->fail("fetchAnalyses");
    g.service->fail("listContributions:");
    g.model->load();
    g.settle();
    EXPECT_EQ(g.model->phase(), ChannelsLoadPhase::loaded) << "only the session list decides";
    EXPECT_EQ(g.model->sessions().size(), 1u);

    CallsFixture first;
    first.service->fail("listSessions");
    first.model->load();
    first.settle();
    EXPECT_FALSE(first.model->hasLoaded()) << "the tab loads again when it shows again";
}

TEST(ChannelCallsViewModel, AnOlderLoadNeverOverwritesANewerOne)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1"), callSession("s2") };
    f.model->load(); // a refresh: its reply will come last
    f.service->sessions = { callSession("s1") };
    f.model->load(); // after a merge took s2 away
    ASSERT_EQ(f.executor->pending(), 2u);
    f.executor->runNewest();
    f.mainQueue->drain();
    EXPECT_EQ(f.model->sessions().size(), 1u);
    f.service->sessions = { callSession("s1"), callSession("s2") };
    f.executor->runNext();
    f.mainQueue->drain();
    ASSERT_EQ(f.model->sessions().size(), 1u) << "the slower, older reply brought the merged session back";
    EXPECT_EQ(f.model->sessions()[0].id, "s1");
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
}

TEST(ChannelCallsViewModel, TheTypeFilterShowsOnlyItsSessionsAndGoesWhenNoSessionUsesIt)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1", "t1"), callSession("s2"), callSession("s3", "t2") };
    f.service->types = { MeetingType { .id = "t1" }, MeetingType { .id = "t2" } };
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->filter()->filteredSessions().size(), 3u) << "untyped sessions show without a filter";
    f.model->filter()->setTypeID("t1");
    ASSERT_EQ(f.model->filter()->filteredSessions().size(), 1u);
    EXPECT_EQ(f.model->filter()->filteredSessions()[0].id, "s1");

    f.service->sessions = { callSession("s2"), callSession("s3", "t2") };
    QSignalSpy announced(f.model->filter(), &CorvelleUI::ChannelCallsFilter::changed);
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->filter()->typeID(), std::nullopt);
    EXPECT_EQ(f.model->filter()->filteredSessions().size(), 2u);
    EXPECT_GE(announced.count(), 1) << "the chips' selection follows the dropped type";
    const auto* chips = qobject_cast<CorvelleUI::HubListModel*>(f.model->filter()->property("chips").value<QObject*>());
    ASSERT_NE(chips, nullptr);
    ASSERT_EQ(chips->count(), 1);
    EXPECT_EQ(chips->valueAt(0, "typeID").toString(), "t2");

    // Sessions of the type still there but the type itself missing: cleared as well.
    f.model->filter()->setTypeID("t2");
    f.service->types = {};
    f.model->load();
    f.settle();
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->filter()->typeID(), std::nullopt);
}

TEST(ChannelCallsViewModel, StatusesActionsAndPermissionsFollowTheRowsAndTheUser)
{
    struct Case {
        const char* name;
        std::optional<std::string> me;
        bool admin;
        std::optional<SessionAnalysis> row;
        Kind status;
        bool canAnalyze;
        std::optional<ChannelCallsViewModel::CallListAction> action;
        // Whether a member has shared a side of the session.
        bool shared = true;
    };
    using Action = ChannelCallsViewModel::CallListAction;
    const std::vector<Case> cases {
        { "participant, no row", "u-b", false, std::nullopt, Kind::none, true, Action::analyze },
        { "creator, analysed", "u-a", false, SessionAnalysis { .sessionID = "s1", .summary = "" }, Kind::analyzed, true,
            Action::reanalyze },
        { "outsider sees no action", "u-x", false, std::nullopt, Kind::none, false, std::nullopt },
        { "outsider, analysed", "u-x", false, SessionAnalysis { .sessionID = "s1", .note = "n" }, Kind::analyzed, false,
            std::nullopt },
        { "admin without id", std::nullopt, true, std::nullopt, Kind::none, true, Action::analyze },
        { "no id, no admin", std::nullopt, false, std::nullopt, Kind::none, false, std::nullopt },
        { "row without texts", "u-a", false, SessionAnalysis { .sessionID = "s1", .enrichHash = "k" }, Kind::none, true,
            Action::analyze },
        // Nothing to weave: a run would ask for nothing, so none is offered.
        { "participant, no side", "u-b", false, std::nullopt, Kind::none, true, std::nullopt, false },
        { "admin, no side", "u-x", true, std::nullopt, Kind::none, true, std::nullopt, false },
        { "creator, analysed, no side left", "u-a", false, SessionAnalysis { .sessionID = "s1", .summary = "s" },
            Kind::analyzed, true, std::nullopt, false },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.me = c.me;
        f.admin = c.admin;
        f.service->sessions = { callSession("s1") };
        if (c.shared) {
            f.service->sides = { callSide("r1", "u-b", "s1", "words") };
        }
        if (c.row) {
            f.service->analyses = { *c.row };
        }
        f.model->load();
        f.settle();
        const auto& session = f.model->sessions().at(0);
        EXPECT_EQ(f.model->analysis()->status("s1").kind, c.status) << c.name;
        EXPECT_EQ(f.model->canAnalyze(session), c.canAnalyze) << c.name;
        EXPECT_EQ(f.model->listAction(session), c.action) << c.name;
        const auto* cards = qobject_cast<CorvelleUI::HubListModel*>(f.model->property("cards").value<QObject*>());
        ASSERT_NE(cards, nullptr);
        ASSERT_EQ(cards->rowOf("s1"), 0) << c.name;
        const auto shown = cards->valueAt(0, "action").toString();
        EXPECT_EQ(shown, !c.action ? "" : *c.action == Action::analyze ? "analyze" : "reanalyze") << c.name;
    }
    CallsFixture f;
    auto session = callSession("s1", std::nullopt, {}, "u-z");
    EXPECT_FALSE(f.model->canManage(session));
    session.createdBy = "u-a";
    EXPECT_TRUE(f.model->canManage(session));
    session.visibility = "Channel";
    EXPECT_TRUE(ChannelCallsViewModel::isPrivate(session));
    session.visibility = "channel";
    EXPECT_FALSE(ChannelCallsViewModel::isPrivate(session));
}

// A call nobody has shared a side of offers Analyze now once its first side comes in.
TEST(ChannelCallsViewModel, ACallGainsAnalyzeNowWithItsFirstSide)
{
    CallsFixture f;
    f.enrichReply = std::nullopt;
    f.service->sessions = { callSession("s1") };
    f.model->load();
    f.settle();
    const auto* cards = qobject_cast<CorvelleUI::HubListModel*>(f.model->property("cards").value<QObject*>());
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->valueAt(0, "action").toString(), "");
    EXPECT_EQ(cards->valueAt(0, "sideCount").toString(), "0 sides");
    f.model->detail()->open(f.model->sessions()[0]);
    f.settle();
    EXPECT_TRUE(f.enriched.empty()) << "nothing to analyse";
    f.model->detail()->noteNewSide(callSide("r1", "u-b", "s1", "first words"));
    f.settle();
    EXPECT_EQ(f.enriched.size(), 1u) << "the first side is analysed by itself";
    EXPECT_EQ(cards->valueAt(0, "sideCount").toString(), "1 side");
    EXPECT_EQ(cards->valueAt(0, "action").toString(), "analyze");
    EXPECT_EQ(cards->valueAt(0, "actionTitle").toString(), "Analyze now");
}

// The card reads an analysis of today by its time, and one of another day by its date too.
TEST(ChannelCallsViewModel, TheCardDatesAnAnalysisOfAnotherDay)
{
    const auto calendar = Support::Calendar::current();
    struct Case {
        const char* name;
        Support::Date now;
        QString status;
    };
    const std::vector<Case> cases {
        { "the same evening", calendar.date(2024, 3, 4, 21, 0), "Analyzed \u00b7 9:24 AM" },
        { "the next morning", calendar.date(2024, 3, 5, 0, 1), "Analyzed \u00b7 Mar 4 \u00b7 9:24 AM" },
        { "three weeks on", calendar.date(2024, 3, 25, 12, 0), "Analyzed \u00b7 Mar 4 \u00b7 9:24 AM" },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.clock->setNow(c.now);
        f.service->sessions = { callSession("s1") };
        f.service->sides = { callSide("r1", "u-b", "s1", "words") };
        f.service->analyses = { SessionAnalysis {
            .sessionID = "s1", .summary = "s", .enrichedAt = calendar.date(2024, 3, 4, 9, 24).iso8601() } };
        f.model->load();
        f.settle();
        const auto* cards = qobject_cast<CorvelleUI::HubListModel*>(f.model->property("cards").value<QObject*>());
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(cards->valueAt(0, "statusText").toString(), c.status) << c.name;
        EXPECT_EQ(cards->valueAt(0, "summary").toString(), "Call Call, 1 side, Private, " + c.status) << c.name;
    }
}

TEST(ChannelCallsViewModel, OpeningWeavesTheSidesAndAnalysesOnceForTheseInputs)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "hello there"), callSide("r2", "u-b", "s1", "hi ana") };
    f.model->load();
    f.settle();
    f.model->detail()->open(f.model->sessions()[0]);
    EXPECT_EQ(f.model->detail()->phase(), ChannelsLoadPhase::loading);
    EXPECT_EQ(f.opened, (std::vector<std::optional<std::string>> { std::string("s1") }));
    f.settle();
    EXPECT_EQ(f.model->detail()->phase(), ChannelsLoadPhase::loaded);
    ASSERT_TRUE(f.model->detail()->weave());
    EXPECT_EQ(f.model->detail()->weave()->lines.size(), 2u);
    ASSERT_EQ(f.enriched.size(), 1u);
    ASSERT_EQ(f.service->claims.size(), 1u);
    const auto key = ChannelsKit::ChannelCallRules::analysisKey(f.model->detail()->weave()->inputsHash, std::nullopt);
    EXPECT_EQ(f.service->claims[0], (Claim { "s1", key, "S", std::nullopt, std::nullopt, std::nullopt }));
    EXPECT_EQ(f.model->analysis()->rows().at("s1").summary, "S");
    EXPECT_TRUE(f.model->analysis()->enriching().empty());

    // Opened again, or asked again: the stored row is up to date and the model is not asked.
    f.model->detail()->close();
    f.model->detail()->open(f.model->sessions()[0]);
    f.settle();
    f.model->analysis()->analyze("s1");
    f.settle();
    EXPECT_EQ(f.enriched.size(), 1u);
    EXPECT_EQ(f.service->claims.size(), 1u);
}

TEST(ChannelCallsViewModel, ARepliesForADetailClosedOrReplacedMeanwhileAreDropped)
{
    CallsFixture f;
    f.service->sessions = { callSession("a"), callSession("b") };
    f.service->sides = { callSide("r1", "u-a", "a", "from a"), callSide("r2", "u-a", "b", "from b") };
    f.model->load();
    f.settle();
    f.model->detail()->open(f.model->sessions()[0]);
    f.model->detail()->open(f.model->sessions()[1]);
    f.settle();
    ASSERT_TRUE(f.model->detail()->session());
    EXPECT_EQ(f.model->detail()->session()->id, "b");
    ASSERT_EQ(f.model->detail()->contributions().size(), 1u);
    EXPECT_EQ(f.model->detail()->contributions()[0].id, "r2");

    CallsFixture g;
    g.service->sessions = { callSession("a") };
    g.service->sides = { callSide("r1", "u-a", "a", "from a") };
    g.model->load();
    g.settle();
    g.model->detail()->open(g.model->sessions()[0]);
    g.model->detail()->close();
    g.settle();
    EXPECT_EQ(g.model->detail()->phase(), ChannelsLoadPhase::idle);
    EXPECT_TRUE(g.model->detail()->contributions().empty());
    EXPECT_TRUE(g.enriched.empty());
    EXPECT_EQ(g.opened.back(), std::nullopt);

    CallsFixture failing;
    failing.service->sessions = { callSession("a") };
    failing.model->load();
    failing.settle();
    failing.service->fail("listContributions:a");
    failing.model->detail()->open(failing.model->sessions()[0]);
    failing.settle();
    EXPECT_EQ(failing.model->detail()->phase(), ChannelsLoadPhase::failed);
    EXPECT_EQ(failing.model->detail()->session()->id, "a");
}

TEST(ChannelCallsViewModel, ANewSideIsFoldedInAndNamedInTheBanner)
{
    struct Case {
        const char* name;
        ChannelRecording side;
        std::map<std::string, std::string> roster;
        std::optional<std::string> banner;
        std::size_t sides;
    };
    const std::vector<Case> cases {
        { "a roster name", callSide("r9", "u-b", "s1", "late words"), { { "u-b", "b" } },
            std::string("New side from b"), 2 },
        { "initials from the display", callSide("r9", "u-c", "s1", "late words"), {}, std::string("New side from CL"),
            3 },
        { "someone", callSide("r9", "u-z", "s1", "late words"), {}, std::string("New side from someone"), 3 },
        { "the user's own side joins without a banner", callSide("r9", "u-a", "s1", "my new words"), {}, std::nullopt,
            2 },
        { "another session", callSide("r9", "u-b", "s2", "elsewhere"), {}, std::nullopt, 2 },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.roster = c.roster;
        f.model->displayProvider = [](const std::string& id) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
            if (id == "u-c") {
                return CorvelleUI::ChannelMemberDisplay { "u-c", std::string("claire@example.com"), "member" };
            }
            return std::nullopt;
        };
        f.service->sessions = { callSession("s1") };
        f.service->sides = { callSide("r1", "u-a", "s1", "hello there"), callSide("r2", "u-b", "s1", "hi ana") };
        f.model->load();
        f.settle();
        f.model->detail()->open(f.model->sessions()[0]);
        f.settle();
        const auto hashBefore = f.model->detail()->weave()->inputsHash;
        f.model->detail()->noteNewSide(c.side);
        f.settle();
        EXPECT_EQ(f.model->detail()->banner(), c.banner) << c.name;
        EXPECT_EQ(f.model->detail()->contributions().size(), c.sides) << c.name;
        const bool folded = c.side.sessionID == "s1";
        if (folded) {
            EXPECT_EQ(f.model->detail()->contributions().back().id, "r9") << c.name;
            EXPECT_NE(f.model->detail()->weave()->inputsHash, hashBefore) << c.name;
            EXPECT_EQ(f.enriched.size(), 2u) << c.name << ": analysed again under the new key";
            const auto& sharers = f.model->contributorsBySession().at("s1");
            EXPECT_NE(std::find(sharers.begin(), sharers.end(), c.side.sharedBy), sharers.end()) << c.name;
        } else {
            EXPECT_EQ(f.model->detail()->weave()->inputsHash, hashBefore) << c.name;
            EXPECT_EQ(f.enriched.size(), 1u) << c.name;
        }
    }
}

TEST(ChannelCallsViewModel, SidesSharedWhileTheFeedWasAwayAreFoldedInOnReconnect)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "hello there") };
    f.model->load();
    f.settle();
    f.model->detail()->open(f.model->sessions()[0]);
    f.settle();
    f.service->sides.push_back(callSide("r2", "u-b", "s1", "said in the gap"));
    f.model->detail()->relistSides();
    f.settle();
    ASSERT_EQ(f.model->detail()->contributions().size(), 2u);
    EXPECT_EQ(f.model->detail()->contributions()[1].id, "r2");
    EXPECT_EQ(f.model->detail()->weave()->lines.size(), 2u);
    EXPECT_EQ(f.enriched.size(), 2u);
    // Nothing new: no weave and no analysis.
    f.model->detail()->relistSides();
    f.settle();
    EXPECT_EQ(f.enriched.size(), 2u);
}

TEST(ChannelCallsViewModel, AnAutomaticAnalysisOfAWeaveThatChangedMeanwhileMakesNoClaim)
{
    for (const auto* what : { "closed", "new side" }) {
        CallsFixture f;
        f.service->sessions = { callSession("s1") };
        f.service->sides = { callSide("r1", "u-a", "s1", "hello there") };
        f.model->load();
        f.settle();
        f.model->detail()->open(f.model->sessions()[0]);
        f.step(); // the sides arrive; the enrichment is queued
        ASSERT_EQ(f.executor->pending(), 1u);
        if (std::string(what) == "closed") {
            f.model->detail()->close();
        } else {
            f.model->detail()->noteNewSide(callSide("r2", "u-b", "s1", "more words"));
        }
        f.settle();
        if (std::string(what) == "closed") {
            EXPECT_TRUE(f.service->claims.empty()) << what;
        } else {
            ASSERT_EQ(f.service->claims.size(), 1u) << what << ": only the newer weave's run claims";
            EXPECT_EQ(f.service->claims[0].hash,
                ChannelsKit::ChannelCallRules::analysisKey(f.model->detail()->weave()->inputsHash, std::nullopt));
        }
        EXPECT_TRUE(f.model->analysis()->enriching().empty()) << what;
    }
}

TEST(ChannelCallsViewModel, AWonClaimSpendsTheOverrideAndALostOneKeepsIt)
{
    struct Case {
        const char* name;
        bool wins;
        bool withOverride;
        Claim expected;
        bool overrideLeft;
    };
    const std::vector<Case> cases {
        { "override won", true, true, { "s1", "", "S", std::string("custom"), std::string("u-b"), TextList { "u-b" } },
            false },
        { "override lost", false, true,
            { "s1", "", "S", std::string("custom"), std::string("u-b"), TextList { "u-b" } }, true },
        { "type's choices", true, false,
            { "s1", "", "S", std::string("participants"), std::nullopt, TextList { "u-c" } }, false },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.service->claimWins = c.wins;
        f.service->sessions = { callSession("s1", "t1") };
        f.service->types = { MeetingType {
            .id = "t1", .name = "Standup", .analysisVisibility = "participants", .analysisViewers = { "u-c" } } };
        f.service->sides = { callSide("r1", "u-a", "s1", "hello there") };
        f.service->analyses = { SessionAnalysis { .sessionID = "s1", .enrichHash = "old", .updatedAt = "x" } };
        if (c.withOverride) {
            f.model->analysis()->setOverride("s1", std::string("custom"), TextList { "u-b" }, std::string("u-b"));
        }
        f.model->analysis()->analyze("s1");
        f.settle();
        ASSERT_EQ(f.service->claims.size(), 1u) << c.name;
        auto claim = f.service->claims[0];
        claim.hash.clear();
        EXPECT_EQ(claim, c.expected) << c.name;
        EXPECT_EQ(f.model->analysis()->overrides().contains("s1"), c.overrideLeft) << c.name;
        EXPECT_EQ(f.service->calls.back(), "fetchAnalyses") << c.name << ": the stored row is read back";
        EXPECT_TRUE(f.model->analysis()->enriching().empty()) << c.name;
    }
}

TEST(ChannelCallsViewModel, AnalyzeSessionLoadsFirstAndSkipsWhatItMayNotOrNeedNotDo)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "hello") };
    f.model->analysis()->analyze("s1");
    f.settle();
    EXPECT_TRUE(f.model->hasLoaded());
    EXPECT_EQ(f.enriched.size(), 1u);

    CallsFixture outsider;
    outsider.me = std::string("u-x");
    outsider.service->sessions = { callSession("s1") };
    outsider.service->sides = { callSide("r1", "u-a", "s1", "hello") };
    outsider.model->analysis()->analyze("s1");
    outsider.settle();
    EXPECT_TRUE(outsider.enriched.empty());

    CallsFixture silent;
    silent.service->sessions = { callSession("s1") };
    silent.service->sides = { callSide("r1", "u-a", "s1", "  \n") };
    silent.model->analysis()->analyze("s1");
    silent.settle();
    EXPECT_TRUE(silent.enriched.empty()) << "a session whose sides hold no text is not analysed";

    CallsFixture noReply;
    noReply.enrichReply = std::nullopt;
    noReply.service->sessions = { callSession("s1") };
    noReply.service->sides = { callSide("r1", "u-a", "s1", "hello") };
    noReply.model->analysis()->analyze("s1");
    noReply.settle();
    EXPECT_EQ(noReply.enriched.size(), 1u);
    EXPECT_TRUE(noReply.service->claims.empty());
    EXPECT_TRUE(noReply.model->analysis()->enriching().empty());
    EXPECT_EQ(noReply.model->analysis()->status("s1").kind, Kind::none);
}

TEST(ChannelCallsViewModel, ReanalysisClaimsAFreshKeyWithoutChoicesAndRefreshesEvenWhenLost)
{
    CallsFixture f;
    f.service->claimWins = false;
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "hello") };
    f.service->analyses = { SessionAnalysis {
        .sessionID = "s1", .summary = "old", .enrichHash = "h", .updatedAt = "2024-05-01T10:00:00Z" } };
    f.model->load();
    f.settle();
    f.model->analysis()->setOverride("s1", std::string("custom"), std::nullopt, std::nullopt);
    f.model->onReanalyzeSession("s1");
    EXPECT_EQ(f.model->analysis()->reanalyzingSessionID(), "s1");
    EXPECT_EQ(f.model->analysis()->status("s1").kind, Kind::analyzed) << "an analysed session being re-run stays analysed";
    f.service->takeCalls();
    f.settle();
    ASSERT_EQ(f.service->claims.size(), 1u);
    const auto& claim = f.service->claims[0];
    EXPECT_TRUE(claim.hash.ends_with(":r:" + ChannelsKit::ChannelCallRules::fnv1aHex("2024-05-01T10:00:00Z")));
    EXPECT_EQ(claim.visibility, std::nullopt);
    EXPECT_EQ(claim.subject, std::nullopt);
    EXPECT_EQ(claim.viewers, std::nullopt);
    EXPECT_EQ(f.service->takeCalls(),
        (std::vector<std::string> { "listContributions:s1", "claimAnalysisEnrich", "fetchAnalyses" }));
    EXPECT_EQ(f.model->analysis()->reanalyzingSessionID(), std::nullopt);
    EXPECT_TRUE(f.model->analysis()->overrides().contains("s1")) << "a re-run never spends the override";
}

// An analysis asked for before the tab was ever shown loads the list for itself; a teammate's side
// shared after that is read when the tab first comes on screen, and only then once more.
TEST(ChannelCallsViewModel, ATabLoadedForAnAnalysisOffScreenLoadsAgainWhenItFirstAppears)
{
    CallsFixture f;
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "from a") };
    f.model->analysis()->analyze("s1");
    f.settle();
    ASSERT_TRUE(f.model->hasLoaded());
    EXPECT_EQ(f.model->contributorsBySession().at("s1"), std::vector<std::string> { "u-a" });

    f.service->sides.push_back(callSide("r2", "u-b", "s1", "from b"));
    f.model->appear();
    f.settle();
    EXPECT_EQ(f.model->contributorsBySession().at("s1"), (std::vector<std::string> { "u-a", "u-b" }));

    f.service->takeCalls();
    f.model->appear();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty()) << "a tab loaded on screen loads no more on its own";
}

// An analysis names the member whose program wrote it, as a report does: any member's may, so
// what it says is never taken for the companion's own.
TEST(ChannelCallsViewModel, AnAnalysisNamesItsAuthor)
{
    CallsFixture f;
    f.model->displayProvider = [](const std::string& userID) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
        if (userID == "u-b")
            return CorvelleUI::ChannelMemberDisplay { "u-b", "bo@example.com", "member" };
        return std::nullopt;
    };
    const struct {
        std::optional<std::string> by;
        std::string text;
    } cases[] = {
        { std::nullopt, "" },
        { std::string(), "" },
        { std::string("u-a"), "Written by you" },
        { std::string("u-b"), "Written by bo@example.com" },
        { std::string("u-zed"), "Written by UZ" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.model->analysis()->authorText(SessionAnalysis { .sessionID = "s1", .enrichBy = c.by }), c.text)
            << c.by.value_or("(none)");
    }
    f.service->sessions = { callSession("s1") };
    f.service->sides = { callSide("r1", "u-a", "s1", "hello") };
    f.service->analyses = { SessionAnalysis { .sessionID = "s1", .summary = "Ship Friday.", .enrichBy = "u-b" } };
    // Opening the detail analyses the call again; the backend keeps Bo's row here.
    f.service->storeClaims = false;
    f.model->load();
    f.settle();
    ASSERT_EQ(f.model->sessions().size(), 1u);
    f.model->detail()->open(f.model->sessions()[0]);
    f.settle();
    EXPECT_EQ(f.model->detail()->property("values").toMap().value("analysisAuthor").toString(),
        QStringLiteral("Written by bo@example.com"));
}

} // namespace ChannelCallsModelTests

namespace ChannelCallsModelTests {

// The cards and the sheet act by session id: an id the list does not hold does nothing, and the
// sheet's actions reach the open session only while one is open.
TEST(ChannelCallsViewModel, TheCardsAndTheSheetActOnTheSessionTheyName)
{
    CallsFixture f;
    f.admin = true;
    f.service->sessions = { callSession("s1"), callSession("s2") };
    f.service->sides = { callSide("r1", "u-a", "s2", "hello") };
    f.service->analyses = { SessionAnalysis { .sessionID = "s2", .summary = "Ship Friday.", .visibility = "inherit" } };
    f.model->load();
    f.settle();
    std::vector<std::string> reanalysed;
    f.model->onReanalyzeSession = [&](const std::string& id) { reanalysed.push_back(id); };

    auto* detail = f.model->detail();
    detail->reanalyze();
    detail->chooseVisibility("participants");
    detail->openListed("s9");
    f.model->merge()->beginListed("s9");
    f.settle();
    EXPECT_TRUE(reanalysed.empty());
    EXPECT_FALSE(detail->session());
    EXPECT_FALSE(f.model->merge()->source());
    EXPECT_TRUE(f.service->visibilityChanges.empty());

    detail->openListed("s2");
    f.settle();
    ASSERT_TRUE(detail->session());
    EXPECT_EQ(detail->session()->id, "s2");
    EXPECT_EQ(f.opened, (std::vector<std::optional<std::string>> { std::string("s2") }));
    detail->reanalyze();
    EXPECT_EQ(reanalysed, std::vector<std::string> { "s2" });

    // Custom people go through the picker, never straight to the backend.
    detail->chooseVisibility("custom");
    detail->chooseVisibility("nobody");
    f.settle();
    EXPECT_TRUE(f.service->visibilityChanges.empty());
    detail->chooseVisibility("participants");
    f.settle();
    EXPECT_EQ(f.service->visibilityChanges,
        (std::vector<std::pair<std::string, TextList>> { { "participants", TextList {} } }));

    f.model->merge()->beginListed("s1");
    ASSERT_TRUE(f.model->merge()->source());
    EXPECT_EQ(f.model->merge()->source()->id, "s1");
}

} // namespace ChannelCallsModelTests
