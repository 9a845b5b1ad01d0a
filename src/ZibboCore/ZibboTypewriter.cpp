#include "ZibboCore/ZibboTypewriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Support/Text.h"
#include "ZibboCore/ZibboMarkdown.h"

namespace ZibboCore::ZibboTypewriter {

namespace {

// The characters skipped at the end of a word before its last one is judged.
constexpr std::array<char32_t, 11> closingMarks { U'"', U'\'', U'`', U')', U']', U'}', U'*', U'_', U'\u201D', U'\u2019',
    U'\u00BB' };

// The one code point a character is made of; none for a character of several.
std::optional<char32_t> soleCodePoint(std::string_view character)
{
    const std::u32string points = Support::Text::codePoints(character);
    if (points.size() != 1)
        return std::nullopt;
    return points.front();
}

// The user-perceived characters of a text, each known as whitespace or not by its first code point.
class Characters {
public:
    explicit Characters(std::string_view text)
        : text_(text)
        , boundaries_(Support::Text::graphemeBoundaries(text))
    {
    }

    std::size_t count() const { return boundaries_.size() - 1; }
    std::size_t begin(std::size_t index) const { return boundaries_[index]; }
    std::string_view at(std::size_t index) const
    {
        return text_.substr(boundaries_[index], boundaries_[index + 1] - boundaries_[index]);
    }
    bool isWhitespace(std::size_t index) const
    {
        const auto lead = static_cast<unsigned char>(text_[boundaries_[index]]);
        if (lead < 0x80)
            return Support::Text::isWhitespace(lead);
        const auto first = Support::Text::firstCodePoint(at(index));
        return first && Support::Text::isWhitespace(*first);
    }
    std::size_t lineFeeds(std::size_t index) const
    {
        const std::string_view character = at(index);
        return static_cast<std::size_t>(std::count(character.begin(), character.end(), '\n'));
    }

private:
    std::string_view text_;
    std::vector<std::size_t> boundaries_;
};

double boundaryPause(Boundary boundary)
{
    switch (boundary) {
    case Boundary::sentence:
    case Boundary::colon:
        return sentencePause;
    case Boundary::clause:
        return clausePause;
    case Boundary::none:
        return 0;
    }
    return 0;
}

} // namespace

Boundary boundary(std::string_view word)
{
    const std::vector<std::size_t> bounds = Support::Text::graphemeBoundaries(word);
    for (std::size_t index = bounds.size() - 1; index > 0; --index) {
        const auto point = soleCodePoint(word.substr(bounds[index - 1], bounds[index] - bounds[index - 1]));
        if (point && std::find(closingMarks.begin(), closingMarks.end(), *point) != closingMarks.end())
            continue;
        if (!point)
            return Boundary::none;
        switch (*point) {
        case U'.':
        case U'!':
        case U'?':
        case U'\u2026':
            return Boundary::sentence;
        case U':':
            return Boundary::colon;
        case U',':
        case U';':
            return Boundary::clause;
        default:
            return Boundary::none;
        }
    }
    return Boundary::none;
}

std::vector<Range> blockRanges(std::string_view text)
{
    // Lines without their line feed (and without the carriage return before it, as the reply
    // parser reads them), with the range each takes, its line feed included.
    std::vector<std::string> lines;
    std::vector<Range> ranges;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        std::string_view line = text.substr(start, (feed == std::string_view::npos ? text.size() : feed) - start);
        if (feed != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        ranges.push_back({ start, end });
        start = end;
    }

    const ZibboMarkdown::TableFinder tables(lines);
    std::vector<Range> blocks;
    std::optional<std::size_t> fenceStart;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string trimmed = trimmedSpacesAndTabs(lines[index]);
        if (fenceStart) {
            if (trimmed == "```") {
                blocks.push_back({ *fenceStart, ranges[index].end });
                fenceStart.reset();
            }
            continue;
        }
        if (trimmed.starts_with("```")) {
            fenceStart = ranges[index].begin;
            continue;
        }
        if (auto table = tables.at(index)) {
            blocks.push_back({ ranges[index].begin, ranges[index + table->lineCount - 1].end });
            index += table->lineCount - 1;
        }
    }
    if (fenceStart)
        blocks.push_back({ *fenceStart, text.size() });
    return blocks;
}

