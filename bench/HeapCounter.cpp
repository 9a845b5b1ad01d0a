// The C library's allocator, wrapped so that the live size of the heap is known at every moment.
// The C library lets a program replace malloc, free, calloc, realloc and the aligned forms; these
// forward to its own allocator, so blocks and their usable sizes stay the C library's.
#include "HeapCounter.h"

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// The live bytes of one part and its peak since the last reset.
struct Tally {
    std::atomic<std::size_t> live { 0 };
    std::atomic<std::size_t> peak { 0 };

    void add(std::size_t size)
    {
        const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
        std::size_t seen = peak.load(std::memory_order_relaxed);
        while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) { }
    }
    void remove(std::size_t size) { live.fetch_sub(size, std::memory_order_relaxed); }
    void reset() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }
};

Tally all;
Tally outside;
Tally sqlite;

void added(void* pointer)
{
    if (pointer == nullptr)
        return;
    const std::size_t size = malloc_usable_size(pointer);
    all.add(size);
    outside.add(size);
}

void removed(void* pointer)
{
    if (pointer == nullptr)
        return;
    const std::size_t size = malloc_usable_size(pointer);
    all.remove(size);
    outside.remove(size);
}

// SQLite's allocator: the C library's blocks, counted in SQLite's part.
void* sqliteMalloc(int size)
{
    void* pointer = __libc_malloc(static_cast<std::size_t>(size));
    if (pointer != nullptr) {
        const std::size_t usable = malloc_usable_size(pointer);
        all.add(usable);
        sqlite.add(usable);
    }
    return pointer;
}

void sqliteFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    const std::size_t usable = malloc_usable_size(pointer);
    all.remove(usable);
    sqlite.remove(usable);
    __libc_free(pointer);
}

void* sqliteRealloc(void* pointer, int size)
{
    const std::size_t before = pointer != nullptr ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, static_cast<std::size_t>(size));
    if (moved == nullptr)
        return nullptr; // SQLite never asks for 0 bytes here, so the block is as it was
    all.remove(before);
    sqlite.remove(before);
    const std::size_t usable = malloc_usable_size(moved);
    all.add(usable);
    sqlite.add(usable);
    return moved;
}

int sqliteSize(void* pointer)
{
    return static_cast<int>(malloc_usable_size(pointer));
}

int sqliteRoundup(int size)
{
    return (size + 7) & ~7;
}

int sqliteInit(void*)
{
    return SQLITE_OK;
}

void sqliteShutdown(void*)
{
}

void* aligned(std::size_t alignment, std::size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void free(void* pointer)
{
    removed(pointer);
    __libc_free(pointer);
}

void* calloc(std::size_t count, std::size_t size)
{
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size)
{
    const std::size_t before = pointer != nullptr ? malloc_usable_size(pointer) : 0;
    void* moved = __libc_realloc(pointer, size);
    if (moved == nullptr) {
        // Either a failure, which leaves the block as it was, or a size of 0, which freed it.
        if (pointer != nullptr && size == 0) {
            all.remove(before);
            outside.remove(before);
        }
        return nullptr;
    }
    all.remove(before);
    outside.remove(before);
    added(moved);
    return moved;
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size)
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, bytes);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return aligned(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return aligned(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* pointer = aligned(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *out = pointer;
    return 0;
}

void* valloc(std::size_t size)
{
    return aligned(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(std::size_t size)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return aligned(page, (size + page - 1) / page * page);
}

} // extern "C"

namespace Bench::Heap {

namespace {

Tally& tally(Part part)
{
    switch (part) {
    case Part::outsideSQLite:
        return outside;
    case Part::sqlite:
        return sqlite;
    case Part::all:
        break;
    }
    return all;
}

} // namespace

std::size_t liveBytes(Part part)
{
    return tally(part).live.load(std::memory_order_relaxed);
}

std::size_t peakBytes(Part part)
{
    return tally(part).peak.load(std::memory_order_relaxed);
}

void resetPeaks()
{
    all.reset();
    outside.reset();
    sqlite.reset();
}

bool counting()
{
    const std::size_t before = liveBytes();
    void* volatile probe = std::malloc(4096);
    const bool moved = liveBytes() >= before + 4096;
    std::free(probe);
    return moved;
}

bool countSQLiteApart()
{
    static const sqlite3_mem_methods methods { sqliteMalloc, sqliteFree, sqliteRealloc, sqliteSize, sqliteRoundup,
        sqliteInit, sqliteShutdown, nullptr };
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}

} // namespace Bench::Heap
