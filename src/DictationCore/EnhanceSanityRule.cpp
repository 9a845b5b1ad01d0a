#include "DictationCore/EnhanceSanityRule.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <unordered_set>

#include "Support/Text.h"

namespace DictationCore::EnhanceSanityRule {

namespace Text = Support::Text;

namespace {

constexpr std::size_t minTokenLength = 4;

// Case folded, decomposed and stripped of combining marks ("É" and "e" fold alike).
std::string foldedWithoutDiacritics(const std::string& word)
{
    const std::string folded = Text::caseFolded(word);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) {
        return folded;
    }
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(folded), status);
    if (U_FAILURE(status)) {
        return folded;
    }
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) {
            kept.append(c);
        }
        i += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return Text::nfc(out);
}

std::string alphanumericsOnly(const std::string& text)
{
    std::u32string kept;
    for (char32_t c : Text::codePoints(text)) {
        if (Text::isLetter(c) || Text::isMark(c) || Text::isNumber(c)) {
            kept.push_back(c);
        }
    }
    return Text::utf8(kept);
}

} // namespace

std::vector<std::string> tokens(std::string_view text)
{
    std::vector<std::string> result;
    for (const auto& piece : Text::splitOnWhitespace(text, Text::WhitespaceSet::whiteSpace)) {
        std::string token = alphanumericsOnly(foldedWithoutDiacritics(piece));
        if (Text::graphemeCount(token) >= minTokenLength) {
            result.push_back(std::move(token));
        }
    }
    return result;
}

bool accepts(std::string_view raw, std::string_view enhanced, AppCore::ModeWeight weight)
{
    if (weight == AppCore::ModeWeight::raw) {
        return true;
    }
    const std::string rawTrimmed = Text::trimmed(raw);
    const std::string enhancedTrimmed = Text::trimmed(enhanced);
    if (rawTrimmed.empty() || enhancedTrimmed.empty()) {
        return true;
    }
    const auto rawTokens = tokens(rawTrimmed);
    const auto enhancedTokens = tokens(enhancedTrimmed);
    if (rawTokens.empty() || enhancedTokens.empty()) {
        return true;
    }
    const std::unordered_set<std::string> spoken(rawTokens.begin(), rawTokens.end());
    std::size_t hits = 0;
    for (const auto& token : enhancedTokens) {
        hits += spoken.count(token);
    }
    const double ratio = static_cast<double>(hits) / static_cast<double>(enhancedTokens.size());
    if (weight == AppCore::ModeWeight::light) {
        return ratio >= 0.5
            && static_cast<double>(rawTokens.size()) * 1.6 + 8 >= static_cast<double>(enhancedTokens.size());
    }
    return ratio >= 0.35;
}

StreamCheck::StreamCheck(std::string raw, AppCore::ModeWeight weight)
    : raw_(std::move(raw))
    , weight_(weight)
{
    const auto spoken = tokens(Text::trimmed(raw_));
    needed_ = std::min(spoken.size(), judgeTokens);
    // Nothing the rule could refuse: no need to hold anything back.
    if (weight_ == AppCore::ModeWeight::raw || needed_ == 0) {
        verdict_ = Verdict::accepted;
    }
}

std::string StreamCheck::feed(std::string_view piece)
{
    switch (verdict_) {
    case Verdict::accepted:
        return std::string(piece);
    case Verdict::refused:
        return {};
    case Verdict::pending:
        break;
    }
    held_ += piece;
    // Only whole words count: the last one may still grow.
    const auto points = Text::codePoints(held_);
    std::size_t wholeEnd = 0;
    for (std::size_t i = points.size(); i > 0; --i) {
        if (Text::isWhitespace(points[i - 1], Text::WhitespaceSet::whiteSpace)) {
            wholeEnd = Text::utf8(std::u32string_view(points).substr(0, i)).size();
            break;
        }
    }
    const std::string_view whole = std::string_view(held_).substr(0, wholeEnd);
    if (tokens(whole).size() < needed_) {
        return {};
    }
    return judge(whole);
}

std::string StreamCheck::finish()
{
    if (verdict_ != Verdict::pending) {
        return {};
    }
    return judge(held_);
}

std::string StreamCheck::judge(std::string_view upTo)
{
    verdict_ = accepts(raw_, upTo, weight_) ? Verdict::accepted : Verdict::refused;
    std::string pass = verdict_ == Verdict::accepted ? std::move(held_) : std::string();
    held_.clear();
    return pass;
}

} // namespace DictationCore::EnhanceSanityRule
