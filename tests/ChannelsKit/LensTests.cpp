#include <gtest/gtest.h>

#include <thread>

#include "ChannelsKit/ChannelLensResolver.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "Support/Text.h"

namespace LensTestSupport {

using namespace ChannelsKit;

TEST(ChannelPlaybookTemplates, HoldTheNineTextsExactly)
{
    struct Expected {
        const char* id;
        std::vector<std::string> lines;
    };
    std::vector<Expected> expected {
        { "lens_sales",
            { "A good **sales call** shows:", "- Every objection was surfaced and addressed (not talked over)",
                "- Clear next steps, each with an owner and a date",
                "- A healthy talk-to-listen balance — the buyer did most of the talking",
                "- A decision, or an explicit, dated follow-up — never a vague \"we'll circle back\"",
                "- Budget, timeline, and decision process named out loud" } },
        { "lens_one_on_one",
            { "A good **1:1** shows:", "- Each agreed action has a single owner",
                "- Blockers were named plainly, not hinted at",
                "- Follow-ups from the last 1:1 were revisited and closed or carried",
                "- Feedback went both directions and was acknowledged",
                "- Growth or career topics got real time, not just status" } },
        { "lens_team_sync",
            { "A good **team sync** shows:", "- Status is clear for each person or workstream",
                "- Decisions were recorded, not just discussed", "- Every blocker has an owner for unblocking it",
                "- Action items carry owners and deadlines",
                "- Topics opened but left unresolved were flagged, not dropped" } },
        { "lens_discovery",
            { "A good **client discovery** call shows:", "- The client's context and current process were captured",
                "- Pain points were distinguished from nice-to-haves",
                "- Goals and success criteria were stated explicitly",
                "- Constraints named: budget, timeline, decision process",
                "- Open questions to clarify next were listed, with an owner" } },
        { "lens_interview",
            { "A good **interview** shows:", "- Claims were backed by concrete examples the candidate gave",
                "- Evidence for AND against was gathered, not just a gut read",
                "- Communication clarity was assessed on real answers",
                "- Red flags and standout moments were noted with the quote that prompted them",
                "- The next round has a clear list of areas to probe" } },
        { "lens_planning",
            { "A good **planning** session shows:", "- Decisions were recorded, with the reasoning behind each",
                "- Risks were named, each with an owner watching it",
                "- Scope is explicit — what's in AND what's deliberately out",
                "- Work has owners and rough sizing, not just a wish list",
                "- Dependencies between people or teams were called out" } },
        { "lens_support",
            { "A good **support call** shows:",
                "- The problem was reproduced or clearly understood before a fix was offered",
                "- The customer's impact and urgency were acknowledged",
                "- The resolution or next step was stated plainly, with a timeframe",
                "- Any workaround was confirmed to actually work for the customer",
                "- A follow-up owner was named if the issue stays open" } },
        { "lens_all_hands",
            { "A good **all-hands** shows:", "- The few things everyone must remember were stated clearly",
                "- Wins and misses were both named honestly",
                "- Decisions that affect the room were explained, not just announced",
                "- Questions from the team were answered, or explicitly parked with an owner",
                "- What happens next, and by when, was made concrete" } },
        { "lens_project_review",
            { "A good **project review** shows:", "- Progress was measured against the plan, not vibes",
                "- Slips were named early with their cause, not buried",
                "- Risks and blockers each have an owner and a next action",
                "- Scope changes since last review were made explicit",
                "- The call ended with a clear go / adjust / stop decision" } },
    };
    std::vector<std::size_t> bytes { 354, 284, 272, 316, 332, 317, 346, 326, 307 };
    const std::vector<PlaybookTemplate>& all = ChannelPlaybookTemplates::all();
    ASSERT_EQ(all.size(), 9u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::string joined;
        for (const std::string& line : expected[i].lines)
            joined += (joined.empty() ? "" : "\n") + line;
        EXPECT_EQ(all[i].id, expected[i].id);
        EXPECT_EQ(all[i].playbook, joined) << all[i].id;
        EXPECT_EQ(all[i].playbook.size(), bytes[i]) << all[i].id;
        EXPECT_EQ(std::count(all[i].playbook.begin(), all[i].playbook.end(), '\n'), 5) << all[i].id;
    }
    EXPECT_EQ(Support::Text::graphemeCount(ChannelPlaybookTemplates::sales.playbook), 350u);
    EXPECT_EQ(Support::Text::graphemeCount(ChannelPlaybookTemplates::planning.playbook), 315u);
    EXPECT_EQ(ChannelPlaybookTemplates::planning.emoji, "\U0001F5FA\uFE0F");
    EXPECT_EQ(ChannelPlaybookTemplates::support.emoji, "\U0001F6E0\uFE0F");
    EXPECT_EQ(ChannelPlaybookTemplates::oneOnOne.name, "1:1");
    EXPECT_EQ(ChannelPlaybookTemplates::allHands.name, "All-hands");
}

TEST(ChannelPlaybookTemplates, LookUpByExactIdAndClampEditorsText)
{
    EXPECT_EQ(ChannelPlaybookTemplates::template_("lens_support"), ChannelPlaybookTemplates::support);
    for (const char* miss : { "LENS_SUPPORT", "builtin.lens_support", "" })
        EXPECT_EQ(ChannelPlaybookTemplates::template_(miss), std::nullopt) << miss;

    std::string longText;
    for (int i = 0; i < 12001; ++i)
        longText += "e\u0301";
    std::string clamped = ChannelPlaybookTemplates::clampedToMaxLength(longText);
    EXPECT_EQ(Support::Text::graphemeCount(clamped), 12000u);
    EXPECT_EQ(clamped.size(), 12000u * 3);
    EXPECT_EQ(ChannelPlaybookTemplates::clampedToMaxLength("short"), "short");

    std::vector<const std::vector<PlaybookTemplate>*> seen(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { seen[i] = &ChannelPlaybookTemplates::all(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto* list : seen)
        EXPECT_EQ(list, seen[0]);
}

ChannelLens lens(std::string id, std::optional<std::string> instructions = {}, std::optional<std::string> playbook = {})
{
    return { id, "chan", "Lens " + id, instructions, playbook, std::nullopt };
}

MeetingType type(
    std::string name, std::optional<std::string> playbook = {}, std::optional<std::string> instructions = {})
{
    MeetingType t;
    t.id = "type";
    t.channelID = "chan";
    t.name = std::move(name);
    t.playbook = std::move(playbook);
    t.lensInstructions = std::move(instructions);
    return t;
}

TEST(ChannelLensCatalog, ListsTheBuiltinsThenTheChannelsOwn)
{
    std::vector<LensChoice> none = ChannelLensCatalog::choices({});
    ASSERT_EQ(none.size(), 9u);
    EXPECT_EQ(none[0], (LensChoice { "builtin.lens_sales", "Sales call", "\U0001F4BC", true }));
    std::vector<LensChoice> two = ChannelLensCatalog::choices({ lens("z"), lens("a") });
    ASSERT_EQ(two.size(), 11u);
    EXPECT_EQ(two[9], (LensChoice { "z", "Lens z", std::nullopt, false }));
    EXPECT_EQ(two[10].ref, "a");
}

TEST(ChannelLensResolver, ResolvesRefsAndFallsBackToTheMeetingType)
{
    struct RefCase {
        std::optional<std::string> ref;
        bool custom;
    };
    for (const RefCase& c : std::vector<RefCase> { { std::nullopt, false }, { "", false }, { " \n\t", false },
             { "builtin.lens_sales", false }, { "  row-1 \n", true }, { "Builtin.lens_sales", true } })
        EXPECT_EQ(ChannelLensResolver::isCustomRef(c.ref), c.custom) << c.ref.value_or("none");

    MeetingType own = type("Sales", std::string("- our own rubric"), std::string("Focus on pricing"));
    using Result = std::pair<std::optional<std::string>, std::optional<std::string>>;
    Result fallback { "Focus on pricing", "- our own rubric" };
    struct Case {
        const char* name;
        std::optional<std::string> ref;
        std::vector<ChannelLens> lenses;
        std::optional<MeetingType> meetingType;
        Result result;
    };
    for (const Case& c : std::vector<Case> {
             { "builtin with blanks", " builtin.lens_sales\n", {}, own,
                 { std::nullopt, ChannelPlaybookTemplates::sales.playbook } },
             { "prefix alone", "builtin.", {}, own, fallback },
             { "unknown builtin", "builtin.lens_nope", {}, own, fallback },
             { "custom, empty", "row", { lens("other", "x"), lens("row"), lens("row", "later") }, own,
                 { std::nullopt, std::nullopt } },
             { "custom found", "row", { lens("row", "look", "book") }, own, { "look", "book" } },
             { "custom missing", "row", {}, own, fallback },
             { "no ref", std::nullopt, {}, own, fallback },
             { "nothing at all", std::nullopt, {}, std::nullopt, { std::nullopt, std::nullopt } },
         })
        EXPECT_EQ(ChannelLensResolver::resolve(c.ref, c.lenses, c.meetingType), c.result) << c.name;
}

TEST(ChannelLensResolver, TypePlaybooksMatchTemplateNames)
{
    struct Case {
        std::string name;
        std::optional<std::string> playbook;
        std::optional<std::string> result;
    };
    const auto& T = ChannelPlaybookTemplates::all();
    for (const Case& c : std::vector<Case> { { "Sales", {}, T[0].playbook }, { "Team", {}, T[2].playbook },
             { "1:1 with Ana", {}, T[1].playbook }, { "Interviews", {}, T[4].playbook },
             { "Planning session", {}, T[5].playbook }, { "All hands", {}, std::nullopt },
             { "Support", std::string(" \n\n "), T[6].playbook }, { "S", {}, std::nullopt },
             { " \tSALES CALL\t", {}, T[0].playbook }, { "\nSales", {}, std::nullopt }, { " ", {}, std::nullopt },
             { "Anything", std::string(" mine \n"), std::string(" mine \n") } })
        EXPECT_EQ(ChannelLensResolver::typePlaybook(type(c.name, c.playbook)), c.result) << c.name;
    EXPECT_EQ(ChannelLensResolver::typePlaybook(std::nullopt), std::nullopt);
}

} // namespace LensTestSupport
