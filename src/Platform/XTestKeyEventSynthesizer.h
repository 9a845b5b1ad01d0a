#pragma once

#include <memory>
#include <mutex>

#include "DictationCore/KeyEventSynthesizer.h"

namespace Platform {

// Posts key events through the XTest extension on a display connection of its own ($DISPLAY).
//
// A character is typed through the key that carries its keysym in the current keyboard map, in
// any group and at any of the first four levels (Shift and ISO_Level3_Shift pressed for it, the
// group switched for the moment when it lies in another one). A character that no key carries is
// bound to a spare keycode of a small pool; the binding is synchronised with the server before
// the key goes down and is left in place until the pool needs that keycode for another character
// (least recently used first), so a client that reads the keyboard map late still finds it. The
// spare keycodes are cleared when the synthesizer is destroyed.
//
// No character typed presses Tab, Return or BackSpace: a tab or line break in a chunk is typed as
// a space, other control characters are skipped; a line break key comes only from postLineBreak.
//
// Keys limited to one window are posted under a server grab, after a check that the keyboard
// focus is inside that window's top-level window: no focus change can come between the check and
// the keys.
//
// Modifiers the user holds (and Caps Lock) are released for the moment of each call and restored
// after, so they never change what is typed. Thread-safe: one mutex serialises every call.
class XTestKeyEventSynthesizer final : public DictationCore::KeyEventSynthesizer {
public:
    // Opens the display; `canPost()` tells whether that and XTest worked.
    XTestKeyEventSynthesizer();
    ~XTestKeyEventSynthesizer() override;
    XTestKeyEventSynthesizer(const XTestKeyEventSynthesizer&) = delete;
    XTestKeyEventSynthesizer& operator=(const XTestKeyEventSynthesizer&) = delete;

    bool canPost() override;
    using DictationCore::KeyEventSynthesizer::postUnicodeString;
    bool postUnicodeString(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto) override;
    std::optional<char32_t> lastRefusedCharacter() override;
    bool postPasteChord(PasteChord chord) override;
    bool postLineBreak(LineBreak lineBreak, std::optional<std::uint32_t> onlyInto) override;

private:
    struct Connection;
    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
    std::optional<char32_t> lastRefused_;
};

} // namespace Platform
