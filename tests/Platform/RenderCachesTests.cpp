// Mesa's shader cache index written through before Mesa maps it: every hole of it filled, what it
// holds kept, a file of another length left alone.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/RenderCaches.h"
#include "TestSupport/ScratchFolder.h"

namespace {

constexpr std::size_t size = Platform::mesaCacheIndexSize;

std::string contents(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>() };
}

// Whether some byte of the file before `end` is in no block on the disk.
bool hasHole(const std::filesystem::path& path, off_t end)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY);
    const off_t hole = ::lseek(descriptor, 0, SEEK_HOLE);
    ::close(descriptor);
    return hole >= 0 && hole < end;
}

TEST(RenderCaches, TheIndexIsWrittenThroughAndWhatItHoldsIsKept)
{
    const TestSupport::ScratchFolder scratch("render-caches");
    const std::string marker = "an entry Mesa wrote";
    const struct Case {
        const char* name;
        // Made before the fill: its length (none: no file), and the marker's offset in it.
        std::optional<std::size_t> length;
        std::optional<off_t> markerAt;
        bool filled;
    } cases[] = {
        { "no index yet", std::nullopt, std::nullopt, true },
        { "an empty index", 0, std::nullopt, true },
        { "an index Mesa made sparse, one entry in it", size, 700 * 1024, true },
        { "an index of another length", size / 2, 4096, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = scratch.path() / c.name / "mesa_shader_cache" / "index";
        std::filesystem::create_directories(path.parent_path());
        if (c.length) {
            const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
            ASSERT_EQ(::ftruncate(descriptor, static_cast<off_t>(*c.length)), 0);
            if (c.markerAt) {
                ASSERT_EQ(::pwrite(descriptor, marker.data(), marker.size(), *c.markerAt),
                    static_cast<ssize_t>(marker.size()));
            }
            ::close(descriptor);
        }
        const auto before = c.length ? contents(path) : std::string();
        EXPECT_EQ(Platform::fillFile(path, size), c.filled);
        const auto after = contents(path);
        if (!c.filled) {
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_EQ(after.size(), size);
        EXPECT_FALSE(hasHole(path, static_cast<off_t>(size)));
        std::string expected(size, '\0');
        if (c.markerAt) {
            expected.replace(static_cast<std::size_t>(*c.markerAt), marker.size(), marker);
        }
        EXPECT_EQ(after, expected);
        // A second start finds nothing to write and says so.
        EXPECT_TRUE(Platform::fillFile(path, size));
        EXPECT_EQ(contents(path), expected);
    }
}

TEST(RenderCaches, TheIndexIsWhereMesaKeepsItOrNowhereForAKindOfCacheNotKnownHere)
{
    const std::vector<const char*> names = { "MESA_DISK_CACHE_SINGLE_FILE", "MESA_DISK_CACHE_DATABASE",
        "MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME", "HOME" };
    std::vector<std::optional<std::string>> saved;
    for (const auto* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> set;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        { "the home's cache", { { "HOME", "/home/ada" } }, "/home/ada/.cache/mesa_shader_cache/index" },
        { "the cache folder the desktop names", { { "HOME", "/home/ada" }, { "XDG_CACHE_HOME", "/var/cache/ada" } },
            "/var/cache/ada/mesa_shader_cache/index" },
        { "Mesa's own folder", { { "XDG_CACHE_HOME", "/var/cache/ada" }, { "MESA_SHADER_CACHE_DIR", "/srv/mesa" } },
            "/srv/mesa/mesa_shader_cache/index" },
        { "Mesa's older name for it", { { "HOME", "/home/ada" }, { "MESA_GLSL_CACHE_DIR", "/srv/glsl" } },
            "/srv/glsl/mesa_shader_cache/index" },
        { "the single-file cache", { { "HOME", "/home/ada" }, { "MESA_DISK_CACHE_SINGLE_FILE", "1" } }, std::nullopt },
        { "the database cache", { { "HOME", "/home/ada" }, { "MESA_DISK_CACHE_DATABASE", "1" } }, std::nullopt },
        { "no folder at all", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto* name : names) {
            ::unsetenv(name);
        }
        for (const auto& [name, value] : c.set) {
            ::setenv(name, value, 1);
        }
        EXPECT_EQ(Platform::mesaCacheIndex(), c.expected);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (saved[i]) {
            ::setenv(names[i], saved[i]->c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
}

} // namespace
