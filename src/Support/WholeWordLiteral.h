#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Text.h"

namespace Support::Text {

// A literal found as a whole word in any letter case. It finds exactly what
//   Regex("(?<![\\p{L}\\p{N}])" + Regex::escape(literal) + "(?![\\p{L}\\p{N}])", Regex::Case::insensitive)
// finds: a run of whole characters whose full case folding is the literal's, with no letter or
// number of any script, nor a character that is one in another letter case (U+0345 is iota),
// right before or after it. It is made in microseconds where that pattern takes milliseconds
// (ICU builds both character classes afresh for every pattern and closes them over case, and
// its first pattern sets up the engine's own classes). An empty literal matches nothing.
// Immutable: one object may be used from several threads at once.
class WholeWordLiteral {
public:
    explicit WholeWordLiteral(std::string_view literal);

    // Every match, left to right and without overlap; a match refused for its neighbours does
    // not hide one that starts inside it.
    std::vector<Regex::Match> findAll(std::string_view text) const;
    // The text with every match replaced by what `replacement` returns for it.
    std::string replaceAll(
        std::string_view text, const std::function<std::string(const Regex::Match&)>& replacement) const;

private:
    std::u32string foldedLiteral_;
};

} // namespace Support::Text
