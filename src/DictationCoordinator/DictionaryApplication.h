#pragma once

#include <string_view>
#include <vector>

#include "AppCore/DictionaryEntry.h"
#include "AppCore/DictionaryRules.h"

namespace DictationCoordinator {

// The personal dictionary's replacements applied to a transcript, with the same result as
// AppCore::DictionaryReplacer::apply, but only the entries whose wrong form can occur are handed
// to it (the text, or the right form of another such entry, holds the case-folded wrong form as a whole
// word), so
// a large dictionary costs little on a take. Pure; any thread.
AppCore::DictionaryReplacer::Outcome applyDictionary(
    const std::vector<AppCore::DictionaryEntry>& entries, std::string_view text);

} // namespace DictationCoordinator
