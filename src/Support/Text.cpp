#include "Support/Text.h"

#include <algorithm>
#include <array>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

namespace Support::Text {

namespace {

bool isPlainAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

icu::UnicodeString toUnicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Decodes the code point at `offset` and moves `offset` past it.
char32_t nextCodePoint(std::string_view text, std::size_t& offset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(offset);
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, index, length, c);
    offset = static_cast<std::size_t>(index);
    return static_cast<char32_t>(c);
}

// Decodes the code point that ends at `offset` and moves `offset` to its start.
char32_t previousCodePoint(std::string_view text, std::size_t& offset)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto index = static_cast<int32_t>(offset);
    UChar32 c = 0;
    U8_PREV_OR_FFFD(bytes, 0, index, c);
    offset = static_cast<std::size_t>(index);
    return static_cast<char32_t>(c);
}

// A break iterator is costly to build and not safe to share, so each thread keeps its own.
icu::BreakIterator* characterBreaker()
{
    thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU character break iterator unavailable: ") + u_errorName(status));
        return made;
    }();
    return breaker.get();
}

// UTF-16 form of UTF-8 text, with the UTF-8 offset of every UTF-16 index (one past the end
// included), so ranges found on UTF-16 map back to the caller's bytes exactly, even where
// ill-formed input was read as U+FFFD.
struct Utf16Text {
    icu::UnicodeString units;
    std::vector<std::size_t> utf8Offsets;
};

Utf16Text toUtf16WithOffsets(std::string_view text)
{
    Utf16Text result;
    result.utf8Offsets.reserve(text.size() + 1);
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t start = offset;
        char32_t c = nextCodePoint(text, offset);
        result.units.append(static_cast<UChar32>(c));
        for (int32_t i = 0; i < U16_LENGTH(c); ++i)
            result.utf8Offsets.push_back(start);
    }
    result.utf8Offsets.push_back(text.size());
    return result;
}

} // namespace

std::string nfc(std::string_view text)
{
    // Plain ASCII is in every normalisation form already.
    if (isPlainAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString source
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString normalized = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

std::strong_ordering compareCanonically(std::string_view a, std::string_view b)
{
    // UTF-8 byte order is code-point order (std::char_traits<char> compares bytes as unsigned).
    return nfc(a) <=> nfc(b);
}

// --- Code points ---------------------------------------------------------------------------

std::u32string codePoints(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size())
        result.push_back(nextCodePoint(text, offset));
    return result;
}

std::string utf8(std::u32string_view points)
{
    std::string result;
    result.reserve(points.size());
    for (char32_t c : points)
        result += utf8(c);
    return result;
}

std::string utf8(char32_t codePoint)
{
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(codePoint));
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::optional<char32_t> firstCodePoint(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t offset = 0;
    return nextCodePoint(text, offset);
}

bool isLetter(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}

bool isNumber(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}

bool isMark(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
}

bool isPunctuation(char32_t c)
{
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool hasNumericType(char32_t c)
{
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isUppercase(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

// --- Whitespace ----------------------------------------------------------------------------

bool isLineBreak(char32_t c)
{
    return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

bool isWhitespace(char32_t c, WhitespaceSet set)
{
    switch (set) {
    case WhitespaceSet::whiteSpace:
        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
    case WhitespaceSet::whitespaceAndNewlines:
        return (c >= 0x09 && c <= 0x0D) || c == 0x85 || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_Z_MASK) != 0;
    case WhitespaceSet::spacesAndTabs:
        return c == 0x09 || (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_ZS_MASK) != 0;
    }
    return false;
}

std::string trimmed(std::string_view text, WhitespaceSet set)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespace(nextCodePoint(text, next), set))
            break;
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t previous = end;
        if (!isWhitespace(previousCodePoint(text, previous), set))
            break;
        end = previous;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> splitOnWhitespace(std::string_view text, WhitespaceSet set)
{
    std::vector<std::string> pieces;
    std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        std::size_t start = boundaries[i];
        std::size_t cursor = start;
        if (!isWhitespace(nextCodePoint(text, cursor), set))
            continue;
        if (start > pieceStart)
            pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
        pieceStart = boundaries[i + 1];
    }
    if (text.size() > pieceStart)
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

namespace {

// The pieces of the split, read a code point at a time: exact when every code point is a cluster of
// its own, which holds when each is of the Other or Control cluster class ("\r\n" is one cluster,
// but its two bytes are in or out of every set together). None for text with a mark, a joiner, a
// prepended sign, a jamo or a regional indicator, or with bytes that are not UTF-8.
std::optional<std::size_t> splitOnWhitespaceCountByCodePoint(std::string_view text, WhitespaceSet set)
{
    static const auto asciiWhitespace = [] {
        std::array<std::array<bool, 128>, 3> table {};
        for (const auto each :
            { WhitespaceSet::whiteSpace, WhitespaceSet::whitespaceAndNewlines, WhitespaceSet::spacesAndTabs })
            for (char32_t c = 0; c < 128; ++c)
                table[static_cast<std::size_t>(each)][c] = isWhitespace(c, each);
        return table;
    }();
    const auto& ascii = asciiWhitespace[static_cast<std::size_t>(set)];
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::size_t pieces = 0;
    bool inPiece = false;
    for (int32_t index = 0; index < length;) {
        bool separates = false;
        if (bytes[index] < 0x80) {
            separates = ascii[bytes[index++]];
        } else {
            UChar32 c = 0;
            U8_NEXT(bytes, index, length, c);
            if (c < 0)
                return std::nullopt;
            const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
            if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL)
                return std::nullopt;
            separates = isWhitespace(static_cast<char32_t>(c), set);
        }
        pieces += !separates && !inPiece ? 1 : 0;
        inPiece = !separates;
    }
    return pieces;
}

} // namespace

std::size_t splitOnWhitespaceCount(std::string_view text, WhitespaceSet set)
{
    if (const auto pieces = splitOnWhitespaceCountByCodePoint(text, set))
        return *pieces;
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t pieces = 0;
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        std::size_t cursor = boundaries[i];
        if (!isWhitespace(nextCodePoint(text, cursor), set))
            continue;
        pieces += boundaries[i] > pieceStart ? 1 : 0;
        pieceStart = boundaries[i + 1];
    }
    return pieces + (text.size() > pieceStart ? 1 : 0);
}

// --- User-perceived characters -------------------------------------------------------------

namespace {

// Runs `walk` over the shared character breaker set on `text` (UTF-8, not empty). Throws when
// ICU cannot read or split the text.
template <class Walk> void walkClusters(std::string_view text, Walk walk)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot read the text: ") + u_errorName(status));
    icu::BreakIterator* breaker = characterBreaker();
    breaker->setText(utext, status);
    if (U_SUCCESS(status)) {
        breaker->first();
        walk(*breaker);
    }
    // The iterator keeps a shallow clone of `utext`; it is only read again after the next setText.
    utext_close(utext);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot split the text: ") + u_errorName(status));
}

} // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text)
{
    std::vector<std::size_t> boundaries { 0 };
    if (text.empty())
        return boundaries;
    walkClusters(text, [&](icu::BreakIterator& breaker) {
        for (int32_t boundary = breaker.next(); boundary != icu::BreakIterator::DONE; boundary = breaker.next())
            boundaries.push_back(static_cast<std::size_t>(boundary));
    });
    if (boundaries.back() != text.size())
        boundaries.push_back(text.size());
    return boundaries;
}

