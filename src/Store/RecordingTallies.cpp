#include <algorithm>
#include <stdexcept>

#include "AppCore/TurnRules.h"
#include "Store/RecordingStore.h"

namespace Store {

RecordingTally tallyOf(const AppCore::Recording& recording)
{
    return RecordingTally {
        .id = recording.id,
        .kind = recording.kind,
        .createdAt = recording.createdAt,
        .durationSeconds = recording.durationSeconds,
        .wordCount = AppCore::TurnRules::wordCount(recording.transcript),
    };
}

std::vector<RecordingTally> RecordingStore::recordingTallies(AppCore::Recording::Kind kind,
    const std::optional<Support::Date>& from, const std::optional<Support::Date>& until, TallyOrder order)
{
    std::vector<RecordingTally> tallies;
    for (const auto& recording : allRecordings()) {
        if (recording.kind != kind || (from && recording.createdAt < *from) || (until && recording.createdAt >= *until))
            continue;
        tallies.push_back(tallyOf(recording));
    }
    std::sort(tallies.begin(), tallies.end(), [order](const RecordingTally& a, const RecordingTally& b) {
        if (order == TallyOrder::oldestFirst)
            return a.createdAt != b.createdAt ? a.createdAt < b.createdAt : a.id < b.id;
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
    });
    return tallies;
}

std::vector<std::int64_t> emptyWordBuckets(const std::vector<Support::Date>& bounds)
{
    if (!std::is_sorted(bounds.begin(), bounds.end()))
        throw std::invalid_argument("word buckets need ascending bounds");
    return std::vector<std::int64_t>(bounds.size() < 2 ? 0 : bounds.size() - 1, 0);
}

bool addToWordBucket(std::vector<std::int64_t>& sums, const std::vector<Support::Date>& bounds, Support::Date createdAt,
    std::int64_t words)
{
    if (sums.empty() || createdAt < bounds.front() || !(createdAt < bounds.back()))
        return false;
    const auto after = std::upper_bound(bounds.begin(), bounds.end(), createdAt);
    sums[static_cast<std::size_t>(after - bounds.begin() - 1)] += words;
    return true;
}

std::vector<std::int64_t> RecordingStore::recordingWordBuckets(
    AppCore::Recording::Kind kind, const std::vector<Support::Date>& bounds)
{
    auto sums = emptyWordBuckets(bounds);
    if (sums.empty())
        return sums;
    for (const auto& tally : recordingTallies(kind, bounds.front(), bounds.back(), TallyOrder::oldestFirst))
        addToWordBucket(sums, bounds, tally.createdAt, tally.wordCount);
    return sums;
}

} // namespace Store
