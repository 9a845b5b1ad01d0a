#pragma once

#include <cstdint>

namespace CharacterKit {

// A small deterministic generator (SplitMix64) for blink timing: the same seed gives the same
// sequence on every machine. Not a source of secure randomness.
struct SeededRNG {
    std::uint64_t state = 0;

    SeededRNG() = default;
    explicit SeededRNG(std::uint64_t seed)
        : state(seed)
    {
    }

    // One SplitMix64 step, modulo 2^64.
    std::uint64_t next();
    // Uniform below `n` (n > 0) by multiplying into 128 bits and rejecting the biased low part.
    std::uint64_t nextBelow(std::uint64_t n);
    // Uniform over the closed range lo...hi: k in 0...2^53 drawn uniformly, hi exactly for
    // k = 2^53, else (k * 2^-53) * (hi - lo) + lo.
    double nextInClosedRange(double lo, double hi);

    bool operator==(const SeededRNG&) const = default;
};

} // namespace CharacterKit
