#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace DictationCore {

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
};

} // namespace DictationCore
