#include "CharacterKit/SeededRNG.h"

namespace CharacterKit {

namespace {
// The compiler's 128-bit integer, for the full product of two 64-bit words.
__extension__ using UInt128 = unsigned __int128;
} // namespace

std::uint64_t SeededRNG::next()
{
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t SeededRNG::nextBelow(std::uint64_t n)
{
    UInt128 product = static_cast<UInt128>(next()) * n;
    auto low = static_cast<std::uint64_t>(product);
    if (low < n) {
        // (2^64 - n) mod n, computed in 64 bits as (-n) mod n.
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = static_cast<UInt128>(next()) * n;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

double SeededRNG::nextInClosedRange(double lo, double hi)
{
    constexpr std::uint64_t twoTo53 = std::uint64_t(1) << 53;
    const std::uint64_t k = nextBelow(twoTo53 + 1);
    if (k == twoTo53)
        return hi;
    return (static_cast<double>(k) * 0x1p-53) * (hi - lo) + lo;
}

} // namespace CharacterKit
