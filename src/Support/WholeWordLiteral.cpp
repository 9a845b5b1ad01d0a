#include "Support/WholeWordLiteral.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace Support::Text {

namespace {

bool isLetterOrNumber(UChar32 c)
{
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Whether `c` belongs to [\p{L}\p{N}] closed over case, as ICU builds that class for a
// case-insensitive pattern: a letter or number, or a character with a case partner that is one.
// Case equivalence goes both ways, so the closure of `c` alone tells; only the few cased
// characters outside letters and numbers get that far.
bool continuesAWord(char32_t c)
{
    const auto point = static_cast<UChar32>(c);
    if (isLetterOrNumber(point))
        return true;
    if (!u_hasBinaryProperty(point, UCHAR_CASE_SENSITIVE))
        return false;
    icu::UnicodeSet partners(point, point);
    partners.closeOver(USET_CASE_INSENSITIVE);
    for (int32_t range = 0; range < partners.getRangeCount(); ++range) {
        for (UChar32 partner = partners.getRangeStart(range); partner <= partners.getRangeEnd(range); ++partner) {
            if (isLetterOrNumber(partner))
                return true;
        }
    }
    return false;
}

// Default full case folding of one code point, appended to `out`. ASCII, most of any dictated
// text, folds without a call into ICU.
void appendFolded(char32_t c, std::u32string& out)
{
    if (c < 0x80) {
        out.push_back(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        return;
    }
    icu::UnicodeString folded(static_cast<UChar32>(c));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1))
        out.push_back(static_cast<char32_t>(folded.char32At(i)));
}

// Text read as code points (ill-formed UTF-8 as U+FFFD) beside its case folding: the folding
// of code point i starts at foldStart[i] (foldStart[size] is the folding's end), and a place in
// the folding where some code point's folding starts maps back to that code point.
struct FoldedText {
    std::u32string points;
    std::vector<std::size_t> utf8Offsets; // of each code point, and the text's size at the end
    std::u32string folded;
    std::vector<std::size_t> foldStart;
    std::vector<std::int32_t> pointAt; // per place in `folded`: the code point starting there, or -1
};

FoldedText fold(std::string_view text)
{
    FoldedText result;
    result.points.reserve(text.size());
    result.utf8Offsets.reserve(text.size() + 1);
    result.folded.reserve(text.size() + 8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        result.utf8Offsets.push_back(static_cast<std::size_t>(index));
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, index, length, c);
        result.points.push_back(static_cast<char32_t>(c));
        result.foldStart.push_back(result.folded.size());
        appendFolded(static_cast<char32_t>(c), result.folded);
    }
    result.utf8Offsets.push_back(text.size());
    result.foldStart.push_back(result.folded.size());
    result.pointAt.assign(result.folded.size() + 1, -1);
    for (std::size_t i = 0; i < result.foldStart.size(); ++i)
        result.pointAt[result.foldStart[i]] = static_cast<std::int32_t>(i);
    return result;
}

} // namespace

WholeWordLiteral::WholeWordLiteral(std::string_view literal)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(literal.data());
    const auto length = static_cast<int32_t>(literal.size());
    int32_t index = 0;
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, index, length, c);
        appendFolded(static_cast<char32_t>(c), foldedLiteral_);
    }
}

std::vector<Regex::Match> WholeWordLiteral::findAll(std::string_view text) const
{
    std::vector<Regex::Match> matches;
    if (foldedLiteral_.empty() || text.empty())
        return matches;
    const FoldedText source = fold(text);
    const std::u32string_view folded(source.folded);
    const std::size_t pointCount = source.points.size();
    std::size_t from = 0; // a place in the folding
    // A match starts where a code point's folding starts and ends where another's starts, so
    // that no character is matched by part of its folding; one refused for its neighbours does
    // not hide one that starts inside it.
    for (;;) {
        const std::size_t found = folded.find(foldedLiteral_, from);
        if (found == std::u32string_view::npos)
            break;
        from = found + 1;
        const std::int32_t first = source.pointAt[found];
        const std::int32_t last = source.pointAt[found + foldedLiteral_.size()];
        if (first < 0 || last < 0)
            continue;
        const auto begin = static_cast<std::size_t>(first);
        const auto end = static_cast<std::size_t>(last);
        if ((begin > 0 && continuesAWord(source.points[begin - 1]))
            || (end < pointCount && continuesAWord(source.points[end])))
            continue;
        Regex::Match match;
        match.range = { source.utf8Offsets[begin], source.utf8Offsets[end] };
        match.text = std::string(text.substr(match.range.begin, match.range.end - match.range.begin));
        matches.push_back(std::move(match));
        from = found + foldedLiteral_.size();
    }
    return matches;
}

std::string WholeWordLiteral::replaceAll(
    std::string_view text, const std::function<std::string(const Regex::Match&)>& replacement) const
{
    return withMatchesReplaced(text, findAll(text), replacement);
}

} // namespace Support::Text
