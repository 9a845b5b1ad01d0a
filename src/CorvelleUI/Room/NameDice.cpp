#include "CorvelleUI/Room/NameDice.h"

#include <numeric>
#include <utility>

namespace CorvelleUI {

NameDice::NameDice(std::vector<std::string> names, std::uint64_t seed)
    : names_(std::move(names))
    , rngState_(seed == 0 ? splitMixIncrement : seed)
{
    reshuffle(std::nullopt);
}

std::uint64_t NameDice::draw()
{
    rngState_ += splitMixIncrement;
    std::uint64_t z = rngState_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void NameDice::reshuffle(std::optional<std::size_t> avoid)
{
    const std::size_t count = names_.size();
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), std::size_t { 0 });
    cursor_ = 0;
    if (count < 2) {
        return;
    }
    for (std::size_t i = count - 1; i >= 1; --i) {
        const auto j = static_cast<std::size_t>(draw() % (i + 1));
        if (i != j) {
            std::swap(order_[i], order_[j]);
        }
    }
    if (avoid && order_.front() == *avoid) {
        const auto k = 1 + static_cast<std::size_t>(draw() % (count - 1));
        std::swap(order_[0], order_[k]);
    }
}

std::string NameDice::next()
{
    if (names_.empty()) {
        return {};
    }
    if (cursor_ >= order_.size()) {
        reshuffle(order_.empty() ? std::nullopt : std::optional(order_.back()));
    }
    return names_[order_[cursor_++]];
}

} // namespace CorvelleUI
