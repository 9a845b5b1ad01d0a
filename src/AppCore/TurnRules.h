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

// True when the new segment belongs on the previous line. A negative pause (overlap) never
// splits a line.
bool shouldJoin(
    std::string_view previousText, std::int64_t previousEndMs, std::string_view newText, std::int64_t newStartMs);

} // namespace AppCore::TurnRules
