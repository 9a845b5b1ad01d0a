#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The timing of a reply's word-by-word reveal: a schedule of steps built once from the reply
// text, and for any moment of the reveal the frame to draw (how many steps show, the opacities of
// the words still fading in, the opacity of a block still fading in). Fenced blocks and tables
// show as one step. Pure, keeps no state and reads no clock: time is passed in, in seconds.
//
// Positions are byte offsets into the UTF-8 reply, always on user-perceived character
// boundaries, so a revealed prefix never cuts a character. Every operation may run on any thread.
namespace ZibboCore::ZibboTypewriter {

inline constexpr double baseDelay = 0.065;
inline constexpr double speedUpFactor = 0.7;
inline constexpr int speedUpAfterSentences = 2;
inline constexpr double clausePause = 0.18;
inline constexpr double lineBreakPause = 0.18;
inline constexpr double sentencePause = 0.32;
inline constexpr double paragraphPause = 0.45;
inline constexpr double maxDuration = 8.0;
inline constexpr double wordFade = 0.12;
inline constexpr double wordRise = 1.5;
inline constexpr double blockFade = 0.2;
inline constexpr double blockRise = 4.0;

struct Step {
    std::size_t end = 0; // just past the last byte this step reveals
    double time = 0; // seconds from the start of the reveal
    bool isBlock = false; // a whole fenced block or table
    bool operator==(const Step&) const = default;
};

struct Frame {
    std::size_t revealed = 0; // steps shown
    std::vector<double> wordAlphas; // newest revealed words still fading in, oldest first
    std::optional<double> blockAlpha; // the newest step when it is a block still fading in
    bool operator==(const Frame&) const = default;
};

enum class Boundary { none, clause, sentence, colon };

// A half-open byte range [begin, end).
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
};

// The schedule of a reply: steps in text order whose ends and times never decrease, the first at
// time 0 and the last at 8 seconds at most. Empty for a text without words.
std::vector<Step> steps(std::string_view text);

// The state at `t` seconds since the reveal began. Allocates only its list of word opacities.
Frame frame(const std::vector<Step>& schedule, double t);

// What to draw after `count` steps: nothing below 1, the text up to the last revealed step's
// end, or the whole text (trailing whitespace included) once every step shows.
std::string_view revealedText(std::string_view text, const std::vector<Step>& schedule, std::size_t count);

// When the reveal is over: the last step's time plus its fade; 0 for an empty schedule.
double duration(const std::vector<Step>& schedule);

// The last `count` words of the text in reading order, a word being a maximal run of
// non-whitespace characters; fewer when the text has fewer.
std::vector<Range> tailWordRanges(std::string_view text, std::size_t count);

// The fenced blocks (an unclosed fence runs to the end) and the tables of the text, in order and
// without overlap; a block runs from the start of its first line through its last line's line feed.
std::vector<Range> blockRanges(std::string_view text);

// The kind of end a word has, after the closing quotes, brackets and emphasis marks at its end.
Boundary boundary(std::string_view word);

} // namespace ZibboCore::ZibboTypewriter
