#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/DashboardSnapshot.h"
#include "ChannelsKit/ReportRows.h"
#include "ChannelsKit/SessionRows.h"

// A period report written locally from the channel's calls, their analyses and its task figures,
// in fixed English as it is posted. Pure; any thread.
namespace ChannelsKit::ReportCompose {

inline constexpr std::size_t highlightLimit = 5;
inline constexpr std::string_view noCallsText = "No calls this period.";

// The non-deleted sessions of the kit's meeting types (any when it names none) that started in the
// key's period; a key of no known shape keeps every date. Starts are read with any fraction of a
// second and either zone form, as the backend writes them.
std::vector<CallSession> sessionsInPeriod(
    const ReportKit& kit, std::string_view periodKey, const std::vector<CallSession>& sessions);
std::string title(const ReportKit& kit, std::string_view periodLabel);
std::string noCallsLine(std::int64_t tasksMoved);
// "1 call", "0 calls", "2 sides".
std::string countLabel(std::int64_t count, std::string_view word);
// Runs of White_Space (line and paragraph separators and NEL included) become one space, and both
// ends are trimmed.
std::string collapseWhitespace(std::string_view text);

// (title, body). `displayName` is asked once per listed person.
std::pair<std::string, std::string> compose(const ReportKit& kit, std::string_view periodKey,
    std::string_view periodLabel, const std::optional<DashboardSnapshot>& dashboard,
    const std::vector<CallSession>& sessions, const std::vector<SessionAnalysis>& analyses,
    const std::function<std::optional<std::string>(const std::string&)>& displayName);

} // namespace ChannelsKit::ReportCompose
