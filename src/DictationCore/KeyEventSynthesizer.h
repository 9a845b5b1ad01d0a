#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace DictationCore {

// Synthetic key events posted to the focused window of the desktop (XTest in the application,
// a recorder in tests and the smoke harness). Held by std::shared_ptr. Every member may be
// called from any thread; each call is posted whole before it returns, so the events of two
// calls never interleave.
class KeyEventSynthesizer {
public:
    virtual ~KeyEventSynthesizer() = default;

    // Whether events can be posted now (XTest: the display is open and the extension present).
    // A paste asks this before it touches the clipboard.
    virtual bool canPost() = 0;

    // Posts one key-down and one key-up that together type `chunk` (UTF-16, at most 16 units,
    // never a split surrogate pair). XTest has no event that carries text: the implementation
    // types each character through a keysym (Unicode keysym 0x1000000 + code point) that it
    // binds to a spare keycode for the moment of the event, restoring the mapping after.
    // No key that acts is ever pressed for a character of the chunk: a tab or a line break is
    // typed as a space, and any other control character is skipped (line breaks are posted by
    // `postLineBreak` alone). False when the events could not be created or posted; characters
    // posted before the failure stay posted.
    //
    // With `onlyInto` (a top-level window), the keys are posted only while the keyboard focus is
    // inside that window, checked and posted as one step no other client can come between (XTest:
    // under a server grab, so a window manager's focus change waits until the keys are in): when
    // the focus is elsewhere nothing is posted and the answer is false.
    virtual bool postUnicodeString(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto) = 0;
    bool postUnicodeString(std::u16string_view chunk) { return postUnicodeString(chunk, std::nullopt); }

    // The character the latest postUnicodeString stopped before because the focused window cannot
    // take it (a window that drops characters beyond the Basic Multilingual Plane, or one for
    // which no key could carry it); none after a call that posted everything or failed for
    // another reason. Asked by the thread that made the call, right after it.
    virtual std::optional<char32_t> lastRefusedCharacter() { return std::nullopt; }

    // One line break in a field that takes it: Return in a native multi-line field, Shift+Return
    // in a web page (where a bare Return may send a chat message or submit a form). Posted like a
    // paste chord, with the modifiers the user holds released for the moment; `onlyInto` as for
    // postUnicodeString.
    enum class LineBreak { returnKey, shiftReturn };
    virtual bool postLineBreak(LineBreak key, std::optional<std::uint32_t> onlyInto) = 0;

    // The paste chord: Ctrl+V in ordinary applications, Ctrl+Shift+V in terminals (where Ctrl+V
    // is a control character), Shift+Insert in terminals that paste the primary selection (xterm
    // and its kin). Posted as modifiers down, key down, key up, modifiers up, with the modifiers
    // the user holds released for the moment of the chord and pressed again after.
    enum class PasteChord { controlV, controlShiftV, shiftInsert };
    virtual bool postPasteChord(PasteChord chord) = 0;
};

} // namespace DictationCore
