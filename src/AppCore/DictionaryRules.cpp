#include "AppCore/DictionaryRules.h"

#include <algorithm>
#include <compare>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "Support/Text.h"
#include "Support/WholeWordLiteral.h"

namespace AppCore {

namespace {

namespace Text = Support::Text;

// Upper case as a user sees it: a single code point with the Uppercase property, or a longer
// character that upper-casing leaves alone while lower-casing changes it.
bool isUppercaseCharacter(std::string_view character)
{
    std::u32string points = Text::codePoints(character);
    if (points.empty())
        return false;
    if (points.size() == 1)
        return Text::isUppercase(points.front());
    return Text::canonicallyEqual(Text::uppercased(character), character)
        && !Text::canonicallyEqual(Text::lowercased(character), character);
}

std::string replacementFor(std::string_view matched, const std::string& right)
{
    std::string firstOfMatch = Text::graphemeSlice(matched, 0, 1);
    std::string firstOfRight = Text::graphemeSlice(right, 0, 1);
    if (!isUppercaseCharacter(firstOfMatch) || firstOfRight.empty() || isUppercaseCharacter(firstOfRight))
        return right;
    return Text::uppercased(firstOfRight) + right.substr(firstOfRight.size());
}

bool isEligible(const DictionaryEntry& entry)
{
    return entry.kind == DictionaryEntry::Kind::replacement && !entry.rejected && !entry.right.empty() && entry.wrong
        && !entry.wrong->empty() && !Text::canonicallyEqual(*entry.wrong, entry.right);
}

// The whole-word matcher of a wrong form. The same few entries match take after take, so
// matchers are kept for the life of the process; a matcher is immutable and may be shared
// between threads.
std::shared_ptr<const Text::WholeWordLiteral> wholeWordMatcher(const std::string& wrong)
{
    constexpr std::size_t mostKept = 4096;
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const Text::WholeWordLiteral>> kept;
    {
        std::lock_guard lock(mutex);
        if (auto found = kept.find(wrong); found != kept.end())
            return found->second;
    }
    auto matcher = std::make_shared<const Text::WholeWordLiteral>(wrong);
    std::lock_guard lock(mutex);
    if (kept.size() >= mostKept)
        kept.clear();
    kept.emplace(wrong, matcher);
    return matcher;
}

// What of an entry decides whether and how it replaces, as the caller gave it.
struct EntryKey {
    DictionaryEntry::Kind kind;
    bool rejected;
    std::string id;
    std::optional<std::string> wrong;
    std::string right;

    bool matches(const DictionaryEntry& entry) const
    {
        return kind == entry.kind && rejected == entry.rejected && id == entry.id && wrong == entry.wrong
            && right == entry.right;
    }
};

struct Candidate {
    std::string id;
    std::string right;
    std::string wrong; // NFC, so composed and decomposed spellings meet
    std::string foldedWrong;
    std::size_t length;
};

// The eligible entries of one dictionary in the order they apply, with what each needs worked
// out once: the normalised, measured and folded wrong form. Immutable once made.
struct PreparedDictionary {
    std::vector<EntryKey> source;
    std::vector<Candidate> candidates;

    bool isFor(const std::vector<DictionaryEntry>& entries) const
    {
        if (entries.size() != source.size())
            return false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!source[i].matches(entries[i]))
                return false;
        }
        return true;
    }
};

std::shared_ptr<const PreparedDictionary> prepare(const std::vector<DictionaryEntry>& entries)
{
    auto prepared = std::make_shared<PreparedDictionary>();
    prepared->source.reserve(entries.size());
    for (const DictionaryEntry& entry : entries) {
        prepared->source.push_back({ entry.kind, entry.rejected, entry.id, entry.wrong, entry.right });
        if (isEligible(entry)) {
            std::string wrong = Text::nfc(*entry.wrong);
            std::string folded = Text::caseFolded(wrong);
            prepared->candidates.push_back(
                { entry.id, entry.right, std::move(wrong), std::move(folded), Text::graphemeCount(*entry.wrong) });
        }
    }
    std::stable_sort(
        prepared->candidates.begin(), prepared->candidates.end(), [](const Candidate& a, const Candidate& b) {
            if (a.length != b.length)
                return a.length > b.length;
            if (auto order = a.wrong <=> b.wrong; order != 0)
                return order < 0;
            return Text::compareCanonically(a.id, b.id) < 0;
        });
    return prepared;
}

