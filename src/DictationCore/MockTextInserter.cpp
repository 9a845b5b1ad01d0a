#include "DictationCore/MockTextInserter.h"

namespace DictationCore {

InsertionOutcome MockTextInserter::insert(std::string_view, std::function<void()> onLateFailure)
{
    if (firesLateFailure && onLateFailure) {
        onLateFailure();
    }
    if (forcedOutcome) {
        return *forcedOutcome;
    }
    return hasFocusedField ? InsertionOutcome::inserted(appTarget) : InsertionOutcome::routedToNotepad();
}

} // namespace DictationCore
