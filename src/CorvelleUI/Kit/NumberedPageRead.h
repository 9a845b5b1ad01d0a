#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "CorvelleUI/Kit/ListPager.h"
#include "Store/RecordingStore.h"

namespace CorvelleUI {

// One numbered page of a filtered list of recordings, as the store holds them now.
struct NumberedPage {
    // The recordings `filter` selects.
    std::int64_t count = 0;
    // The 1-based page read: the one asked for, or the one holding the revealed recording, kept
    // within the pages there are.
    int page = 1;
    std::vector<AppCore::Recording> recordings;
};

// Reads the count of `filter` and its page `page` (in one read, see
// `RecordingStore::countedRecordingPage`), or instead the page holding `revealID` when the filter
// selects that recording, lowered or raised into the pages there are; `size` rows a page, in the store's order. `knownCount`, when given,
// is the count the caller already holds for the same filter (another page of the same list) and
// is used instead of a count read. The filter's own limit and offset are ignored. Any thread;
// blocks on the store and throws what it throws.
NumberedPage readNumberedPage(Store::RecordingStore& store, Store::RecordingPageRequest filter, int page,
    const std::optional<std::string>& revealID = std::nullopt, int size = ListPager::pageSize,
    std::optional<std::int64_t> knownCount = std::nullopt);

} // namespace CorvelleUI
