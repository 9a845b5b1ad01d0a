#pragma once

#include <optional>
#include <string>

#include "DictationCore/InsertionOutcome.h"

namespace DictationCore {

// Whether the text reached the application, as an insertion outcome. Pure.
namespace DestinationRule {

// Delivered: `inserted` with the target unchanged (which may be absent); otherwise
// `routedToNotepad`. Never `pasteFailed`.
InsertionOutcome destination(bool delivered, const std::optional<std::string>& appTarget);

} // namespace DestinationRule

} // namespace DictationCore
