#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Learns what the user corrected by hand after a dictated insert: finds where the inserted
// words ended up in the field's text, decides whether the edits there are small enough to be
// corrections, and returns each corrected word or phrase. Pure and stateless; never fails;
// callable from any thread at the same time.
namespace AppCore {

struct CorrectionPair {
    // The dictated form: the inserted tokens of the change, joined by single spaces.
    std::string wrong;
    // The user's form: the field's tokens of the change, joined by single spaces.
    std::string right;

    bool operator==(const CorrectionPair&) const = default;
};

namespace CorrectionPairExtractor {

// A correction is a short edit of dictated words, so texts far past what one looks like are not
// compared at all: the alignment's time and memory grow with the product of the two texts' token
// counts, and a changed run's with the square of its length.
//
// An inserted text of more tokens than this, or with a token longer than `maxTokenCharacters`
// user-perceived characters, is not located.
inline constexpr std::size_t maxInsertedTokens = 500;
inline constexpr std::size_t maxTokenCharacters = 64;
// Texts whose locating table ((m + 1) × (n + 1) cells) would be larger are not located.
inline constexpr std::size_t maxAlignmentCells = 2'000'000;
// A changed run whose inserted or field tokens hold more user-perceived characters than this in
// all (counted in their normalised forms) yields no pairs.
inline constexpr std::size_t maxRunCharacters = 64;

struct AnchoredResult {
    // Enough of the inserted tokens line up with the field text.
    bool located = false;
    // The corrections, in text order; empty when nothing qualifies.
    std::vector<CorrectionPair> pairs;

    bool operator==(const AnchoredResult&) const = default;
};

struct Token {
    std::string text; // as written, inner hyphen or apostrophe included
    std::string norm; // `text` lower-cased (full Unicode lower-casing)

    bool operator==(const Token&) const = default;
};

// One step of the alignment path, with indices into the inserted tokens (i) and the field
// tokens (j); `del` uses only i and `ins` only j.
struct Op {
    enum class Kind { match, sub, del, ins };
    Kind kind;
    std::size_t i = 0;
    std::size_t j = 0;

    bool operator==(const Op&) const = default;
};

// Words of letters and numbers; a single hyphen or apostrophe ("-", "'", "’") between word
// characters stays inside the word ("don't", "rock-n-roll"). Everything else separates.
std::vector<Token> tokenize(std::string_view text);

// The text lower-cased, keeping only letters, marks and numbers.
std::string normalizedForm(std::string_view text);

// Levenshtein distance over user-perceived characters compared by canonical equivalence.
std::int64_t editDistance(std::string_view a, std::string_view b);

// The normalised forms are at most half their longer length apart (and not both empty). Forms
// whose lengths alone differ by more than that are told apart without measuring the distance.
bool isSimilar(std::string_view a, std::string_view b);

// The pairs of one changed run: its inserted tokens against the field's tokens.
std::vector<CorrectionPair> alignHunk(const std::vector<Token>& inserted, const std::vector<Token>& field);

// A pair unless the forms differ only in case, punctuation or spacing, are not similar, or
// the right form is a single stop word.
std::optional<CorrectionPair> makePair(std::string_view wrong, std::string_view right);

// Where `inserted` lies in `fieldText`, and the user's corrections there. Past the bounds above,
// not located and no pairs, before any table is made.
AnchoredResult extractAnchored(std::string_view inserted, std::string_view fieldText);

// The pairs of extractAnchored.
std::vector<CorrectionPair> extract(std::string_view inserted, std::string_view fieldText);

} // namespace CorrectionPairExtractor

} // namespace AppCore
