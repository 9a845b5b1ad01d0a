#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Support/Date.h"

// Which agenda meeting a recorded call most plausibly was. Pure; any thread.
namespace ChannelsKit::MeetingMatchRule {

struct Candidate {
    std::string id;
    Support::Date startsAt;
    std::optional<std::string> meetingTypeID;

    bool operator==(const Candidate&) const = default;
};

// A meeting is a candidate only when it starts at most this far from the call, either way.
inline constexpr double window = 1200;

// The nearest meeting within the window, among those of the call's type when any near one has
// it; ties go to the earlier start, then the smaller id. The input order never matters.
std::optional<std::string> match(
    const std::vector<Candidate>& candidates, Support::Date date, const std::optional<std::string>& meetingTypeID);

} // namespace ChannelsKit::MeetingMatchRule
