#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "DictationCore/IncrementalTextTyping.h"
#include "DictationCore/ProgressiveInsertOutcome.h"

namespace DictationCore {

// Types a streamed enhancement into the focused field while it is still arriving: whole words
// only, nothing until `minFlush` characters (user-perceived) are buffered, the word that may still
// grow held back. When the stream ends it types the rest; when it fails part-way it completes the
// field from the raw transcript (the raw words after those already typed, or the whole raw
// transcript after " — " when the two cannot be lined up). One engine serves one take. Into a
// typer that takes no line break (a terminal) each line break is typed as a space; the outcome
// says so, and its text keeps the line breaks. The outcome also says when the typer's session was
// on a password field.
//
// Threads: `feed` runs on whatever thread delivers a piece, the others on the coordinator's. The
// engine's state lock is never held while the typer is called, so `abort` (from a new press)
// never waits for a chunk being typed; a second lock, taken only by the typing operations, keeps
// chunks in arrival order and never concurrent with the final flush. A chunk already being typed
// when `abort` comes is completed and counted as typed.
class ProgressiveInsertEngine {
public:
    using Outcome = ProgressiveInsertOutcome;

    ProgressiveInsertEngine(std::shared_ptr<IncrementalTextTyping> typer, std::string raw,
        std::optional<std::string> expectedBundleID, std::size_t minFlush);

    // One piece of the streamed answer, in arrival order. Ignored once typing stopped or the
    // engine finished.
    void feed(std::string_view piece);
    // The stream ended normally: types what is left (trailing whitespace dropped), ends the
    // session, reports. Later calls only report.
    Outcome finish();
    // The stream failed: completes the field from the raw transcript, ends the session, reports.
    Outcome reconcile();
    // The take was given up: no typing from now on. Leaves the session to finish/reconcile.
    void abort();

    const std::string& raw() const { return raw_; }

private:
    enum class Stop { refused, focusLost, aborted };

    // Types one chunk; takes the state lock itself around (not across) the typer calls.
    // Called with the typing lock held.
    void flushChunk(std::string chunk);
    // Whether typing may go on; with the state lock held.
    bool mayType() const { return !stop_; }
    // Types the text (a terminal gets spaces for its line breaks); with the state lock held
    // (released around the typer's calls).
    bool type(const std::string& text, std::unique_lock<std::mutex>& lock);
    Outcome currentOutcome() const;
    Outcome reconcileLocked(std::unique_lock<std::mutex>& lock);

    const std::shared_ptr<IncrementalTextTyping> typer_;
    const std::string raw_;
    const std::optional<std::string> expectedBundleID_;
    const std::size_t minFlush_;

    std::mutex typingLock_;
    mutable std::mutex lock_;
    std::string buffer_;
    std::string typed_;
    bool committed_ = false;
    std::optional<Stop> stop_;
    bool finished_ = false;
    // A line break was typed as a space.
    bool lineBreaksAsSpaces_ = false;
    // A session opened on a password field.
    bool privateField_ = false;
    // Why the typer stopped, when it did.
    TypingStop typingStop_;
    // What the field, read back once everything was typed, lacks.
    std::optional<std::string> missingCharacter_;
    // What the first finish or reconcile reported; later calls report it again.
    std::optional<Outcome> result_;
};

// Which raw words follow what was typed: lines the typed words up against the raw ones
// (case and surrounding punctuation ignored, a short look-ahead window, a prefix match for a last
// word cut short). Pure.
namespace RawTailAlignment {

// The raw words after the typed ones, joined with single spaces ("" when nothing follows), or
// nothing when the two cannot be lined up.
std::optional<std::string> remainder(std::string_view raw, std::string_view typed);

} // namespace RawTailAlignment

} // namespace DictationCore
