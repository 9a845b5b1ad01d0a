#include "CorvelleUI/Panels/DictOfferPolicy.h"

#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

using AppCore::CorrectionPair;
using AppCore::DictionaryEntry;

std::string DictOfferPolicy::refusalKey(std::string_view wrong, std::string_view right)
{
    return Support::Text::lowercased(wrong) + '\x1F' + Support::Text::lowercased(right);
}

const DictionaryEntry* DictOfferPolicy::matchingEntry(
    std::string_view wrong, std::string_view right, const std::vector<DictionaryEntry>& entries)
{
    const std::string wrongKey = Support::Text::lowercased(wrong);
    const std::string rightKey = Support::Text::lowercased(right);
    for (const DictionaryEntry& entry : entries) {
        if (Support::Text::lowercased(entry.wrong.value_or("")) == wrongKey
            && Support::Text::lowercased(entry.right) == rightKey) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<CorrectionPair> DictOfferPolicy::pick(
    const std::vector<CorrectionPair>& pairs, const std::vector<DictionaryEntry>& entries) const
{
    for (const CorrectionPair& pair : pairs) {
        if (refusedThisSession.contains(refusalKey(pair.wrong, pair.right))) {
            continue;
        }
        const DictionaryEntry* match = matchingEntry(pair.wrong, pair.right, entries);
        if (match == nullptr || (match->rejected && match->timesSeen < 2)) {
            return pair;
        }
    }
    return std::nullopt;
}

DictionaryEntry DictOfferPolicy::learnedEntry(
    std::string_view wrong, std::string_view right, const std::vector<DictionaryEntry>& entries, Support::Date now)
{
    if (const DictionaryEntry* match = matchingEntry(wrong, right, entries)) {
        DictionaryEntry learned = *match;
        learned.rejected = false;
        learned.timesSeen += 1;
        return learned;
    }
    return DictionaryEntry(Support::newUuidString(), std::string(wrong), std::string(right),
        DictionaryEntry::Kind::replacement, DictionaryEntry::Source::correction, 1, 0, false, false, now, std::nullopt);
}

void DictOfferPolicy::refuse(std::string_view wrong, std::string_view right)
{
    refusedThisSession.insert(refusalKey(wrong, right));
}

} // namespace CorvelleUI