std::size_t graphemeCount(std::string_view text)
{
    // In plain ASCII every character is a cluster of its own but CR LF, which is one.
    if (isPlainAscii(text)) {
        std::size_t pairs = 0;
        for (auto at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2))
            ++pairs;
        return text.size() - pairs;
    }
    return graphemeBoundaries(text).size() - 1;
}

std::size_t graphemePrefixLength(std::string_view text, std::size_t count)
{
    if (count == 0)
        return 0;
    if (text.size() <= count)
        return text.size(); // a cluster takes at least one byte
    std::size_t length = text.size();
    walkClusters(text, [&](icu::BreakIterator& breaker) {
        for (std::size_t passed = 0; passed < count; ++passed) {
            const int32_t boundary = breaker.next();
            if (boundary == icu::BreakIterator::DONE) {
                length = text.size();
                break;
            }
            length = std::min(static_cast<std::size_t>(boundary), text.size());
        }
    });
    return length;
}

std::vector<std::string> graphemes(std::string_view text)
{
    std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::vector<std::string> result;
    result.reserve(boundaries.size() - 1);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i)
        result.emplace_back(text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]));
    return result;
}

std::string graphemeSlice(std::string_view text, std::size_t start, std::size_t count)
{
    std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t clusters = boundaries.size() - 1;
    if (start >= clusters)
        return {};
    std::size_t end = count >= clusters - start ? clusters : start + count;
    return std::string(text.substr(boundaries[start], boundaries[end] - boundaries[start]));
}

// --- Case mapping --------------------------------------------------------------------------

