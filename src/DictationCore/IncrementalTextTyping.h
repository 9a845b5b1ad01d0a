#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace DictationCore {

// Why a typer's `typeText` answered false.
struct TypingStop {
    enum class Reason {
        // The session's element lost the focus (or the keys could not post).
        focusMoved,
        // The window cannot take `character`; what came before it was typed.
        untypableCharacter,
        // The session reached a screenful of keys; the text was not typed.
        screenful,
    };
    Reason reason = Reason::focusMoved;
    // For `untypableCharacter`: the character, UTF-8.
    std::string character;

    bool operator==(const TypingStop&) const = default;
};

// Types text piece by piece into one focused element while more text is still arriving, without
// touching the clipboard. Held by std::shared_ptr; called from whatever thread runs its caller
// (the progressive insert engine, under its own lock).
class IncrementalTextTyping {
public:
    virtual ~IncrementalTextTyping() = default;

    // Opens a session on the element focused now, provided the frontmost application has the
    // expected identifier (no application check when none is given). True when a session is open.
    virtual bool beginSession(const std::optional<std::string>& expectedBundleID) = 0;
    // Types the text into the session's element; true when all of it was sent.
    virtual bool typeText(std::string_view text) = 0;
    // Closes the session; `typeText` fails until the next `beginSession`.
    virtual void endSession() = 0;

    // Whether the session's element takes a line break as typed text. A terminal does not: a
    // typed Return would run the line, and a paste is no safer (nothing tells whether the program
    // reading the terminal takes a pasted line break as text). Its caller then types a space for
    // each line break. True by default.
    virtual bool typesLineBreaks() { return true; }

    // Whether the session's element is a password field (what was typed there must be kept
    // nowhere). False by default, and while no session is open.
    virtual bool sessionFieldIsPrivate() { return false; }

    // Why the latest `typeText` answered false; asked right after it, by the same caller. A focus
    // move by default.
    virtual TypingStop lastStop() { return {}; }

    // Once everything was typed, before `endSession`: reads the session's field back and names the
    // first character typed that it does not show (UTF-8). Nothing when every character is there,
    // and nothing when the field cannot be read back reliably (no readable value, or one that does
    // not show what was typed at all). Never types anything. May block for a moment while the
    // field catches up with the keys. Nothing by default.
    virtual std::optional<std::string> missingCharacter() { return std::nullopt; }
};

} // namespace DictationCore
