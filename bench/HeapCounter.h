#pragma once

#include <cstddef>

// The live heap bytes of this process, counted by the malloc family that HeapCounter.cpp defines
// in place of the C library's: every allocation of every thread and library goes through it,
// operator new included (the C++ library takes its memory from malloc). An allocation counts by
// the allocator's usable size, so a block counts the same when it is made and when it is freed.
//
// SQLite's own memory (its page cache, prepared statements, full-text buffers) can be counted
// apart: `countSQLiteApart()` gives SQLite an allocator of its own over the same C library
// allocator, so that what SQLite holds and what the rest of the process holds are each exact.
//
// Only a benchmark that compiles HeapCounter.cpp into its own executable counts; a process that
// does not gets the C library's allocator and `counting()` false.
namespace Bench::Heap {

enum class Part {
    all, // every allocation of the process
    outsideSQLite, // all but SQLite's own, once `countSQLiteApart()` was called
    sqlite, // SQLite's own, once `countSQLiteApart()` was called
};

std::size_t liveBytes(Part part = Part::all);
// The largest live size of the part since the last reset.
std::size_t peakBytes(Part part = Part::all);
// Makes the present live size of every part its peak.
void resetPeaks();
// Whether the allocator of this process is the counting one (an allocation moves the count).
bool counting();
// Gives SQLite the counting allocator of its own part. Called before SQLite is first used; false
// when SQLite refused (it was already in use).
bool countSQLiteApart();

} // namespace Bench::Heap
