#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "AppCore/DictionaryEntry.h"

// The two pure rules over the personal dictionary: whole-word replacement in dictated text and
// the vocabulary hint for transcription. Both take the full list of entries as the store returns
// it, keep no state of their own (the last dictionary's prepared entries and the matchers of its
// wrong forms are cached), never fail and may run on any thread at the same time.
namespace AppCore {

namespace DictionaryReplacer {

struct Outcome {
    // The text after all replacements.
    std::string text;
    // For each entry that replaced at least once: its `id` and the number of replacements.
    std::map<std::string, std::int64_t> appliedCounts;

    bool operator==(const Outcome&) const = default;
};

// Rewrites `text` with the eligible replacement entries (not rejected, a non-empty `wrong`
// that differs from a non-empty `right`), longest `wrong` first. A `wrong` form matches as a
// whole word (no letter or number of any script right before or after it), in any letter case
// and in composed or decomposed spelling; it always matches literally, whatever characters it
// holds. A match that begins with a capital raises the first character of a lower-case `right`.
// When anything was replaced the text comes back in NFC; when nothing was, it is returned as given.
Outcome apply(const std::vector<DictionaryEntry>& entries, std::string_view text);

// A quick test that rules an entry out before its pattern runs, for dictionaries too large to
// run every pattern on every take. `look` is given the running text before the first entry and
// again after each entry that replaced something; `mayMatch` is given an entry's wrong form (in
// NFC) and its full case folding at its turn, and must answer true whenever that form could
// match the text last given to `look`. A false answer only skips the entry, so a screen that
// keeps this promise never changes the outcome.
class Screen {
public:
    virtual ~Screen() = default;
    virtual void look(std::string_view runningText) = 0;
    virtual bool mayMatch(std::string_view wrong, std::string_view foldedWrong) = 0;
};

// The outcome of `apply`, with each entry's pattern run only when `screen` allows it.
Outcome apply(const std::vector<DictionaryEntry>& entries, std::string_view text, Screen& screen);

} // namespace DictionaryReplacer

namespace DictionaryGlossary {

// The 232 lower-case Portuguese and English stop words, in NFC. Built once, on first use,
// thread-safely; read-only afterwards.
const std::unordered_set<std::string>& stopWords();

// Whether `word` (already lower-cased and trimmed) is one stop word by itself, under canonical
// equivalence.
bool isStopWord(std::string_view word);

// At most `limit` distinct terms (each entry's trimmed `right`) for the vocabulary hint, from
// entries that are not rejected and whose term is neither empty nor a stop word. Ranked by
// starred, then latest use, times seen, creation time and `right`; a term differing only in
// letter case from a higher-ranked one is left out. The highest-ranked term is the last
// element. A limit below 1 gives no terms.
std::vector<std::string> vocabulary(const std::vector<DictionaryEntry>& entries, std::int64_t limit = 40);

} // namespace DictionaryGlossary

} // namespace AppCore