// The prepared form of the dictionary last given. The store hands the same entries take after
// take, and preparing 500 of them costs more than applying them, so the last one is kept until
// an entry's kind, state, id or forms change.
std::shared_ptr<const PreparedDictionary> preparedFor(const std::vector<DictionaryEntry>& entries)
{
    static std::mutex mutex;
    static std::shared_ptr<const PreparedDictionary> last;
    std::shared_ptr<const PreparedDictionary> kept;
    {
        std::lock_guard lock(mutex);
        kept = last;
    }
    if (kept && kept->isFor(entries))
        return kept;
    auto made = prepare(entries);
    std::lock_guard lock(mutex);
    last = made;
    return made;
}

} // namespace

namespace DictionaryReplacer {

namespace {

Outcome applyScreened(const std::vector<DictionaryEntry>& entries, std::string_view text, Screen* screen)
{
    if (entries.empty() || text.empty())
        return { std::string(text), {} };
    const std::shared_ptr<const PreparedDictionary> prepared = preparedFor(entries);
    if (prepared->candidates.empty())
        return { std::string(text), {} };

    Outcome outcome { Text::nfc(text), {} };
    if (screen)
        screen->look(outcome.text);
    for (const Candidate& candidate : prepared->candidates) {
        if (screen && !screen->mayMatch(candidate.wrong, candidate.foldedWrong))
            continue;
        const std::shared_ptr<const Text::WholeWordLiteral> matcher = wholeWordMatcher(candidate.wrong);
        std::int64_t replaced = 0;
        std::string next = matcher->replaceAll(outcome.text, [&](const Text::Regex::Match& match) {
            ++replaced;
            return replacementFor(match.text, candidate.right);
        });
        if (replaced == 0)
            continue;
        outcome.text = std::move(next);
        outcome.appliedCounts[candidate.id] += replaced;
        if (screen)
            screen->look(outcome.text);
    }
    if (outcome.appliedCounts.empty())
        outcome.text = std::string(text);
    return outcome;
}

} // namespace

Outcome apply(const std::vector<DictionaryEntry>& entries, std::string_view text)
{
    return applyScreened(entries, text, nullptr);
}

Outcome apply(const std::vector<DictionaryEntry>& entries, std::string_view text, Screen& screen)
{
    return applyScreened(entries, text, &screen);
}

} // namespace DictionaryReplacer

