#include "ChannelsKit/ChannelPlaybookTemplates.h"

#include "Support/Text.h"

namespace ChannelsKit::ChannelPlaybookTemplates {

const PlaybookTemplate sales { "lens_sales", "Sales call", "\U0001F4BC",
    "A good **sales call** shows:\n"
    "- Every objection was surfaced and addressed (not talked over)\n"
    "- Clear next steps, each with an owner and a date\n"
    "- A healthy talk-to-listen balance — the buyer did most of the talking\n"
    "- A decision, or an explicit, dated follow-up — never a vague \"we'll circle back\"\n"
    "- Budget, timeline, and decision process named out loud" };

const PlaybookTemplate oneOnOne { "lens_one_on_one", "1:1", "\U0001F91D",
    "A good **1:1** shows:\n"
    "- Each agreed action has a single owner\n"
    "- Blockers were named plainly, not hinted at\n"
    "- Follow-ups from the last 1:1 were revisited and closed or carried\n"
    "- Feedback went both directions and was acknowledged\n"
    "- Growth or career topics got real time, not just status" };

const PlaybookTemplate teamSync { "lens_team_sync", "Team sync", "\U0001F504",
    "A good **team sync** shows:\n"
    "- Status is clear for each person or workstream\n"
    "- Decisions were recorded, not just discussed\n"
    "- Every blocker has an owner for unblocking it\n"
    "- Action items carry owners and deadlines\n"
    "- Topics opened but left unresolved were flagged, not dropped" };

const PlaybookTemplate discovery { "lens_discovery", "Client discovery", "\U0001F50D",
    "A good **client discovery** call shows:\n"
    "- The client's context and current process were captured\n"
    "- Pain points were distinguished from nice-to-haves\n"
    "- Goals and success criteria were stated explicitly\n"
    "- Constraints named: budget, timeline, decision process\n"
    "- Open questions to clarify next were listed, with an owner" };

const PlaybookTemplate interview { "lens_interview", "Interview", "\U0001F3AF",
    "A good **interview** shows:\n"
    "- Claims were backed by concrete examples the candidate gave\n"
    "- Evidence for AND against was gathered, not just a gut read\n"
    "- Communication clarity was assessed on real answers\n"
    "- Red flags and standout moments were noted with the quote that prompted them\n"
    "- The next round has a clear list of areas to probe" };

const PlaybookTemplate planning { "lens_planning", "Planning", "\U0001F5FA\uFE0F",
    "A good **planning** session shows:\n"
    "- Decisions were recorded, with the reasoning behind each\n"
    "- Risks were named, each with an owner watching it\n"
    "- Scope is explicit — what's in AND what's deliberately out\n"
    "- Work has owners and rough sizing, not just a wish list\n"
    "- Dependencies between people or teams were called out" };

const PlaybookTemplate support { "lens_support", "Support call", "\U0001F6E0\uFE0F",
    "A good **support call** shows:\n"
    "- The problem was reproduced or clearly understood before a fix was offered\n"
    "- The customer's impact and urgency were acknowledged\n"
    "- The resolution or next step was stated plainly, with a timeframe\n"
    "- Any workaround was confirmed to actually work for the customer\n"
    "- A follow-up owner was named if the issue stays open" };

const PlaybookTemplate allHands { "lens_all_hands", "All-hands", "\U0001F4E3",
    "A good **all-hands** shows:\n"
    "- The few things everyone must remember were stated clearly\n"
    "- Wins and misses were both named honestly\n"
    "- Decisions that affect the room were explained, not just announced\n"
    "- Questions from the team were answered, or explicitly parked with an owner\n"
    "- What happens next, and by when, was made concrete" };

const PlaybookTemplate projectReview { "lens_project_review", "Project review", "\U0001F4CA",
    "A good **project review** shows:\n"
    "- Progress was measured against the plan, not vibes\n"
    "- Slips were named early with their cause, not buried\n"
    "- Risks and blockers each have an owner and a next action\n"
    "- Scope changes since last review were made explicit\n"
    "- The call ended with a clear go / adjust / stop decision" };

const std::vector<PlaybookTemplate>& all()
{
    static const std::vector<PlaybookTemplate> templates { sales, oneOnOne, teamSync, discovery, interview, planning,
        support, allHands, projectReview };
    return templates;
}

std::optional<PlaybookTemplate> template_(std::string_view id)
{
    for (const PlaybookTemplate& candidate : all())
        if (candidate.id == id)
            return candidate;
    return std::nullopt;
}

std::string clampedToMaxLength(std::string_view text)
{
    return Support::Text::graphemeSlice(text, 0, maxPlaybookLength);
}

} // namespace ChannelsKit::ChannelPlaybookTemplates
