#include "TestSupport/ScratchFolder.h"

#include <cerrno>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace TestSupport {

ScratchFolder::ScratchFolder(std::string_view name)
    : ScratchFolder(name, std::filesystem::temp_directory_path())
{
}

ScratchFolder::ScratchFolder(std::string_view name, const std::filesystem::path& parent)
{
    std::string pattern = (parent / ("corvelle-" + std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace TestSupport
