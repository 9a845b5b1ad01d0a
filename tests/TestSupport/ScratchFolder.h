#pragma once

#include <filesystem>
#include <string_view>

namespace TestSupport {

// A private folder of the test's own (mode 0700, made by mkdtemp), removed with everything in it
// when it goes. It is made in the temporary folder ($TMPDIR, else /tmp) as "corvelle-<name>-XXXXXX",
// or in `parent` where one is given: a socket's path holds at most 107 bytes, so a folder that is
// to hold sockets is made under /tmp whatever TMPDIR says. Throws std::system_error when the
// folder cannot be made.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name = "test");
    ScratchFolder(std::string_view name, const std::filesystem::path& parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

} // namespace TestSupport
