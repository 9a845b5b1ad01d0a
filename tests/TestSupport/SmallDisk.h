#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <system_error>

#include "TestSupport/ScratchFolder.h"

namespace TestSupport {

// A disk as small as `bytes` (a private tmpfs), so a test meets a full disk the way a user does:
// writes fail with ENOSPC once it is used up. Mounted on a scratch folder of its own, or on the
// folder `at` (made when missing), which then holds nothing else while it is mounted. The test
// run is root on the test machines; where the mount is refused the constructor throws, so the
// test fails rather than passing without its disk. Unmounted (lazily) when it goes.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes, std::string_view name = "small-disk")
        : folder_(std::in_place, name)
        , path_(folder_->path())
    {
        mount(bytes);
    }
    SmallDisk(std::size_t bytes, const std::filesystem::path& at)
        : path_(at)
    {
        std::filesystem::create_directories(path_);
        mount(bytes);
    }
    ~SmallDisk() { ::umount2(path_.c_str(), MNT_DETACH); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // From now on nothing on it can be made, changed, renamed or removed (EROFS), as on a disk
    // mounted read-only.
    void makeReadOnly()
    {
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot make the small tmpfs read-only");
    }

private:
    void mount(std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot mount a small tmpfs");
    }

    std::optional<ScratchFolder> folder_;
    std::filesystem::path path_;
};

} // namespace TestSupport
