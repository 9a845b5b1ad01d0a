#include "Store/RecordingStore.h"

#include <algorithm>
#include <atomic>

namespace Store {

std::vector<AppCore::Recording> RecordingStore::recordingsInPeriod(const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, const std::vector<AppCore::Recording::Kind>& kinds, std::int64_t limit)
{
    return selectInPeriod(allRecordings(), earliest, latest, kinds, limit);
}

std::vector<Support::Date> RecordingStore::recordingCreationTimes(
    const std::vector<AppCore::Recording::Kind>& kinds, const std::optional<Support::Date>& before, std::int64_t limit)
{
    std::vector<Support::Date> times;
    for (const auto& recording : allRecordings()) {
        if (limit >= 0 && times.size() >= static_cast<std::size_t>(limit))
            break;
        if (before && recording.createdAt >= *before)
            continue;
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), recording.kind) == kinds.end())
            continue;
        times.push_back(recording.createdAt);
    }
    return times;
}

Support::Subscription RecordingStore::observeRecordingChanges(std::function<void()> observer)
{
    return recordingChanges_.connect([observer = std::move(observer)] { observer(); });
}

void RecordingStore::announceRecordingsChanged()
{
    notifyRecordingsChanged();
}

std::optional<std::vector<AppCore::Recording>> RecordingStore::recordingPageIfFree(const RecordingPageRequest&)
{
    return std::nullopt;
}

std::int64_t RecordingStore::recordingCount(const RecordingPageRequest& request)
{
    auto everything = request;
    everything.limit = -1;
    everything.offset = 0;
    return static_cast<std::int64_t>(recordingPage(everything).size());
}

CountedRecordingPage RecordingStore::countedRecordingPage(const RecordingPageRequest& request)
{
    CountedRecordingPage counted;
    counted.count = recordingCount(request);
    counted.recordings = recordingPage(request);
    return counted;
}

std::optional<std::int64_t> RecordingStore::recordingPosition(const RecordingPageRequest& request, const std::string& id)
{
    auto everything = request;
    everything.limit = -1;
    everything.offset = 0;
    const auto selected = recordingPage(everything);
    for (std::size_t index = 0; index < selected.size(); ++index) {
        if (selected[index].id == id)
            return static_cast<std::int64_t>(index);
    }
    return std::nullopt;
}

std::vector<AppCore::Recording> RecordingStore::dictationsAwaitingText()
{
    auto found = allRecordings();
    std::erase_if(found, [](const AppCore::Recording& recording) {
        return recording.kind != AppCore::Recording::Kind::dictation || !recording.transcript.empty()
            || !recording.audioRef || recording.audioRef->empty();
    });
    return found;
}

std::vector<AppCore::Recording> selectInPeriod(std::vector<AppCore::Recording> newestFirst,
    const std::optional<Support::Date>& earliest, const std::optional<Support::Date>& latest,
    const std::vector<AppCore::Recording::Kind>& kinds, std::int64_t limit)
{
    std::erase_if(newestFirst, [&](const AppCore::Recording& recording) {
        if (earliest && recording.createdAt < *earliest)
            return true;
        if (latest && recording.createdAt > *latest)
            return true;
        return !kinds.empty() && std::find(kinds.begin(), kinds.end(), recording.kind) == kinds.end();
    });
    // The list may come from anywhere; equal times keep the order they were given in.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
        [](const AppCore::Recording& a, const AppCore::Recording& b) { return a.createdAt > b.createdAt; });
    if (limit >= 0 && newestFirst.size() > static_cast<std::size_t>(limit))
        newestFirst.resize(static_cast<std::size_t>(limit));
    return newestFirst;
}

Support::Subscription reloadOnRecordingChanges(
    RecordingStore& store, std::shared_ptr<Support::MainQueue> mainQueue, std::function<void()> reload)
{
    auto posted = std::make_shared<std::atomic<bool>>(false);
    return store.observeRecordingChanges(
        [posted, mainQueue = std::move(mainQueue), reload = std::make_shared<std::function<void()>>(std::move(reload))] {
            if (posted->exchange(true))
                return;
            mainQueue->post([posted, reload] {
                posted->store(false);
                (*reload)();
            });
        });
}

} // namespace Store
