#include "DictationCore/WebAreaFallbackRule.h"

namespace DictationCore {

InsertionOutcome WebAreaFallbackRule::outcome(
    const std::optional<std::string>& role, bool hasFrontmostApp, bool webAncestor)
{
    if (!hasFrontmostApp) {
        return InsertionOutcome::routedToNotepad();
    }
    if ((role && *role == "AXWebArea") || webAncestor) {
        return InsertionOutcome::pasteFailed();
    }
    return InsertionOutcome::routedToNotepad();
}

} // namespace DictationCore
