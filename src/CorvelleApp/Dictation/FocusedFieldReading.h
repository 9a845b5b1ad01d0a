#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CorvelleApp {

// How the insertion watcher looks at the text field that has the keyboard focus: it captures the
// field, reads its caret, its length, its whole value or a stretch of it, and hears of edits and
// of focus moves inside the field's application. Positions and lengths count code points.
//
// Every operation may block for a round trip to the field's application (bounded by the
// accessibility tree's messaging timeout): call them off the UI thread, one caller at a time.
// Nothing throws; a failed read gives false or none.
class FocusedFieldReading {
public:
    virtual ~FocusedFieldReading() = default;

    // Releases what was captured, then captures the focused element and its process; false when
    // there is no focused element or its process cannot be told.
    virtual bool captureFocusedField() = 0;
    // Forgets the captured field (and stops observing it).
    virtual void releaseField() = 0;

    // The start of the selection (the caret when nothing is selected).
    virtual std::optional<std::int64_t> selectionLocation() = 0;
    // The length of the value.
    virtual std::optional<std::int64_t> characterCount() = 0;
    virtual std::optional<std::string> fullValue() = 0;
    // `length` characters from `location`: the empty text for a length of 0 (without asking the
    // field); none for a negative argument or a range past the end.
    virtual std::optional<std::string> stringInRange(std::int64_t location, std::int64_t length) = 0;

    // Reports edits of the captured field (`onValueChanged`) and the focus moving to another
    // element of its process (`onFocusChanged`), each on the reader's event queue. True only when
    // edits will be reported; false with nothing captured, while already observing (nothing
    // changes then), or when edits cannot be observed (focus moves may still be).
    virtual bool startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged) = 0;
    // Stops reporting; reports already on their way are dropped.
    virtual void stopObserving() = 0;
};

} // namespace CorvelleApp
