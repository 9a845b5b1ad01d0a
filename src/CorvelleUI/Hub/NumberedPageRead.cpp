#include "CorvelleUI/Hub/NumberedPageRead.h"

namespace CorvelleUI {

NumberedPage readNumberedPage(Store::RecordingStore& store, Store::RecordingPageRequest filter, int page,
    const std::optional<std::string>& revealID, int size)
{
    const int rowsPerPage = size > 1 ? size : 1;
    NumberedPage read;
    read.count = store.recordingCount(filter);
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
