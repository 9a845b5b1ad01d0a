#include <gtest/gtest.h>

#include "ChannelsKit/ReportCompose.h"

namespace ReportComposeTestSupport {

using namespace ChannelsKit;

ReportKit kit(std::string visibility = "channel", std::optional<std::string> instructions = std::nullopt,
    std::vector<std::string> types = {})
{
    ReportKit k;
    k.id = "kit";
    k.name = "Weekly sync";
    k.visibility = std::move(visibility);
    k.analysisInstructions = std::move(instructions);
    k.meetingTypeIDs = std::move(types);
    return k;
}

CallSession session(std::string id, std::string startedAt, std::string visibility = "channel",
    std::optional<std::string> type = std::nullopt)
{
    CallSession s;
    s.id = id;
    s.title = "Call " + id;
    s.startedAt = std::move(startedAt);
    s.visibility = std::move(visibility);
    s.meetingTypeID = std::move(type);
    return s;
}

SessionAnalysis analysis(std::string sessionID, std::optional<std::string> summary, std::string visibility = "inherit")
{
    SessionAnalysis a;
    a.sessionID = std::move(sessionID);
    a.summary = std::move(summary);
    a.visibility = std::move(visibility);
    return a;
}

DashboardSnapshot dashboard(std::int64_t sides = 2)
{
    DashboardSnapshot d;
    d.sidesShared = sides;
    d.tasksOpen = 7;
    d.tasksDone = 4;
    d.tasksOverdue = 1;
    d.tasksBornFromCalls = 3;
    d.tasksDoneFromCalls = 2;
    d.perPerson = { { .userID = "user-aaaaaaaaaa", .open = 2, .done = 9, .overdue = 0 },
        { .userID = "user-bbbbbbbbbb", .open = 0, .done = 1, .overdue = 5 }, { .userID = "u3", .open = 1 },
        { .userID = "idle", .done = 3 } };
    return d;
}

std::optional<std::string> names(const std::string& id)
{
    if (id == "u3")
        return std::string("");
    if (id == "user-aaaaaaaaaa")
        return std::string("Ana");
    return std::nullopt;
}

std::string body(const ReportKit& k, const std::optional<DashboardSnapshot>& d, const std::vector<CallSession>& s,
    const std::vector<SessionAnalysis>& a = {}, const char* key = "2024-W06")
{
    return ReportCompose::compose(k, key, "Week 6, 2024", d, s, a, names).second;
}

TEST(ReportCompose, TitlesCountsAndWhitespace)
{
    EXPECT_EQ(ReportCompose::title(kit(), "Week 5, 2024"), "Weekly sync \u2014 Week 5, 2024");
    EXPECT_EQ(ReportCompose::countLabel(1, "call"), "1 call");
    EXPECT_EQ(ReportCompose::countLabel(0, "call"), "0 calls");
    EXPECT_EQ(ReportCompose::countLabel(2, "side"), "2 sides");
    EXPECT_EQ(ReportCompose::collapseWhitespace("  a\t\nb\u2028c\u2029d\u0085e\u00A0f  "), "a b c d e f");
    EXPECT_EQ(ReportCompose::collapseWhitespace(" \n "), "");
    EXPECT_EQ(ReportCompose::noCallsLine(4), "No calls this period. 4 tasks moved.");
}

TEST(ReportCompose, WithoutSharedCallsTheBodyIsTheNoCallsLine)
{
    EXPECT_EQ(body(kit(), std::nullopt, {}), "No calls this period.");
    EXPECT_EQ(body(kit("channel", "  Watch\n\nrisks "), dashboard(), {}),
        "Focus: Watch risks\n\nNo calls this period. 4 tasks moved.");
    EXPECT_EQ(body(kit("channel", " \n "), std::nullopt, {}), "No calls this period.");
    std::vector<CallSession> hidden { session("a", "2024-02-06T10:00:00Z", "participants"),
        session("b", "2024-02-07T10:00:00Z", "participants_admins") };
    EXPECT_EQ(body(kit(), std::nullopt, hidden), "No calls this period.");
}

TEST(ReportCompose, SummaryBlockFollowsTheSnapshot)
{
    std::vector<CallSession> one { session("a", "2024-02-06T10:00:00Z") };
    EXPECT_EQ(body(kit(), dashboard(0), one),
        "1 call this period.\nEffectiveness: 3 call tasks created, 2 completed.\n\nTasks (channel total): 7 open "
        "\u00B7 1 overdue.");
    EXPECT_EQ(body(kit(), dashboard(1), one),
        "1 call this period \u00B7 1 side shared.\nEffectiveness: 3 call tasks created, 2 completed.\n\nTasks "
        "(channel total): 7 open \u00B7 1 overdue.");
    EXPECT_EQ(body(kit(), std::nullopt, one), "1 call this period.");
}

TEST(ReportCompose, QuotesAtMostFiveInheritedSummaries)
{
    std::vector<CallSession> sessions;
    std::vector<SessionAnalysis> analyses;
    for (int i = 1; i <= 7; ++i) {
        sessions.push_back(session(std::to_string(i), "2024-02-0" + std::to_string(i % 5 + 5) + "T10:00:00Z"));
        analyses.push_back(analysis(std::to_string(i), "Summary  " + std::to_string(i) + "\n"));
    }
    analyses[1].summary = " \n ";
    analyses[2].visibility = "participants";
    analyses.insert(analyses.begin(), analysis("4", "First wins"));
    std::string text = body(kit("admins"), std::nullopt, sessions, analyses);
    EXPECT_EQ(text,
        "7 calls this period.\n\nHighlights:\n- Call 1: Summary 1\n- Call 4: First wins\n- Call 5: Summary 5\n"
        "- Call 6: Summary 6\n- Call 7: Summary 7");
}

TEST(ReportCompose, ListsPeopleOnlyForNarrowAudiences)
{
    std::vector<CallSession> one { session("a", "2024-02-06T10:00:00Z") };
    std::string tasks = "Tasks (channel total): 7 open \u00B7 1 overdue.";
    std::string people
        = "\nBy person:\n- Ana: 2 open, 0 overdue\n- user-bbb: 0 open, 5 overdue\n- u3: 1 open, 0 overdue";
    for (const char* audience : { "admins", "owner_admins", "custom" })
        EXPECT_TRUE(body(kit(audience), dashboard(0), one).ends_with(tasks + people)) << audience;
    for (const char* audience : { "channel", "everyone" })
        EXPECT_TRUE(body(kit(audience), dashboard(0), one).ends_with("\n\n" + tasks)) << audience;
    DashboardSnapshot idle = dashboard(0);
    for (auto& person : idle.perPerson)
        person.open = person.overdue = 0;
    EXPECT_TRUE(body(kit("admins"), idle, one).ends_with("\n\n" + tasks));
}

TEST(ReportCompose, SessionsInPeriodFollowTypesDatesAndTheBackendsTimestamps)
{
    std::vector<CallSession> sessions {
        session("micro", "2024-02-06T10:00:00.123456+00:00"),
        session("z", "2024-02-07T10:00:00Z"),
        session("ms", "2024-02-08T10:00:00.123Z", "channel", "T"),
        session("other week", "2024-02-14T10:00:00Z"),
        session("bad", "yesterday"),
        session("deleted", "2024-02-06T11:00:00Z"),
    };
    sessions.back().deletedAt = "2024-02-09T00:00:00Z";
    auto ids = [](const std::vector<CallSession>& list) {
        std::vector<std::string> out;
        for (const CallSession& s : list)
            out.push_back(s.id);
        return out;
    };
    EXPECT_EQ(ids(ReportCompose::sessionsInPeriod(kit(), "2024-W06", sessions)),
        (std::vector<std::string> { "micro", "z", "ms" }));
    EXPECT_EQ(ids(ReportCompose::sessionsInPeriod(kit("channel", {}, { "T" }), "2024-W06", sessions)),
        (std::vector<std::string> { "ms" }));
    EXPECT_EQ(ids(ReportCompose::sessionsInPeriod(kit(), "all", sessions)),
        (std::vector<std::string> { "micro", "z", "ms", "other week", "bad" }));
    EXPECT_EQ(
        ids(ReportCompose::sessionsInPeriod(kit(), "2024-02-06", sessions)), (std::vector<std::string> { "micro" }));
    // The backend's own form of a start counts: the report is not "No calls this period.".
    EXPECT_EQ(body(kit(), std::nullopt, { sessions[0] }, {}, "2024-02"), "1 call this period.");
}

} // namespace ReportComposeTestSupport
