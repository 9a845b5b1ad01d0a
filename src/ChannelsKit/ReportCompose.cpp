#include "ChannelsKit/ReportCompose.h"

#include <map>
#include <set>

#include "ChannelsKit/RoutinePeriod.h"
#include "Support/Date.h"
#include "Support/Text.h"

namespace ChannelsKit::ReportCompose {

namespace Text = Support::Text;

std::vector<CallSession> sessionsInPeriod(
    const ReportKit& kit, std::string_view periodKey, const std::vector<CallSession>& sessions)
{
    std::optional<RoutineKind> kind = RoutinePeriod::kindOfKey(periodKey);
    std::set<std::string> types(kit.meetingTypeIDs.begin(), kit.meetingTypeIDs.end());
    std::vector<CallSession> kept;
    for (const CallSession& session : sessions) {
        if (session.deletedAt)
            continue;
        if (!types.empty() && (!session.meetingTypeID || !types.contains(*session.meetingTypeID)))
            continue;
        if (kind) {
            std::optional<Support::Date> started = Support::Date::parseIso8601(session.startedAt);
            if (!started || RoutinePeriod::key(*kind, *started) != periodKey)
                continue;
        }
        kept.push_back(session);
    }
    return kept;
}

std::string title(const ReportKit& kit, std::string_view periodLabel)
{
    return kit.name + " \u2014 " + std::string(periodLabel);
}

std::string noCallsLine(std::int64_t tasksMoved)
{
    return std::string(noCallsText) + " " + std::to_string(tasksMoved) + " tasks moved.";
}

std::string countLabel(std::int64_t count, std::string_view word)
{
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

std::string collapseWhitespace(std::string_view text)
{
    std::string out;
    for (const std::string& piece : Text::splitOnWhitespace(text, Text::WhitespaceSet::whiteSpace)) {
        if (!out.empty())
            out += ' ';
        out += piece;
    }
    return out;
}

std::pair<std::string, std::string> compose(const ReportKit& kit, std::string_view periodKey,
    std::string_view periodLabel, const std::optional<DashboardSnapshot>& dashboard,
    const std::vector<CallSession>& sessions, const std::vector<SessionAnalysis>& analyses,
    const std::function<std::optional<std::string>(const std::string&)>& displayName)
{
    std::vector<std::string> blocks;
    if (kit.analysisInstructions)
        if (std::string focus = collapseWhitespace(*kit.analysisInstructions); !focus.empty())
            blocks.push_back("Focus: " + focus);

    std::vector<CallSession> shared;
    for (CallSession& session : sessionsInPeriod(kit, periodKey, sessions))
        if (session.visibility == "channel" && !session.deletedAt)
            shared.push_back(std::move(session));

    auto join = [&] {
        std::string body;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            body += (i ? "\n\n" : "") + blocks[i];
        return body;
    };
    if (shared.empty()) {
        blocks.push_back(dashboard ? noCallsLine(dashboard->tasksDone) : std::string(noCallsText));
        return { title(kit, periodLabel), join() };
    }

    std::string summary = countLabel(std::int64_t(shared.size()), "call") + " this period";
    if (dashboard && dashboard->sidesShared >= 1)
        summary += " \u00B7 " + countLabel(dashboard->sidesShared, "side") + " shared.";
    else
        summary += ".";
    if (dashboard)
        summary += "\nEffectiveness: " + std::to_string(dashboard->tasksBornFromCalls) + " call tasks created, "
            + std::to_string(dashboard->tasksDoneFromCalls) + " completed.";
    blocks.push_back(summary);

    std::map<std::string, const SessionAnalysis*> bySession;
    for (const SessionAnalysis& analysis : analyses)
        bySession.try_emplace(analysis.sessionID, &analysis);
    std::vector<std::string> quotes;
    for (const CallSession& session : shared) {
        if (quotes.size() >= highlightLimit)
            break;
        auto found = bySession.find(session.id);
        if (found == bySession.end() || found->second->visibility != "inherit" || !found->second->summary)
            continue;
        std::string text = collapseWhitespace(*found->second->summary);
        if (!text.empty())
            quotes.push_back("- " + session.title + ": " + text);
    }
    if (!quotes.empty()) {
        std::string block = "Highlights:";
        for (const std::string& quote : quotes)
            block += "\n" + quote;
        blocks.push_back(block);
    }

    if (dashboard) {
        std::string tasks = "Tasks (channel total): " + std::to_string(dashboard->tasksOpen) + " open \u00B7 "
            + std::to_string(dashboard->tasksOverdue) + " overdue.";
        ReportVisibility audience = reportVisibilityFromString(kit.visibility).value_or(ReportVisibility::channel);
        if (audience != ReportVisibility::channel) {
            std::vector<std::string> people;
            for (const DashboardSnapshot::PersonMetric& person : dashboard->perPerson) {
                if (person.open < 1 && person.overdue < 1)
                    continue;
                std::optional<std::string> name = displayName ? displayName(person.userID) : std::nullopt;
                std::string shown = name && !name->empty() ? *name : Text::graphemeSlice(person.userID, 0, 8);
                people.push_back("- " + shown + ": " + std::to_string(person.open) + " open, "
                    + std::to_string(person.overdue) + " overdue");
            }
            if (!people.empty()) {
                tasks += "\nBy person:";
                for (const std::string& line : people)
                    tasks += "\n" + line;
            }
        }
        blocks.push_back(tasks);
    }
    return { title(kit, periodLabel), join() };
}

} // namespace ChannelsKit::ReportCompose
