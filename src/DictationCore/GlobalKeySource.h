#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Support/Subscription.h"

namespace DictationCore {

// Desktop-wide keys: changes of the modifier keys (for the push-to-talk hold key), key presses
// (to notice Return after a paste) and registered chords (the companion's hot key). X11 in the
// application: XInput2 raw key events on the root window for the first two, XGrabKey on the
// root window for chords; an in-memory source in tests and the smoke harness. Held by
// std::shared_ptr. Every listener and handler is called on the UI thread; registration and
// removal happen there too.
//
// Key codes and modifier bits are given in dictation's vocabulary, the same on every platform,
// so the hold-key and chord rules read the same everywhere:
class GlobalKeySource {
public:
    virtual ~GlobalKeySource() = default;

    // Bits of a modifier-flags word. Device bits say which physical key is down (left or right);
    // generic bits say that a key of that kind is down. The X11 source tracks each modifier key
    // itself from raw events, so it always reports device bits:
    //   right Super → rightCommandDevice and command; left Super → leftCommandDevice and command;
    //   right Alt / ISO_Level3_Shift (AltGr) → rightOptionDevice and option; left Alt →
    //   leftOptionDevice and option; either Shift → shift; either Control → control.
    // The fn key is handled by the keyboard's firmware and never reaches X11: `function` is never
    // set there (see reportsFunctionKey).
    struct ModifierBits {
        static constexpr std::uint64_t leftCommandDevice = 0x8;
        static constexpr std::uint64_t rightCommandDevice = 0x10;
        static constexpr std::uint64_t leftOptionDevice = 0x20;
        static constexpr std::uint64_t rightOptionDevice = 0x40;
        static constexpr std::uint64_t shift = 0x20000;
        static constexpr std::uint64_t control = 0x40000;
        static constexpr std::uint64_t option = 0x80000;
        static constexpr std::uint64_t command = 0x100000;
        static constexpr std::uint64_t function = 0x800000;
    };
    // Key codes: X11 keycodes are translated through their keysyms into these.
    struct KeyCodes {
        static constexpr std::uint16_t returnKey = 36; // XK_Return
        static constexpr std::uint16_t space = 49; // XK_space
        static constexpr std::uint16_t rightCommand = 54; // XK_Super_R
        static constexpr std::uint16_t leftCommand = 55; // XK_Super_L
        static constexpr std::uint16_t leftShift = 56; // XK_Shift_L
        static constexpr std::uint16_t leftOption = 58; // XK_Alt_L
        static constexpr std::uint16_t leftControl = 59; // XK_Control_L
        static constexpr std::uint16_t rightShift = 60; // XK_Shift_R
        static constexpr std::uint16_t rightOption = 61; // XK_Alt_R, XK_ISO_Level3_Shift
        static constexpr std::uint16_t rightControl = 62; // XK_Control_R
        static constexpr std::uint16_t keypadEnter = 76; // XK_KP_Enter
        static constexpr std::uint16_t other = 0xFFFF; // any key without a code here
    };

    // One change of the modifier keys: the flags word after the change and the key that changed.
    // A held modifier that auto-repeats gives further events with the same flags and code.
    struct ModifierEvent {
        std::uint64_t flags = 0;
        std::uint16_t keyCode = 0;
    };

    // Whether the fn key can be seen at all. False on X11.
    virtual bool reportsFunctionKey() const = 0;

    // Calls `listener` for every change of a modifier key anywhere on the desktop (this
    // application's windows included; events are observed, never swallowed).
    virtual Support::Subscription observeModifierChanges(std::function<void(const ModifierEvent&)> listener) = 0;

    // Calls `listener` with the key code of every key press anywhere on the desktop (auto-repeats
    // included).
    virtual Support::Subscription observeKeyDown(std::function<void(std::uint16_t keyCode)> listener) = 0;

    // --- Chords -------------------------------------------------------------------------------

    // Modifier bits of a chord: Command (Super on X11) 0x100, Shift 0x200, Option (Alt) 0x800,
    // Control 0x1000. The X11 source grabs the chord once for each combination with Num Lock and
    // Caps Lock, so those locks do not stop it.
    struct ChordModifiers {
        static constexpr std::uint32_t command = 0x100;
        static constexpr std::uint32_t shift = 0x200;
        static constexpr std::uint32_t option = 0x800;
        static constexpr std::uint32_t control = 0x1000;
    };
    // Names one registration: a four-character signature packed first character highest, and
    // an id chosen by the registrant.
    struct ChordIdentifier {
        std::uint32_t signature = 0;
        std::uint32_t id = 0;
        bool operator==(const ChordIdentifier&) const = default;
    };
    enum class ChordEventKind { pressed = 5, released = 6 };
    // One press or release of a registered chord. `identifier` is absent when the source could
    // not tell which registration it belongs to.
    struct ChordEvent {
        std::optional<ChordIdentifier> identifier;
        int kind = 0;
    };
    enum class HandlerResult { handled, notHandled };
    using ChordHandler = std::function<HandlerResult(const ChordEvent&)>;
    using Token = std::uint64_t;

    // Installs a handler for chord events. Each event is offered to the handlers, the one
    // installed last first, until one answers `handled`. Absent when it cannot be installed.
    virtual std::optional<Token> installChordHandler(ChordHandler handler) = 0;
    virtual void removeChordHandler(Token handler) = 0;

    // Claims the chord for this application. Absent when the chord is taken: another client
    // grabbed it first (X11: the grab fails with BadAccess), or it cannot be grabbed at all.
    virtual std::optional<Token> registerChord(
        std::uint32_t keyCode, std::uint32_t modifiers, ChordIdentifier identifier)
        = 0;
    virtual void unregisterChord(Token registration) = 0;
};

} // namespace DictationCore