std::vector<Step> steps(std::string_view text)
{
    std::vector<Step> schedule;
    if (text.empty())
        return schedule;
    const std::vector<Range> blocks = blockRanges(text);
    const Characters characters(text);
    const std::size_t count = characters.count();

    std::size_t nextBlock = 0;
    std::size_t index = 0;
    double time = 0;
    int sentenceEnds = 0;
    bool previousWasBlock = false;
    std::optional<std::string_view> previousWord;
    std::size_t lineFeedsPassed = 0;
    const auto atBlock = [&](std::size_t character) {
        return nextBlock < blocks.size() && characters.begin(character) >= blocks[nextBlock].begin;
    };
    const auto previousBoundary = [&] {
        const Boundary judged = previousWord ? boundary(*previousWord) : Boundary::none;
        if (judged == Boundary::sentence)
            ++sentenceEnds;
        return judged;
    };

    while (index < count) {
        if (atBlock(index)) {
            if (!schedule.empty()) {
                previousBoundary();
                time += paragraphPause;
            }
            const std::size_t end = blocks[nextBlock].end;
            schedule.push_back({ end, time, true });
            while (index < count && characters.begin(index) < end)
                ++index;
            ++nextBlock;
            previousWasBlock = true;
            previousWord.reset();
            lineFeedsPassed = 0;
            continue;
        }
        if (characters.isWhitespace(index)) {
            while (index < count && characters.isWhitespace(index) && !atBlock(index))
                lineFeedsPassed += characters.lineFeeds(index++);
            continue;
        }
        const std::size_t wordStart = index;
        while (index < count && !characters.isWhitespace(index) && !atBlock(index))
            ++index;
        const std::size_t wordEnd = index < count ? characters.begin(index) : text.size();
        if (!schedule.empty()) {
            const Boundary previous = previousBoundary();
            double pause = 0;
            if (lineFeedsPassed >= 2 || previousWasBlock) {
                pause = paragraphPause;
            } else if (lineFeedsPassed == 1 && (previous == Boundary::none || previous == Boundary::clause)) {
                pause = lineBreakPause;
            } else {
                const double base = sentenceEnds >= speedUpAfterSentences ? baseDelay * speedUpFactor : baseDelay;
                pause = std::max(boundaryPause(previousWord ? previous : Boundary::none), base);
            }
            time += pause;
        }
        schedule.push_back({ wordEnd, time, false });
        previousWord = text.substr(characters.begin(wordStart), wordEnd - characters.begin(wordStart));
        previousWasBlock = false;
        lineFeedsPassed = 0;
    }

    if (!schedule.empty() && schedule.back().time > maxDuration) {
        const double scale = maxDuration / schedule.back().time;
        for (Step& step : schedule)
            step.time = std::min(step.time * scale, maxDuration);
        schedule.back().time = maxDuration;
    }
    return schedule;
}

Frame frame(const std::vector<Step>& schedule, double t)
{
    Frame result;
    if (schedule.empty() || std::isnan(t))
        return result;
    const auto revealedEnd = std::upper_bound(
        schedule.begin(), schedule.end(), t, [](double moment, const Step& step) { return moment < step.time; });
    result.revealed = static_cast<std::size_t>(revealedEnd - schedule.begin());
    if (result.revealed == 0)
        return result;

    std::size_t firstFading = result.revealed;
    while (firstFading > 0) {
        const Step& step = schedule[firstFading - 1];
        const double age = t - step.time;
        if (step.isBlock) {
            if (firstFading == result.revealed && age < blockFade)
                result.blockAlpha = std::max(0.0, age / blockFade);
            break;
        }
        if (age >= wordFade)
            break;
        --firstFading;
    }
    result.wordAlphas.reserve(result.revealed - firstFading);
    for (std::size_t index = firstFading; index < result.revealed; ++index)
        result.wordAlphas.push_back(std::max(0.0, (t - schedule[index].time) / wordFade));
    return result;
}

std::string_view revealedText(std::string_view text, const std::vector<Step>& schedule, std::size_t count)
{
    if (count < 1)
        return {};
    if (count < schedule.size())
        return text.substr(0, std::min(schedule[count - 1].end, text.size()));
    return text;
}

double duration(const std::vector<Step>& schedule)
{
    if (schedule.empty())
        return 0;
    return schedule.back().time + (schedule.back().isBlock ? blockFade : wordFade);
}

std::vector<Range> tailWordRanges(std::string_view text, std::size_t count)
{
    std::vector<Range> words;
    if (count < 1 || text.empty())
        return words;
    const Characters characters(text);
    std::size_t index = characters.count();
    while (index > 0 && words.size() < count) {
        while (index > 0 && characters.isWhitespace(index - 1))
            --index;
        if (index == 0)
            break;
        const std::size_t end = index < characters.count() ? characters.begin(index) : text.size();
        while (index > 0 && !characters.isWhitespace(index - 1))
            --index;
        words.push_back({ characters.begin(index), end });
    }
    std::reverse(words.begin(), words.end());
    return words;
}

} // namespace ZibboCore::ZibboTypewriter
