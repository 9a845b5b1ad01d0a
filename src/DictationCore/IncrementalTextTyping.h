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

    // Whether the session's element takes a line break as typed text. A terminal does not: a
    // typed Return would run the line. Its caller then stops typing before the first line break
    // and hands all that follows, once, to `deliverRest`. True by default.
    virtual bool typesLineBreaks() { return true; }
    // Delivers the rest of the text another way than typing (a terminal's own paste) into the
    // session's element, while it still has the focus; true when it was sent. Called on the UI
    // thread (a paste touches the clipboard). False by default.
    virtual bool deliverRest(std::string_view) { return false; }
};

} // namespace DictationCore
