#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether a new final segment of a transcribed conversation continues the speaker's last line
// or starts a new one, so transcripts read as turns of reasonable length. Counting is by
// user-perceived characters; whitespace is the Unicode White_Space set. Pure and stateless;
// callable from any thread.
namespace AppCore::TurnRules {

// A new segment of at most this many words always joins.
inline constexpr std::int64_t alwaysJoinMaxWords = 2;
// A pause of at least this long between the lines starts a new line.
inline constexpr std::int64_t newLinePauseMs = 2000;
// A previous line shorter than this many words, and holding fewer sentence ends than below,
// may grow regardless of punctuation.
inline constexpr std::int64_t growingLineMaxWords = 150;
inline constexpr std::int64_t growingLineMaxSentenceEnds = 5;

// The text split at whitespace; runs and leading or trailing whitespace give no empty words.
std::vector<std::string> words(std::string_view text);
std::int64_t wordCount(std::string_view text);

// Sentence ends: runs of terminal marks (". ! ? …"), with the closing marks that directly
// follow them, that stand at the end of the text or before whitespace. A run inside a word or
// number ("3.50", "e.g") counts nothing.
std::int64_t sentenceCount(std::string_view text);

// True when the text, trimmed of whitespace and newlines and then of trailing closing marks,
// ends in a terminal mark.
bool endsSentence(std::string_view text);

// What the join rule reads of the previous line.
struct LineSummary {
    std::int64_t wordCount = 0;
    std::int64_t sentenceCount = 0;
    bool endsSentence = false;

    bool operator==(const LineSummary&) const = default;
};

LineSummary summary(std::string_view text);

// True when the new segment belongs on the previous line. A negative pause (overlap) never
// splits a line.
bool shouldJoin(
    std::string_view previousText, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs);
// The same rule on a summary of the previous line, kept by whoever grows that line.
bool shouldJoin(
    const LineSummary& previous, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs);

// The summary of a text that only ever grows at its end, kept up to date at the cost of what is
// appended: the counts run as one left-to-right pass whose state is kept before the text's last
// user-perceived character (the only one an appended text can still change, by joining it), so
// an append rescans that character and the new text, nothing before. Gives exactly what
// `summary` gives on the whole text.
class RunningSummary {
public:
    // `text` is the whole text after the append; `appendedBytes` the size of what was appended.
    void append(std::string_view text, std::size_t appendedBytes);
    LineSummary current() const { return current_; }

private:
    struct PassState {
        std::int64_t words = 0;
        bool inWord = false;
        std::int64_t sentences = 0;
        // 0: outside a sentence-end run; 1: in its terminal marks; 2: in its closing marks.
        int sentenceRun = 0;
        // 0: the text does not end a sentence; 1: it ends in a terminal mark and closing marks;
        // 2: the same followed by whitespace.
        int ending = 0;
    };
    static void step(PassState& state, std::string_view character);
    static LineSummary finish(const PassState& state);

    PassState beforeLast_;
    std::size_t lastOffset_ = 0;
    LineSummary current_;
};

} // namespace AppCore::TurnRules
