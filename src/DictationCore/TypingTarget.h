#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace DictationCore {

// Where text typed as keys, or a paste chord, may go right now. Keys go to whichever window has
// the keyboard, so before any is posted the target is checked: the focused element belongs to the
// active window's process, or the active window shows no focused element of its own and is the
// window the take started in. Anything else means the focus moved (the window changed, or the
// application the element belonged to has gone) and nothing may be typed. Pure.
namespace TypingTarget {

enum class Verdict {
    // The focused element belongs to the active window's process: the keys go to it.
    field,
    // The active window exposes no focused element (or one that cannot be tied to it) and is the
    // window the take started in: the keys go to that window.
    window,
    // Neither: no key may be typed.
    moved,
};

struct Facts {
    // The active window now and its process (absent when it cannot be read).
    std::optional<std::uint32_t> activeWindow;
    std::optional<pid_t> activeProcess;
    // The window the take started in, when known.
    std::optional<std::uint32_t> takeWindow;
    // Whether a focused element was found, and its process.
    bool hasElement = false;
    std::optional<pid_t> elementProcess;
};

// Whether an element of this process belongs to the active window's: both known and equal.
bool belongs(std::optional<pid_t> elementProcess, std::optional<pid_t> activeProcess);

Verdict verdict(const Facts& facts);

} // namespace TypingTarget

} // namespace DictationCore
