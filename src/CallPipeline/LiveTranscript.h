#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppCore/TurnRules.h"
#include "CallPipeline/CallSpeaker.h"
#include "Support/Signal.h"
#include "VoiceClient/CallToken.h"

namespace CallPipeline {

// The one running transcript of a recorded call: lines of stamped turns of both sides, pause
// marker lines, and each side's not-yet-final text. Held by std::shared_ptr (the live call
// session, its transcribers' reports and the views share it) and touched only on the UI thread:
// every member is called there, and every signal is emitted there, synchronously, after the
// change it tells of, so a handler that reads the transcript sees the change. No copy of the
// line list is made per change; a burst of final text costs what its own text costs.
class LiveTranscript {
public:
    struct Line {
        // Unique within the transcript, from one counter shared with marker lines.
        std::int64_t id = 0;
        CallSpeaker speaker = CallSpeaker::you;
        // As the tokens delivered it (usually with a leading space), or the marker text.
        std::string text;
        // On the transcriber's clock.
        std::int64_t startMs = 0;
        bool isMarker = false;
        // The end of the last text joined into the line; 0 for a marker.
        std::int64_t lastEndMs = 0;

        bool operator==(const Line&) const = default;
    };

    LiveTranscript() = default;
    LiveTranscript(const LiveTranscript&) = delete;
    LiveTranscript& operator=(const LiveTranscript&) = delete;

    // Merges a burst of final tokens of one side: joins the last line when the turn rules say so,
    // else opens a line. Blank text changes no line (only `lastFinalMs` moves).
    void appendFinal(const std::vector<VoiceClient::CallToken>& tokens, CallSpeaker speaker);
    // Replaces that side's interim text, whole (also when empty).
    void setInterim(std::string text, CallSpeaker speaker);
    // Appends a marker line (a pause); sends no delta.
    void appendMarker(std::string text);
    // At the end of a call: folds the last line's speaker's interim text into that line, unless
    // the line is a marker or already ends a sentence.
    void foldInterimIntoLastLine();

    // "[paused 1:05–1:30]": the end is never before the start.
    static std::string pauseMarkerText(std::int64_t fromSeconds, std::int64_t toSeconds);
    // "2:05" below an hour, "1:02:05" from an hour on; a negative time reads as 0.
    static std::string clockText(std::int64_t seconds);

    // One line of text per line: "[mm:ss] You: text", markers as they are; joined with "\n".
    std::string formattedText() const { return formattedText(0); }
    // The same for the lines from `firstLine` on: the end of `formattedText()` after the "\n"
    // that precedes that line (all of it for line 0; "" past the end).
    std::string formattedText(std::size_t firstLine) const;
    // The words of the lines that are not markers.
    std::int64_t finalWordCount() const;

    const std::vector<Line>& lines() const { return lines_; }
    const std::string& interimYou() const { return interimYou_; }
    const std::string& interimThem() const { return interimThem_; }
    const std::string& interim(CallSpeaker speaker) const;
    // The largest start of any final token received so far.
    std::int64_t lastFinalMs() const { return lastFinalMs_; }

    // A line was appended (final text or marker): the line.
    Support::Signal<Line>& lineAppended() { return lineAppended_; }
    // A line was changed in place: its row and the line as it now is.
    Support::Signal<std::size_t, Line>& lineChanged() { return lineChanged_; }
    // A side's interim text changed: the side and its text.
    Support::Signal<CallSpeaker, std::string>& interimChanged() { return interimChanged_; }
    // Every final and interim change, after the change.
    Support::Signal<TranscriptDelta>& deltas() { return deltas_; }

private:
    void appendToLastLine(const std::string& text);
    void openLine(Line line);
    void storeInterim(CallSpeaker speaker, std::string text);

    std::vector<Line> lines_;
    std::string interimYou_;
    std::string interimThem_;
    std::int64_t lastFinalMs_ = 0;
    std::int64_t idCounter_ = 0;
    // The join rule's view of the last line, kept as the line grows.
    AppCore::TurnRules::RunningSummary lastLineSummary_;
    // The words of every non-marker line before the last one.
    std::int64_t wordsBeforeLastLine_ = 0;

    Support::Signal<Line> lineAppended_;
    Support::Signal<std::size_t, Line> lineChanged_;
    Support::Signal<CallSpeaker, std::string> interimChanged_;
    Support::Signal<TranscriptDelta> deltas_;
};

} // namespace CallPipeline
