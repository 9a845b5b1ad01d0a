#pragma once

#include <functional>
#include <string_view>

namespace Platform {

// Hands back to the system the resident pages of this process's read-only file mappings whose
// file `chosen` accepts (madvise MADV_PAGEOUT over each mapping listed in /proc/self/maps that
// is neither writable nor anonymous): the kernel drops their clean pages, which are read from the
// file again at their next use. Nothing is lost: a page the process wrote to stays, and a
// writable mapping is never advised. For the code and data of libraries a part of the program
// loaded and no longer uses; a page still in use comes back at a fault. Without the kernel's
// support (before Linux 5.4) nothing changes. Returns how many mappings were advised. Any thread.
int pageOutFileMappings(const std::function<bool(std::string_view file)>& chosen);

} // namespace Platform
