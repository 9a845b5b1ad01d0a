// Who may read a call's analysis, and merging two sessions of one call.

#include <gtest/gtest.h>

#include "ChannelCallsFixture.h"

namespace ChannelCallsSharingTests {

using namespace ChannelCallsTesting;
using ChannelsKit::ChannelCallRules::AnalysisVisibility;
using CorvelleUI::ChannelMemberDisplay;

TEST(ChannelCallsVisibility, ShowsTheStoredChoiceAndNamesItsSubject)
{
    struct Case {
        const char* name;
        std::optional<SessionAnalysis> row;
        std::map<std::string, std::string> roster;
        AnalysisVisibility shown;
        std::string caption;
    };
    const std::vector<Case> cases {
        { "no row", std::nullopt, {}, AnalysisVisibility::custom, "Only specific people can see this analysis." },
        { "inherit", SessionAnalysis { .sessionID = "s1", .visibility = "inherit" }, {}, AnalysisVisibility::inherit,
            "Everyone who can see the call can see this analysis." },
        { "participants", SessionAnalysis { .sessionID = "s1", .visibility = "participants" }, {},
            AnalysisVisibility::participants, "Only the call participants can see this analysis." },
        { "other letter case", SessionAnalysis { .sessionID = "s1", .visibility = "Participants" }, {},
            AnalysisVisibility::custom, "Only specific people can see this analysis." },
        { "empty text", SessionAnalysis { .sessionID = "s1", .visibility = "" }, {}, AnalysisVisibility::custom,
            "Only specific people can see this analysis." },
        { "subject in the roster",
            SessionAnalysis { .sessionID = "s1", .subjectID = "u-b", .visibility = "owner_admins" },
            { { "u-b", "b" } }, AnalysisVisibility::ownerAdmins, "Only b and channel admins can see this analysis." },
        { "empty roster name falls to the e-mail",
            SessionAnalysis { .sessionID = "s1", .subjectID = "u-c", .visibility = "owner_admins" },
            { { "u-c", "" } }, AnalysisVisibility::ownerAdmins,
            "Only claire@example.com and channel admins can see this analysis." },
        { "member without e-mail",
            SessionAnalysis { .sessionID = "s1", .subjectID = "dx42", .visibility = "owner_admins" }, {},
            AnalysisVisibility::ownerAdmins, "Only DX and channel admins can see this analysis." },
        { "unknown subject", SessionAnalysis { .sessionID = "s1", .subjectID = "u-z", .visibility = "owner_admins" },
            {}, AnalysisVisibility::ownerAdmins, "Only the person and channel admins can see this analysis." },
        { "no subject", SessionAnalysis { .sessionID = "s1", .visibility = "owner_admins" }, {},
            AnalysisVisibility::ownerAdmins, "Only the person and channel admins can see this analysis." },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.roster = c.roster;
        f.model->displayProvider = [](const std::string& id) -> std::optional<ChannelMemberDisplay> {
            if (id == "u-c") {
                return ChannelMemberDisplay { "u-c", std::string("claire@example.com"), "member" };
            }
            if (id == "dx42") {
                return ChannelMemberDisplay { "dx42", std::nullopt, "member" };
            }
            return std::nullopt;
        };
        f.service->sessions = { callSession("s1") };
        if (c.row) {
            f.service->analyses = { *c.row };
        }
        f.model->load();
        f.settle();
        f.model->detail()->open(f.model->sessions()[0]);
        f.settle();
        EXPECT_EQ(f.model->analysis()->shownVisibility(), c.shown) << c.name;
        EXPECT_EQ(ChannelsKit::ChannelCallRules::visibilityCaption(f.model->analysis()->shownVisibility(), f.model->analysis()->subjectName()),
            c.caption)
            << c.name;
    }
}

TEST(ChannelCallsVisibility, AChangeShowsAtOnceAndARefusalPutsTheOldRowBack)
{
    struct Case {
        const char* name;
        AnalysisVisibility choice;
        TextList given;
        bool refused;
        bool refreshFails;
        std::pair<std::string, TextList> sent;
        std::string endVisibility;
        TextList endViewers;
    };
    const std::vector<Case> cases {
        { "participants drops the viewers", AnalysisVisibility::participants, { "u-b" }, false, false,
            { "participants", {} }, "participants", {} },
        { "custom with no one", AnalysisVisibility::custom, {}, false, false, { "custom", {} }, "custom", {} },
        { "custom with b", AnalysisVisibility::custom, { "u-b" }, false, false, { "custom", { "u-b" } }, "custom",
            { "u-b" } },
        { "refused, refreshed", AnalysisVisibility::inherit, {}, true, false, { "inherit", {} }, "custom",
            { "u-c" } },
        { "refused, and the refresh brings nothing", AnalysisVisibility::inherit, {}, true, true, { "inherit", {} },
            "custom", { "u-c" } },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.admin = true;
        f.service->sessions = { callSession("s1") };
        f.service->analyses = { SessionAnalysis {
            .sessionID = "s1", .summary = "S", .visibility = "custom", .viewers = { "u-c" } } };
        f.model->load();
        f.settle();
        f.service->refuseVisibility = c.refused;
        if (c.refreshFails) {
            f.service->fail("fetchAnalyses");
        }
        std::optional<bool> accepted;
        f.model->analysis()->updateVisibility("s1", c.choice, c.given, [&](bool ok) { accepted = ok; });
        EXPECT_EQ(f.model->analysis()->rows().at("s1").visibility, ChannelsKit::ChannelCallRules::toString(c.choice))
            << c.name << ": shown before the backend answers";
        f.settle();
        ASSERT_EQ(f.service->visibilityChanges.size(), 1u) << c.name;
        EXPECT_EQ(f.service->visibilityChanges[0], c.sent) << c.name;
        EXPECT_EQ(f.model->analysis()->rows().at("s1").visibility, c.endVisibility) << c.name;
        EXPECT_EQ(f.model->analysis()->rows().at("s1").viewers, c.endViewers) << c.name;
        EXPECT_EQ(accepted, !c.refused) << c.name;
        EXPECT_EQ(f.model->analysis()->visibilityError(),
            c.refused ? std::optional<std::string>("Couldn't update who can see this.") : std::nullopt)
            << c.name;
    }

    CallsFixture none(false);
    none.model->analysis()->updateVisibility("s1", AnalysisVisibility::inherit, {});
    none.settle();
    EXPECT_EQ(none.model->analysis()->visibilityError(), std::nullopt);
    EXPECT_TRUE(none.service->visibilityChanges.empty());
}

TEST(ChannelCallsMerge, ListsNoWiderTargetsTheUserMayMergeSameUtcDayFirst)
{
    auto session = [](std::string id, std::string visibility, std::string startedAt, std::string createdBy = "u-a") {
        auto s = callSession(std::move(id), std::nullopt, { "u-a" }, std::move(createdBy));
        s.visibility = std::move(visibility);
        s.startedAt = std::move(startedAt);
        return s;
    };
    struct Case {
        const char* name;
        CallSession source;
        bool admin;
        std::optional<std::string> me;
        std::vector<std::string> expected;
    };
    const std::vector<CallSession> others {
        session("early", "channel", "2024-03-03T23:30:00Z"),
        session("narrow", "participants", "2024-03-04T00:30:00Z"),
        session("mixed", "participants_admins", "2024-03-04T09:00:00.250+00:00"),
        session("bobs", "channel", "2024-03-04T10:00:00Z", "u-b"),
        session("odd", "participants", "not a date"),
    };
    const std::vector<Case> cases {
        { "channel source, admin", session("src", "channel", "2024-03-04T12:00:00Z"), true, std::nullopt,
            { "narrow", "mixed", "bobs", "early", "odd" } },
        { "channel source, creator only", session("src", "channel", "2024-03-04T12:00:00Z"), false,
            std::string("u-a"), { "narrow", "mixed", "early", "odd" } },
        { "participants_admins source", session("src", "participants_admins", "2024-03-04T12:00:00Z"), true,
            std::nullopt, { "narrow", "mixed", "odd" } },
        { "participants source", session("src", "participants", "2024-03-03T22:00:00Z"), true, std::nullopt,
            { "narrow", "odd" } },
        { "an unparseable start matches only itself", session("src", "participants", "not a date"), true,
            std::nullopt, { "odd", "narrow" } },
        { "no id, no admin", session("src", "channel", "2024-03-04T12:00:00Z"), false, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        CallsFixture f;
        f.admin = c.admin;
        f.me = c.me;
        f.service->sessions = others;
        f.service->sessions.push_back(c.source);
        f.service->types = { MeetingType { .id = "t1" } };
        f.model->load();
        f.settle();
        f.model->filter()->setTypeID("t1");
        f.model->merge()->begin(c.source);
        std::vector<std::string> ids;
        for (const auto& target : f.model->merge()->targets()) {
            ids.push_back(target.id);
        }
        EXPECT_EQ(ids, c.expected) << c.name;
    }
    EXPECT_EQ(ChannelsKit::ChannelCallRules::mergeConfirmationText("Standup", "Sync"),
        "Merge 'Standup' into 'Sync'? Their sides become one call.");
}

TEST(ChannelCallsMerge, AMergeClosesItsOwnDetailReloadsAndARefusalStaysOnTheConfirmation)
{
    CallsFixture f;
    f.admin = true;
    f.service->sessions = { callSession("s1"), callSession("s2") };
    f.service->sides = { callSide("r1", "u-a", "s1", "one"), callSide("r2", "u-b", "s2", "two") };
    f.model->load();
    f.settle();
    f.model->detail()->open(f.model->sessions()[1]);
    f.settle();

    f.service->mergeFailure = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::sessionMergeForbidden));
    f.model->merge()->begin(f.model->sessions()[1]);
    f.model->merge()->selectTarget(f.model->sessions()[0]);
    f.model->merge()->confirm();
    EXPECT_TRUE(f.model->merge()->isMerging());
    f.settle();
    EXPECT_FALSE(f.model->merge()->isMerging());
    EXPECT_EQ(f.model->merge()->error(), "Only the creator of both sessions or an admin can merge.");
    ASSERT_TRUE(f.model->merge()->target());
    f.model->merge()->clearTarget();
    EXPECT_EQ(f.model->merge()->error(), std::nullopt);
    EXPECT_TRUE(f.model->merge()->source());

    f.service->mergeFailure = nullptr;
    f.model->merge()->selectTarget(f.model->sessions()[0]);
    f.model->merge()->confirm();
    f.settle();
    EXPECT_FALSE(f.model->merge()->isMerging());
    EXPECT_FALSE(f.model->merge()->source());
    EXPECT_FALSE(f.model->detail()->session()) << "the merged-away session's detail closed";
    EXPECT_EQ(f.opened.back(), std::nullopt);
    ASSERT_EQ(f.model->sessions().size(), 1u);
    EXPECT_EQ(f.model->contributorsBySession().at("s1"), (std::vector<std::string> { "u-a", "u-b" }));

    CallsFixture none(false);
    none.model->merge()->begin(callSession("a"));
    none.model->merge()->selectTarget(callSession("b"));
    none.model->merge()->confirm();
    EXPECT_FALSE(none.model->merge()->isMerging());
}

} // namespace ChannelCallsSharingTests
