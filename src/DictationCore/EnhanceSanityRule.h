#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"

namespace DictationCore {

// Whether a language model's enhanced text may replace the raw transcript: it must be made of
// the spoken words and, for light modes, not much longer. Pure; any thread.
namespace EnhanceSanityRule {

// The words of the text folded for comparison (case and diacritics ignored, only letters, marks
// and numbers kept), those of at least 4 characters, in order, repeats kept.
std::vector<std::string> tokens(std::string_view text);

// Raw weight: always. Light: at least half the enhanced tokens were spoken and there are at most
// 1.6 × raw + 8 of them. Heavy: at least 35 % were spoken. Empty texts or no tokens: accepted.
bool accepts(std::string_view raw, std::string_view enhanced, AppCore::ModeWeight weight);

// The rule on a streamed enhancement, judged before any of it is typed: the pieces are held back
// until the whole words received hold as many tokens as the raw text (at most `judgeTokens`), or
// the stream ends, and `accepts` is asked about what came so far. Accepted, what was held and
// every later piece pass on at once; refused, nothing ever passes. Judged on its opening words, a
// long stream is not measured against the light weight's length limit after that. Not
// thread-safe: one stream, one thread at a time.
class StreamCheck {
public:
    static constexpr std::size_t judgeTokens = 8;

    StreamCheck(std::string raw, AppCore::ModeWeight weight);

    // One piece of the stream; the text that may be typed now (empty while held or refused).
    std::string feed(std::string_view piece);
    // The stream ended: what is still held is judged whole; the text that may be typed now.
    std::string finish();
    // The rule refused the stream: the caller delivers the raw text instead.
    bool refused() const { return verdict_ == Verdict::refused; }

private:
    enum class Verdict { pending, accepted, refused };
    std::string judge(std::string_view upTo);

    std::string raw_;
    AppCore::ModeWeight weight_;
    std::size_t needed_ = 0;
    Verdict verdict_ = Verdict::pending;
    std::string held_;
};

} // namespace EnhanceSanityRule

} // namespace DictationCore
