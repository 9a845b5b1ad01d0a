#pragma once

#include <string_view>
#include <vector>

#include "AppCore/DictionaryEntry.h"
#include "AppCore/DictionaryRules.h"

namespace DictationCoordinator {

// The personal dictionary's replacements applied to a transcript, with the same result as
// AppCore::DictionaryReplacer::apply, but an entry's pattern runs only when the running text, as
// the entries before it left it, holds its case-folded wrong form, so a large dictionary costs
// little on a take. Pure; any thread.
AppCore::DictionaryReplacer::Outcome applyDictionary(
    const std::vector<AppCore::DictionaryEntry>& entries, std::string_view text);

} // namespace DictationCoordinator
