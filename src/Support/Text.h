#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Unicode text rules on UTF-8 `std::string`s, built on ICU. Lengths are user-perceived
// characters (extended grapheme clusters), comparisons are by canonical equivalence and case
// changes use full case mapping in the root locale. Every function here is pure and may be
// called from any thread. Ill-formed UTF-8 reads as U+FFFD wherever code points are looked at.
namespace Support::Text {

// NFC form of UTF-8 text. Ill-formed UTF-8 sequences become U+FFFD.
std::string nfc(std::string_view text);

// Unicode canonical equivalence: "é" (U+00E9) equals "e" + U+0301.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Unicode string order: code-point order of the NFC forms ("B" before "a", "e\u0301" equal to "é").
std::strong_ordering compareCanonically(std::string_view a, std::string_view b);

// --- Code points ---------------------------------------------------------------------------

std::u32string codePoints(std::string_view utf8);
std::string utf8(std::u32string_view codePoints);
std::string utf8(char32_t codePoint);
// The first code point of the text; none for the empty text.
std::optional<char32_t> firstCodePoint(std::string_view utf8);

// General category L, N, M, P.
bool isLetter(char32_t codePoint);
bool isNumber(char32_t codePoint);
bool isMark(char32_t codePoint);
bool isPunctuation(char32_t codePoint);
// The Alphabetic property (letters, and marks and numbers that behave as letters).
bool isAlphabetic(char32_t codePoint);
// A numeric type other than none (decimal digits, other digits, numerals such as "½" or "Ⅻ").
bool hasNumericType(char32_t codePoint);
// The Uppercase property.
bool isUppercase(char32_t codePoint);

// --- Whitespace ----------------------------------------------------------------------------

enum class WhitespaceSet {
    // Characters with the Unicode White_Space property: spaces, tabs, line and paragraph breaks.
    whiteSpace,
    // "Whitespace and newlines": general categories Zs, Zl and Zp, U+0009...U+000D and U+0085.
    whitespaceAndNewlines,
    // Spaces (general category Zs) and the tab; no line break, carriage return or other control.
    spacesAndTabs,
};

bool isWhitespace(char32_t codePoint, WhitespaceSet set = WhitespaceSet::whiteSpace);

// A line break: U+000A...U+000D, U+0085, U+2028 or U+2029. A user-perceived character is a line
// break when its first code point is one, so "\r\n" counts as one.
bool isLineBreak(char32_t codePoint);

// The text without the leading and trailing code points of the set.
std::string trimmed(std::string_view text, WhitespaceSet set = WhitespaceSet::whitespaceAndNewlines);

// The text cut at every user-perceived character whose first code point is in the set; the
// separators are dropped and so are empty pieces, so runs and leading or trailing whitespace
// produce nothing.
std::vector<std::string> splitOnWhitespace(std::string_view text, WhitespaceSet set = WhitespaceSet::whiteSpace);
// How many pieces splitOnWhitespace gives, without making them; text whose code points are each a
// cluster of their own (most text of Latin letters) is read without the cluster breaker.
std::size_t splitOnWhitespaceCount(std::string_view text, WhitespaceSet set = WhitespaceSet::whiteSpace);

// --- User-perceived characters (extended grapheme clusters) --------------------------------

// Byte offsets of the cluster boundaries: 0, ..., text.size(). The empty text gives { 0 }.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// Each cluster as its own text, in order.
std::vector<std::string> graphemes(std::string_view text);
// How many bytes the first `count` clusters take: text.size() when the text has no more than
// `count`. Reads the text only that far, so cutting the start off a long text costs what the
// start does.
std::size_t graphemePrefixLength(std::string_view text, std::size_t count);
// `count` clusters starting at cluster `start`, clamped to the text (past the end gives "").
std::string graphemeSlice(std::string_view text, std::size_t start, std::size_t count = std::string_view::npos);

// --- Case mapping (root locale, full mapping: "ß" upper-cases to "SS") ---------------------

std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
// Default full case folding, for caseless comparison ("Straße" and "STRASSE" fold equal).
std::string caseFolded(std::string_view text);
// The text with its diacritics removed, then lower-cased in `locale`, for matching words that
// differ only in accents or case ("Orçamento" and "ORCAMENTO" both give "orcamento"): the
// canonical decomposition without its nonspacing marks (general category Mn), recomposed (NFC).
std::string diacriticAndCaseFolded(std::string_view text, const char* locale = "en_US_POSIX");
// A word as it compares when words are matched: lower-cased, cut at both ends of everything
// that is not a letter, mark or number, in NFC ("Hello," and "hello" give the same key).
std::string wordKey(std::string_view word);

// --- Regular expressions -------------------------------------------------------------------

// A pattern that does not compile; what() holds ICU's reason and the pattern.
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An ICU regular expression (`\p{L}`, look-behind, look-ahead, Unicode classes) over UTF-8
// text. Matching runs on UTF-16 internally; every range handed out is in UTF-8 byte offsets
// of the text given. A compiled Regex is immutable: one object may be used from several
// threads at once.
class Regex {
public:
    enum class Case { sensitive, insensitive };

    struct Range {
        std::size_t begin = 0; // byte offsets into the searched text
        std::size_t end = 0;
        bool operator==(const Range&) const = default;
    };

    struct Match {
        Range range;
        std::string text; // the matched bytes
        std::vector<std::optional<Range>> groups; // capture groups 1...n; none when a group took no part
        bool operator==(const Match&) const = default;
    };

    // Throws RegexError when the pattern does not compile.
    explicit Regex(std::string_view pattern, Case letterCase = Case::sensitive);
    ~Regex();
    Regex(const Regex& other);
    Regex& operator=(const Regex& other);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // A pattern piece that matches `literal` exactly, whatever characters it holds: no text
    // passed through here can change the meaning of the pattern around it.
    static std::string escape(std::string_view literal);

    // Every match, left to right and without overlap.
    std::vector<Match> findAll(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    bool contains(std::string_view text) const;

    // The text with every match replaced by `replacement`, taken literally (no group references).
    std::string replaceAll(std::string_view text, std::string_view replacement) const;
    // The text with every match replaced by what `replacement` returns for it.
    std::string replaceAll(std::string_view text, const std::function<std::string(const Match&)>& replacement) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// The text with each of `matches` (left to right, without overlap, ranges within the text)
// replaced by what `replacement` returns for it.
std::string withMatchesReplaced(std::string_view text, const std::vector<Regex::Match>& matches,
    const std::function<std::string(const Regex::Match&)>& replacement);

} // namespace Support::Text
