#pragma once

#include <functional>
#include <string_view>

#include "DictationCore/InsertionOutcome.h"

namespace DictationCore {

// Puts a finished text into the focused field of the frontmost application. Held by
// std::shared_ptr.
class TextInserting {
public:
    virtual ~TextInserting() = default;

    // Inserts `text` and says where it went. Synchronous: runs on the caller's thread and returns
    // once the text was written through accessibility or a paste was posted. `onLateFailure`,
    // when given, is called at most once, later and on a background thread, when a posted paste
    // turns out not to have landed.
    virtual InsertionOutcome insert(std::string_view text, std::function<void()> onLateFailure) = 0;

    // The same without a late-failure handler: a paste that does not land is reported to nobody.
    InsertionOutcome insert(std::string_view text) { return insert(text, nullptr); }
};

} // namespace DictationCore
