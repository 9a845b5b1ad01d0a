#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CorvelleUI {

// A seeded deal of suggested names: every name once per cycle, in an order drawn with
// SplitMix64, never the same name twice in a row across cycles. A plain value; every
// operation changes it in place.
class NameDice {
public:
    static constexpr std::uint64_t splitMixIncrement = 0x9E3779B97F4A7C15ULL;

    // A seed of 0 stands for the generator's increment; the first cycle is dealt at once.
    NameDice(std::vector<std::string> names, std::uint64_t seed);

    // The next name of the cycle (a new cycle once this one is used up); "" for an empty pool.
    std::string next();
    // Deals a new cycle; one that would begin with `avoid` is changed so that it does not.
    void reshuffle(std::optional<std::size_t> avoid);

    const std::vector<std::size_t>& order() const { return order_; }
    std::size_t cursor() const { return cursor_; }
    std::uint64_t rngState() const { return rngState_; }

private:
    std::uint64_t draw();

    std::vector<std::string> names_;
    std::vector<std::size_t> order_;
    std::size_t cursor_ = 0;
    std::uint64_t rngState_ = 0;
};

} // namespace CorvelleUI
