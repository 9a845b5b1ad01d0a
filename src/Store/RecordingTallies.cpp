#include <algorithm>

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

} // namespace Store
