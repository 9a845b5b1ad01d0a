#include "Platform/RenderCaches.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

const char* variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Writes zeros over [from, to) of the open file; false at the first write that fails.
bool writeZeros(int descriptor, off_t from, off_t to)
{
    static const std::vector<char> zeros(64 * 1024, 0);
    while (from < to) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(zeros.size())));
        const auto written = ::pwrite(descriptor, zeros.data(), length, from);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        from += written;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> mesaCacheIndex()
{
    // Only the multi-file cache (Mesa's default) keeps this index; the others are not known here.
    if (variable("MESA_DISK_CACHE_SINGLE_FILE") != nullptr || variable("MESA_DISK_CACHE_DATABASE") != nullptr) {
        return std::nullopt;
    }
    std::filesystem::path folder;
    if (const char* chosen = variable("MESA_SHADER_CACHE_DIR")) {
        folder = chosen;
    } else if (const char* older = variable("MESA_GLSL_CACHE_DIR")) {
        folder = older;
    } else if (const char* cache = variable("XDG_CACHE_HOME")) {
        folder = cache;
    } else if (const char* home = variable("HOME")) {
        folder = std::filesystem::path(home) / ".cache";
    } else {
        return std::nullopt;
    }
    return folder / "mesa_shader_cache" / "index";
}

bool fillFile(const std::filesystem::path& path, std::size_t size)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return false;
    }
    bool filled = false;
    bool wrote = false;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0
        && (status.st_size == 0 || status.st_size == static_cast<off_t>(size))) {
        const auto end = static_cast<off_t>(size);
        if (status.st_size == 0) {
            wrote = true;
            filled = writeZeros(descriptor, 0, end);
            if (!filled) {
                // A new index that did not fit is left empty, as Mesa would find a new one.
                static_cast<void>(::ftruncate(descriptor, 0));
            }
        } else {
            filled = true;
            // The holes of an index Mesa made: each is written; what it holds already stays.
            for (off_t at = 0; filled && at < end;) {
                const off_t hole = ::lseek(descriptor, at, SEEK_HOLE);
                if (hole < 0 || hole >= end) {
                    break;
                }
                off_t data = ::lseek(descriptor, hole, SEEK_DATA);
                if (data < 0 || data > end) {
                    data = end;
                }
                wrote = true;
                filled = writeZeros(descriptor, hole, data);
                at = data;
            }
        }
        // Space a write was granted but the disk could not give shows here.
        filled = filled && (!wrote || ::fsync(descriptor) == 0);
    }
    ::close(descriptor);
    return filled;
}

void keepRenderCachesSafe()
{
    if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr) {
        return;
    }
    const auto index = mesaCacheIndex();
    if (!index || !fillFile(*index, mesaCacheIndexSize)) {
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
}

} // namespace Platform
