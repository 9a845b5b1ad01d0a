#include "DictationCore/DestinationRule.h"

namespace DictationCore::DestinationRule {

InsertionOutcome destination(bool delivered, const std::optional<std::string>& appTarget)
{
    return delivered ? InsertionOutcome::inserted(appTarget) : InsertionOutcome::routedToNotepad();
}

} // namespace DictationCore::DestinationRule
