#include "CorvelleUI/Kit/NumberedPageRead.h"

#include <algorithm>

namespace CorvelleUI {

NumberedPage readNumberedPage(Store::RecordingStore& store, Store::RecordingPageRequest filter, int page,
    const std::optional<std::string>& revealID, int size, std::optional<std::int64_t> knownCount)
{
    const int rowsPerPage = size > 1 ? size : 1;
    NumberedPage read;
    // A new filter's page and count come from one read; only a page asked for past the end is
    // read again, on the last page there is.
    if (!revealID && !knownCount) {
        const int asked = std::max(page, 1);
        filter.limit = rowsPerPage;
        filter.offset = static_cast<std::int64_t>(asked - 1) * rowsPerPage;
        auto counted = store.countedRecordingPage(filter);
        read.count = counted.count;
        read.page = ListPager::clampedPage(asked, ListPager::pageCount(read.count, rowsPerPage));
        if (read.page == asked) {
            read.recordings = std::move(counted.recordings);
            return read;
        }
        filter.offset = static_cast<std::int64_t>(read.page - 1) * rowsPerPage;
        read.recordings = store.recordingPage(filter);
        return read;
    }
    read.count = knownCount ? *knownCount : store.recordingCount(filter);
    read.page = page;
    if (revealID) {
        if (const auto place = store.recordingPosition(filter, *revealID))
            read.page = static_cast<int>(*place / rowsPerPage) + 1;
    }
    read.page = ListPager::clampedPage(read.page, ListPager::pageCount(read.count, rowsPerPage));
    filter.limit = rowsPerPage;
    filter.offset = static_cast<std::int64_t>(read.page - 1) * rowsPerPage;
    read.recordings = store.recordingPage(filter);
    return read;
}

} // namespace CorvelleUI
