#pragma once

#include <functional>
#include <string_view>

namespace Platform {

// Hands back to the system the resident pages of this process's read-only file mappings whose
// file `chosen` accepts (each mapping listed in /proc/self/smaps that is neither writable nor
// anonymous): the clean pages only this process maps leave memory (madvise MADV_PAGEOUT) and are
// read from the file again at their next use; of the pages another program maps too, this process
// lets go of its hold (MADV_DONTNEED), and they come back from memory at the next use. Nothing is
// lost: a mapping with pages of the process's own (written before it was made read-only) keeps
// them, and a writable mapping is never advised. For the code and data of libraries a part of the
// program loaded and no longer uses; a page still in use comes back at a fault. Without the
// kernel's support for MADV_PAGEOUT (before Linux 5.4) only the hold on shared pages is let go.
// Returns how many mappings were advised. Any thread.
int pageOutFileMappings(const std::function<bool(std::string_view file)>& chosen);

} // namespace Platform
