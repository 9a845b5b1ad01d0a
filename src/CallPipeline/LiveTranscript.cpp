#include "CallPipeline/LiveTranscript.h"

#include <algorithm>

#include <fmt/format.h>

#include "Support/Text.h"

namespace CallPipeline {

namespace {

using Support::Text::WhitespaceSet;

bool isBlank(std::string_view text)
{
    return Support::Text::trimmed(text, WhitespaceSet::whitespaceAndNewlines).empty();
}

} // namespace

void LiveTranscript::appendFinal(const std::vector<VoiceClient::CallToken>& tokens, CallSpeaker speaker)
{
    if (tokens.empty())
        return;
    std::int64_t burstStart = tokens.front().startMs();
    std::int64_t burstEnd = tokens.front().endMs();
    std::size_t bytes = 0;
    for (const auto& token : tokens) {
        burstStart = std::min(burstStart, token.startMs());
        burstEnd = std::max(burstEnd, token.endMs());
        bytes += token.text().size();
    }
    std::int64_t latestStart = tokens.front().startMs();
    for (const auto& token : tokens)
        latestStart = std::max(latestStart, token.startMs());
    lastFinalMs_ = std::max(lastFinalMs_, latestStart);

    std::string text;
    text.reserve(bytes);
    for (const auto& token : tokens)
        text += token.text();
    if (isBlank(text))
        return;

    bool joins = !lines_.empty() && lines_.back().speaker == speaker && !lines_.back().isMarker
        && AppCore::TurnRules::shouldJoin(lastLineSummary_.current(), lines_.back().lastEndMs, text, burstStart);
    if (joins) {
        lines_.back().lastEndMs = std::max(lines_.back().lastEndMs, burstEnd);
        appendToLastLine(text);
    } else {
        openLine({ .id = 0,
            .speaker = speaker,
            .text = text,
            .startMs = tokens.front().startMs(),
            .isMarker = false,
            .lastEndMs = burstEnd });
    }
    deltas_.emit(TranscriptDelta { speaker, std::move(text), true });
}

void LiveTranscript::setInterim(std::string text, CallSpeaker speaker)
{
    storeInterim(speaker, std::move(text));
    deltas_.emit(TranscriptDelta { speaker, interim(speaker), false });
}

void LiveTranscript::appendMarker(std::string text)
{
    openLine({ .id = 0,
        .speaker = CallSpeaker::you,
        .text = std::move(text),
        .startMs = lastFinalMs_,
        .isMarker = true,
        .lastEndMs = 0 });
}

void LiveTranscript::foldInterimIntoLastLine()
{
    if (lines_.empty() || lines_.back().isMarker || lastLineSummary_.current().endsSentence)
        return;
    CallSpeaker speaker = lines_.back().speaker;
    std::string pending = Support::Text::trimmed(interim(speaker), WhitespaceSet::whitespaceAndNewlines);
    if (pending.empty())
        return;
    std::string joined = " " + pending;
    appendToLastLine(joined);
    storeInterim(speaker, {});
    deltas_.emit(TranscriptDelta { speaker, {}, false });
    deltas_.emit(TranscriptDelta { speaker, std::move(joined), true });
}

std::string LiveTranscript::pauseMarkerText(std::int64_t fromSeconds, std::int64_t toSeconds)
{
    return "[paused " + clockText(fromSeconds) + "\u2013" + clockText(std::max(toSeconds, fromSeconds)) + "]";
}

std::string LiveTranscript::clockText(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    if (seconds < 3600)
        return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string LiveTranscript::formattedText(std::size_t firstLine) const
{
    std::string out;
    for (std::size_t i = firstLine; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (i != firstLine)
            out += '\n';
        if (line.isMarker) {
            out += line.text;
            continue;
        }
        std::int64_t seconds = std::max<std::int64_t>(line.startMs / 1000, 0);
        fmt::format_to(std::back_inserter(out), "[{:02}:{:02}] {}: ", seconds / 60, seconds % 60, label(line.speaker));
        out += Support::Text::trimmed(line.text, WhitespaceSet::whitespaceAndNewlines);
    }
    return out;
}

std::int64_t LiveTranscript::finalWordCount() const
{
    bool lastCounts = !lines_.empty() && !lines_.back().isMarker;
    return wordsBeforeLastLine_ + (lastCounts ? lastLineSummary_.current().wordCount : 0);
}

const std::string& LiveTranscript::interim(CallSpeaker speaker) const
{
    return speaker == CallSpeaker::you ? interimYou_ : interimThem_;
}

void LiveTranscript::appendToLastLine(const std::string& text)
{
    Line& line = lines_.back();
    line.text += text;
    lastLineSummary_.append(line.text, text.size());
    lineChanged_.emit(lines_.size() - 1, line);
}

void LiveTranscript::openLine(Line line)
{
    if (!lines_.empty() && !lines_.back().isMarker)
        wordsBeforeLastLine_ += lastLineSummary_.current().wordCount;
    line.id = idCounter_++;
    lastLineSummary_ = {};
    if (!line.isMarker)
        lastLineSummary_.append(line.text, line.text.size());
    lines_.push_back(std::move(line));
    lineAppended_.emit(lines_.back());
}

void LiveTranscript::storeInterim(CallSpeaker speaker, std::string text)
{
    (speaker == CallSpeaker::you ? interimYou_ : interimThem_) = std::move(text);
    interimChanged_.emit(speaker, interim(speaker));
}

} // namespace CallPipeline
