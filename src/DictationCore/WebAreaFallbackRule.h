#pragma once

#include <optional>
#include <string>

#include "DictationCore/InsertionOutcome.h"

namespace DictationCore {

// Where text goes when no text field was found. Pure.
namespace WebAreaFallbackRule {
// Without a frontmost application → routedToNotepad; a focused web area, or anything inside one,
// → pasteFailed (the page has an editable place it did not surface); otherwise routedToNotepad.
InsertionOutcome outcome(const std::optional<std::string>& role, bool hasFrontmostApp, bool webAncestor);
} // namespace WebAreaFallbackRule

} // namespace DictationCore
