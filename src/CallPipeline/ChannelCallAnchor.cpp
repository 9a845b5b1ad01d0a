#include "CallPipeline/ChannelCallAnchor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Support/Date.h"

namespace CallPipeline::ChannelCallAnchor {

namespace {

double channelCallAnchorStartOrLast(const ChannelsKit::ChannelMeeting& meeting)
{
    return startMs(meeting.startsAt).value_or(std::numeric_limits<double>::max());
}

} // namespace

std::optional<double> startMs(std::string_view startsAt)
{
    const auto date = Support::Date::parseIso8601(startsAt);
    if (!date)
        return std::nullopt;
    return static_cast<double>(date->microsecondsSince1970()) / 1000.0;
}

bool isCandidate(const ChannelsKit::ChannelMeeting& meeting, std::string_view userID, double callMs)
{
    if (std::find(meeting.attendees.begin(), meeting.attendees.end(), userID) == meeting.attendees.end())
        return false;
    const auto start = startMs(meeting.startsAt);
    if (!start)
        return false;
    return *start - windowBeforeMs <= callMs && callMs <= *start + windowAfterMs;
}

bool isNearer(const Candidate& a, const Candidate& b, double callMs)
{
    const auto distance = [callMs](const Candidate& c) {
        const auto start = startMs(c.meeting.startsAt);
        return start ? std::abs(callMs - *start) : std::numeric_limits<double>::max();
    };
    const double dA = distance(a);
    const double dB = distance(b);
    if (dA != dB)
        return dA < dB;
    const double startA = channelCallAnchorStartOrLast(a.meeting);
    const double startB = channelCallAnchorStartOrLast(b.meeting);
    if (startA != startB)
        return startA < startB;
    if (a.meeting.id == b.meeting.id)
        return false;
    return a.meeting.id < b.meeting.id;
}

Decision decide(const std::vector<Candidate>& candidates, std::string_view userID, double callMs)
{
    std::vector<Candidate> kept;
    for (const auto& candidate : candidates) {
        if (isCandidate(candidate.meeting, userID, callMs))
            kept.push_back(candidate);
    }
    if (kept.empty())
        return None {};
    if (kept.size() == 1)
        return Auto { std::move(kept.front()) };
    std::stable_sort(
        kept.begin(), kept.end(), [callMs](const Candidate& a, const Candidate& b) { return isNearer(a, b, callMs); });
    Picker picker { std::move(kept.front()), {} };
    picker.alternatives.assign(std::make_move_iterator(kept.begin() + 1), std::make_move_iterator(kept.end()));
    return picker;
}

StableBody stableBody(const Candidate& candidate)
{
    std::vector<std::string> participants = candidate.meeting.attendees;
    std::sort(participants.begin(), participants.end());
    participants.erase(std::unique(participants.begin(), participants.end()), participants.end());
    return StableBody {
        .channelID = candidate.meeting.channelID,
        .meetingID = candidate.meeting.id,
        .title = candidate.meeting.title,
        .visibility = candidate.type ? candidate.type->defaultVisibility : std::string("channel"),
        .meetingTypeID = candidate.meeting.meetingTypeID,
        .participants = std::move(participants),
    };
}

} // namespace CallPipeline::ChannelCallAnchor
