#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/CorrectionPairExtractor.h"
#include "AppCore/DictionaryEntry.h"
#include "Support/Date.h"

namespace CorvelleUI {

// Which of the corrections the insertion watcher found is worth offering for learning, and the
// dictionary entry to save when the user accepts one. One per process, owned by the
// application; UI thread only. Texts are compared after full Unicode lower-casing.
struct DictOfferPolicy {
    // Refusal keys of the pairs declined since launch; never saved.
    std::set<std::string> refusedThisSession;

    // The wrong form lower-cased, U+001F, the right form lower-cased.
    static std::string refusalKey(std::string_view wrong, std::string_view right);

    // The first pair, in the order reported, that was not declined in this run and that the
    // dictionary does not know yet, or knows only as a rejection seen fewer than two times.
    std::optional<AppCore::CorrectionPair> pick(
        const std::vector<AppCore::CorrectionPair>& pairs, const std::vector<AppCore::DictionaryEntry>& entries) const;

    // The entry to save when the user learns (wrong, right): the matching entry with `rejected`
    // cleared and one more sighting, else a new correction entry with a random id, created `now`.
    static AppCore::DictionaryEntry learnedEntry(std::string_view wrong, std::string_view right,
        const std::vector<AppCore::DictionaryEntry>& entries, Support::Date now = Support::Date::now());

    // Declining a pair hides it for the rest of the run.
    void refuse(std::string_view wrong, std::string_view right);

    // The first entry in list order whose forms (an absent wrong form reads as empty) equal the
    // pair's forms once lower-cased; none without one.
    static const AppCore::DictionaryEntry* matchingEntry(
        std::string_view wrong, std::string_view right, const std::vector<AppCore::DictionaryEntry>& entries);
};

} // namespace CorvelleUI
