#include "ChannelsKit/MeetingMatchRule.h"

#include <cstdint>
#include <cstdlib>

namespace ChannelsKit::MeetingMatchRule {

std::optional<std::string> match(
    const std::vector<Candidate>& candidates, Support::Date date, const std::optional<std::string>& meetingTypeID)
{
    // Whole microseconds, so equal distances are exactly equal.
    constexpr std::int64_t windowMicros = std::int64_t(window) * 1'000'000;
    auto distance = [&](const Candidate& c) {
        return std::llabs(c.startsAt.microsecondsSince1970() - date.microsecondsSince1970());
    };
    std::vector<const Candidate*> near;
    for (const Candidate& candidate : candidates)
        if (distance(candidate) <= windowMicros)
            near.push_back(&candidate);
    if (near.empty())
        return std::nullopt;
    std::vector<const Candidate*> pool;
    if (meetingTypeID)
        for (const Candidate* candidate : near)
            if (candidate->meetingTypeID == meetingTypeID)
                pool.push_back(candidate);
    if (pool.empty())
        pool = near;
    const Candidate* best = pool.front();
    for (const Candidate* candidate : pool) {
        std::int64_t a = distance(*candidate);
        std::int64_t b = distance(*best);
        if (a < b || (a == b && candidate->startsAt < best->startsAt)
            || (a == b && candidate->startsAt == best->startsAt && candidate->id < best->id))
            best = candidate;
    }
    return best->id;
}

} // namespace ChannelsKit::MeetingMatchRule
