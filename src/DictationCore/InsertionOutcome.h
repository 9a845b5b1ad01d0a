#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace DictationCore {

// Where an insert put the text.
struct InsertionOutcome {
    enum class Kind {
        // The text went into the field, by accessibility (confirmed) or by a posted paste
        // (confirmed later, if at all, by the late paste check).
        inserted,
        // No text field was found; the caller puts the text into the notepad.
        routedToNotepad,
        // A paste was attempted or appropriate but could not be delivered; the caller offers the
        // text for recovery.
        pasteFailed,
    };

    Kind kind = Kind::routedToNotepad;
    // Only for `inserted`: the frontmost application's identifier at insert time, absent if
    // unknown.
    std::optional<std::string> appTarget;
    // Only for `inserted`: the text was typed as keys into a window that exposes no accessible
    // text field, so nothing can confirm that it landed. The caller saves the take as delivered
    // and also keeps the text for recovery.
    bool unconfirmed = false;
    // Only for `inserted`: the text's line breaks were typed as spaces (a terminal, or a window
    // whose field is unknown, where a Return would run or submit something). The caller keeps the
    // take's own text, line breaks and all, for the user.
    bool lineBreaksAsSpaces = false;
    // Only for `pasteFailed`: the focus left the take's field or window before or while its keys
    // were typed, so typing stopped there; the caller keeps the whole text.
    bool focusMoved = false;
    // Only for `pasteFailed`: typing stopped before this character, which the window cannot take;
    // what came before it was typed, and the caller keeps the whole text.
    std::optional<std::string> untypableCharacter;
    // Any kind: the field the text went to, or was meant for, is a password field. The caller
    // treats the take as private from here on, whatever it knew of the field before.
    bool privateField = false;

    static InsertionOutcome inserted(std::optional<std::string> appTarget)
    {
        return { Kind::inserted, std::move(appTarget), false, false };
    }
    static InsertionOutcome typedUnconfirmed(std::optional<std::string> appTarget)
    {
        return { Kind::inserted, std::move(appTarget), true, false };
    }
    static InsertionOutcome routedToNotepad() { return { Kind::routedToNotepad, std::nullopt, false, false }; }
    static InsertionOutcome pasteFailed() { return { Kind::pasteFailed, std::nullopt, false, false }; }
    static InsertionOutcome stoppedBefore(std::string character)
    {
        auto outcome = pasteFailed();
        outcome.untypableCharacter = std::move(character);
        return outcome;
    }
    static InsertionOutcome stoppedByFocusMove()
    {
        auto outcome = pasteFailed();
        outcome.focusMoved = true;
        return outcome;
    }

    // The same outcome with `lineBreaksAsSpaces` set.
    InsertionOutcome withLineBreaksAsSpaces() const
    {
        auto flattened = *this;
        flattened.lineBreaksAsSpaces = true;
        return flattened;
    }

    // Two `inserted` values are equal when their targets, confirmation and line breaks are; the other cases
    // only to themselves.
    friend bool operator==(const InsertionOutcome& a, const InsertionOutcome& b)
    {
        if (a.kind != b.kind) {
            return false;
        }
        return a.kind != Kind::inserted
            || (a.appTarget == b.appTarget && a.unconfirmed == b.unconfirmed
                && a.lineBreaksAsSpaces == b.lineBreaksAsSpaces);
    }
};

std::string_view toString(InsertionOutcome::Kind kind);
std::optional<InsertionOutcome::Kind> insertionOutcomeKindFromString(std::string_view text);

} // namespace DictationCore