namespace DictionaryGlossary {

const std::unordered_set<std::string>& stopWords()
{
    static const std::unordered_set<std::string> words = {
        "a",
        "o",
        "e",
        "é",
        "de",
        "do",
        "da",
        "dos",
        "das",
        "em",
        "no",
        "na",
        "nos",
        "nas",
        "um",
        "uma",
        "uns",
        "umas",
        "que",
        "não",
        "nao",
        "sim",
        "com",
        "sem",
        "por",
        "para",
        "pra",
        "se",
        "eu",
        "tu",
        "ele",
        "ela",
        "nós",
        "vocês",
        "voce",
        "você",
        "eles",
        "elas",
        "meu",
        "minha",
        "seu",
        "sua",
        "isso",
        "isto",
        "aquilo",
        "esse",
        "essa",
        "este",
        "esta",
        "como",
        "mais",
        "menos",
        "muito",
        "pouco",
        "bem",
        "mal",
        "já",
        "ainda",
        "quando",
        "onde",
        "porque",
        "então",
        "entao",
        "mas",
        "ou",
        "também",
        "tambem",
        "só",
        "so",
        "ser",
        "estar",
        "ter",
        "fazer",
        "dizer",
        "ir",
        "ver",
        "dar",
        "saber",
        "poder",
        "querer",
        "falar",
        "casa",
        "dia",
        "ano",
        "vez",
        "tempo",
        "coisa",
        "gente",
        "pessoa",
        "hora",
        "hoje",
        "amanhã",
        "amanha",
        "ontem",
        "aqui",
        "ali",
        "lá",
        "la",
        "tudo",
        "nada",
        "todo",
        "toda",
        "cada",
        "outro",
        "outra",
        "mesmo",
        "mesma",
        "novo",
        "nova",
        "grande",
        "pequeno",
        "bom",
        "boa",
        "obrigado",
        "obrigada",
        "sobre",
        "depois",
        "antes",
        "agora",
        "sempre",
        "nunca",
        "trabalho",
        "nome",
        "the",
        "be",
        "to",
        "of",
        "and",
        "in",
        "that",
        "have",
        "it",
        "for",
        "not",
        "on",
        "with",
        "he",
        "as",
        "you",
        "at",
        "this",
        "but",
        "his",
        "by",
        "from",
        "they",
        "we",
        "say",
        "her",
        "she",
        "or",
        "an",
        "will",
        "my",
        "one",
        "all",
        "would",
        "there",
        "their",
        "what",
        "up",
        "out",
        "if",
        "about",
        "who",
        "get",
        "which",
        "go",
        "me",
        "when",
        "make",
        "can",
        "like",
        "time",
        "just",
        "him",
        "know",
        "take",
        "people",
        "into",
        "year",
        "your",
        "good",
        "some",
        "could",
        "them",
        "see",
        "other",
        "than",
        "then",
        "now",
        "look",
        "only",
        "come",
        "its",
        "over",
        "think",
        "also",
        "back",
        "after",
        "use",
        "two",
        "how",
        "our",
        "work",
        "first",
        "well",
        "way",
        "even",
        "new",
        "want",
        "because",
        "any",
        "these",
        "give",
        "day",
        "most",
        "us",
        "thing",
        "man",
        "here",
        "house",
        "yes",
        "please",
        "thanks",
        "hello",
        "today",
        "tomorrow",
        "yesterday",
        "name",
        "word",
        "words",
    };
    return words;
}

bool isStopWord(std::string_view word)
{
    return stopWords().contains(Text::nfc(word));
}

std::vector<std::string> vocabulary(const std::vector<DictionaryEntry>& entries, std::int64_t limit)
{
    struct Kept {
        const DictionaryEntry* entry;
        std::string term;
    };
    std::vector<Kept> kept;
    for (const DictionaryEntry& entry : entries) {
        if (entry.rejected)
            continue;
        std::string term = Text::trimmed(entry.right, Text::WhitespaceSet::whitespaceAndNewlines);
        if (term.empty() || isStopWord(Text::lowercased(term)))
            continue;
        kept.push_back({ &entry, std::move(term) });
    }

    std::stable_sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) {
        const DictionaryEntry& a = *x.entry;
        const DictionaryEntry& b = *y.entry;
        if (a.starred != b.starred)
            return a.starred;
        if (a.lastUsedAt != b.lastUsedAt) // an absent date is the distant past
            return b.lastUsedAt < a.lastUsedAt;
        if (a.timesSeen != b.timesSeen)
            return a.timesSeen > b.timesSeen;
        if (a.createdAt != b.createdAt)
            return a.createdAt > b.createdAt;
        return Text::compareCanonically(a.right, b.right) < 0;
    });

    std::vector<std::string> terms;
    std::unordered_set<std::string> seen;
    for (Kept& candidate : kept) {
        if (static_cast<std::int64_t>(terms.size()) >= limit)
            break;
        if (seen.insert(Text::nfc(Text::lowercased(candidate.term))).second)
            terms.push_back(std::move(candidate.term));
    }
    std::reverse(terms.begin(), terms.end());
    return terms;
}

} // namespace DictionaryGlossary

} // namespace AppCore
