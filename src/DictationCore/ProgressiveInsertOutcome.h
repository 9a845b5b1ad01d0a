#pragma once

#include <optional>
#include <string>
#include <utility>

#include "DictationCore/IncrementalTextTyping.h"

namespace DictationCore {

// How a progressive insert ended (the result of the progressive insert engine's `finish` and
// `reconcile`; the engine names it `ProgressiveInsertEngine::Outcome`).
struct ProgressiveInsertOutcome {
    enum class Kind {
        // The stream ended normally and everything received was typed; the field holds `text`
        // from where the session began.
        completed,
        // The stream failed part-way and the field was completed from the raw transcript: with
        // `degraded` false only the raw words after the typed ones were added, with `degraded`
        // true the whole raw transcript was appended after " — "; `text` is all that was typed.
        reconciled,
        // Typing failed part-way (the focus moved or typing was refused); `text` went in before.
        focusLost,
        // The take was given up while typing; `text` went in before.
        aborted,
        // Nothing was typed: the session never opened; the caller delivers the text otherwise.
        notCommitted,
    };

    Kind kind = Kind::notCommitted;
    std::string text;
    bool degraded = false;
    // The typer took no line break (a terminal): each was typed as a space. `text` keeps them.
    bool lineBreaksAsSpaces = false;
    // The session opened on a password field: the caller treats the take as private from here
    // on, whatever it knew of the field before.
    bool privateField = false;
    // Only for `focusLost`: why the typer stopped.
    TypingStop stopped;
    // Only for `completed` and `reconciled`: the field, read back, lacks this character of what
    // was typed (the window dropped it).
    std::optional<std::string> missingCharacter;

    static ProgressiveInsertOutcome completed(std::string text) { return { Kind::completed, std::move(text), false }; }
    static ProgressiveInsertOutcome reconciled(std::string text, bool degraded)
    {
        return { Kind::reconciled, std::move(text), degraded };
    }
    static ProgressiveInsertOutcome focusLost(std::string text) { return { Kind::focusLost, std::move(text), false }; }
    static ProgressiveInsertOutcome aborted(std::string text) { return { Kind::aborted, std::move(text), false }; }
    static ProgressiveInsertOutcome notCommitted() { return { Kind::notCommitted, {}, false }; }

    bool operator==(const ProgressiveInsertOutcome&) const = default;
};

} // namespace DictationCore
