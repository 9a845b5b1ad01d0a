#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "CorvelleUI/Hub/ListPager.h"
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

// Reads the count of `filter`, then its page `page`, or instead the page holding `revealID`
// when the filter selects that recording, lowered or raised into the pages there are; `size`
// rows a page, in the store's order. The filter's own limit and offset are ignored. Any thread;
// blocks on the store and throws what it throws.
NumberedPage readNumberedPage(Store::RecordingStore& store, Store::RecordingPageRequest filter, int page,
    const std::optional<std::string>& revealID = std::nullopt, int size = ListPager::pageSize);

} // namespace CorvelleUI