std::string uppercased(std::string_view text)
{
    return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text)
{
    // In plain ASCII the root locale's full mapping only lowers A to Z: no need to go through
    // UTF-16 and back.
    if (isPlainAscii(text)) {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return lower;
    }
    return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text)
{
    // Default folding changes nothing in ASCII but A to Z, as lower-casing does.
    if (isPlainAscii(text))
        return lowercased(text);
    return toUtf8(toUnicode(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::string diacriticAndCaseFolded(std::string_view text, const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfcForm = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU normaliser unavailable: ") + u_errorName(status));
    icu::UnicodeString decomposed = nfd->normalize(toUnicode(text), status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString composed = nfcForm->normalize(bare, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot normalise the text: ") + u_errorName(status));
    return toUtf8(composed.toLower(icu::Locale(locale)));
}

std::string wordKey(std::string_view word)
{
    auto alphanumeric = [](char32_t c) { return isLetter(c) || isMark(c) || isNumber(c); };
    // The ends are cut in composed text, and again until composing changes nothing: a mark kept
    // at an end can compose with what stands before it into a character that is neither letter,
    // mark nor number ("<" and U+0338 make "≮"), which would otherwise end the key.
    std::string key = nfc(lowercased(word));
    for (;;) {
        const std::u32string points = codePoints(key);
        std::size_t begin = 0;
        std::size_t end = points.size();
        while (begin < end && !alphanumeric(points[begin]))
            ++begin;
        while (end > begin && !alphanumeric(points[end - 1]))
            --end;
        std::string cut = nfc(utf8(std::u32string_view(points).substr(begin, end - begin)));
        if (cut == key)
            return key;
        key = std::move(cut);
    }
}

// --- Regular expressions -------------------------------------------------------------------

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

Regex::Regex(std::string_view pattern, Case letterCase)
    : compiled_(std::make_unique<Compiled>())
{
    UParseError where {};
    UErrorCode status = U_ZERO_ERROR;
    uint32_t flags = letterCase == Case::insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    compiled_->pattern.reset(icu::RegexPattern::compile(toUnicode(pattern), flags, where, status));
    if (U_FAILURE(status) || !compiled_->pattern)
        throw RegexError(fmt::format(
            "invalid regular expression \"{}\": {} at offset {}", pattern, u_errorName(status), where.offset));
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Regex(const Regex& other)
    : compiled_(std::make_unique<Compiled>())
{
    compiled_->pattern.reset(other.compiled_->pattern->clone());
    if (!compiled_->pattern)
        throw std::bad_alloc();
}

Regex& Regex::operator=(const Regex& other)
{
    if (this != &other)
        *this = Regex(other);
    return *this;
}

std::string Regex::escape(std::string_view literal)
{
    // Letters, marks and numbers carry no pattern meaning on their own; everything else is
    // written as a code-point escape, which is literal in every position and under every flag.
    std::string escaped;
    escaped.reserve(literal.size() * 2);
    std::size_t offset = 0;
    while (offset < literal.size()) {
        std::size_t start = offset;
        char32_t c = nextCodePoint(literal, offset);
        if (isLetter(c) || isMark(c) || isNumber(c))
            escaped.append(literal.substr(start, offset - start));
        else
            escaped += fmt::format("\\x{{{:X}}}", static_cast<uint32_t>(c));
    }
    return escaped;
}

std::vector<Regex::Match> Regex::findAll(std::string_view text) const
{
    Utf16Text source = toUtf16WithOffsets(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(source.units, status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot match: ") + u_errorName(status));
    auto toRange = [&](int32_t begin, int32_t end) {
        return Range { source.utf8Offsets[static_cast<std::size_t>(begin)],
            source.utf8Offsets[static_cast<std::size_t>(end)] };
    };
    std::vector<Match> matches;
    int32_t groupCount = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.range = toRange(matcher->start(status), matcher->end(status));
        match.text = std::string(text.substr(match.range.begin, match.range.end - match.range.begin));
        for (int32_t group = 1; group <= groupCount; ++group) {
            int32_t begin = matcher->start(group, status);
            if (begin < 0)
                match.groups.emplace_back(std::nullopt);
            else
                match.groups.emplace_back(toRange(begin, matcher->end(group, status)));
        }
        matches.push_back(std::move(match));
    }
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU matching failed: ") + u_errorName(status));
    return matches;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const
{
    std::vector<Match> matches = findAll(text);
    if (matches.empty())
        return std::nullopt;
    return std::move(matches.front());
}

bool Regex::contains(std::string_view text) const
{
    Utf16Text source = toUtf16WithOffsets(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(source.units, status));
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU cannot match: ") + u_errorName(status));
    return matcher->find(status) && U_SUCCESS(status);
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const
{
    return replaceAll(text, [&](const Match&) { return std::string(replacement); });
}

std::string Regex::replaceAll(std::string_view text, const std::function<std::string(const Match&)>& replacement) const
{
    return withMatchesReplaced(text, findAll(text), replacement);
}

std::string withMatchesReplaced(std::string_view text, const std::vector<Regex::Match>& matches,
    const std::function<std::string(const Regex::Match&)>& replacement)
{
    std::string result;
    result.reserve(text.size());
    std::size_t cursor = 0;
    for (const Regex::Match& match : matches) {
        result.append(text.substr(cursor, match.range.begin - cursor));
        result += replacement(match);
        cursor = match.range.end;
    }
    result.append(text.substr(cursor));
    return result;
}

} // namespace Support::Text
