#pragma once

#include <filesystem>
#include <optional>

namespace Platform {

// Keeps the caches the graphics stack writes while it draws from ending the process on a full
// disk. Mesa's shader cache keeps an index of fixed size in a file it maps into memory, created
// sparse: on a full disk a page of it cannot be had when the render thread first touches it (a
// new panel compiling new shaders), and the process dies of SIGBUS. So every byte of the index
// is written before Mesa maps it (its contents kept; only holes are filled with the zeros they
// read as), after which touching it needs no new space. When that cannot be done (the disk is
// full already, or the cache is laid out in a way not known here) the cache is turned off for
// the run. The cache's entries are plain files written and read with plain calls: a full disk
// only makes them miss. The toolkit's own caches (compiled QML, shader programs) likewise write
// whole files and read only complete ones. A choice the user made in the environment
// ("MESA_SHADER_CACHE_DISABLE") is left as it is. Call before any thread starts and before the
// toolkit loads its graphics driver.
void keepRenderCachesSafe();

// Where Mesa keeps its shader cache's index with the environment as it is; none when the
// environment picks a kind of cache whose layout is not known here, or names no folder.
std::optional<std::filesystem::path> mesaCacheIndex();

// Writes zeros into every hole of the file at `path`, made `size` bytes long first when it is
// new or empty; false (the file left as it was) when it has another length or a write fails.
bool fillFile(const std::filesystem::path& path, std::size_t size);

// The size of Mesa's index: a 64-bit total, then 65 536 keys of 20 bytes.
constexpr std::size_t mesaCacheIndexSize = 8 + 65536 * 20;

} // namespace Platform
