#pragma once

// The generated library the store and assistant benchmarks share: transcripts from a fixed-seed
// generator over a word list with accented words, Zipf-distributed, 20 to 400 words long; mostly
// dictations, some calls with titles, summaries and highlights, some notes. By default each
// recording's kind is drawn at random (about 70 % dictations, 20 % calls, 10 % notes); a
// `LibraryMix` lays the kinds out instead, so that every hundred recordings hold exactly its
// numbers of calls and notes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "Support/Date.h"

struct sqlite3;

namespace Bench {

class WordSource {
public:
    explicit WordSource(std::uint64_t seed)
        : random(seed)
    {
        // Everyday words first (the most frequent), then generated ones, some with accents.
        words = { "the", "and", "que", "de", "to", "we", "a", "não", "is", "it", "for", "com", "meeting", "reunião",
            "budget", "orçamento", "review", "next", "week", "cliente", "client", "proposta", "deadline", "prazo",
            "café", "equipe", "team", "também", "então", "você", "informação", "relatório", "naïve", "résumé" };
        const std::vector<std::string> onsets { "b", "c", "d", "f", "g", "l", "m", "n", "p", "r", "s", "t", "v", "ch",
            "pr", "tr", "br", "qu", "st", "gr" };
        const std::vector<std::string> vowels { "a", "e", "i", "o", "u" };
        const std::vector<std::string> accented { "á", "é", "ã", "õ", "ê", "í", "ó", "ú", "ü" };
        const std::vector<std::string> codas { "", "", "", "n", "r", "s", "l", "m", "ção", "nte", "ss" };
        std::uniform_int_distribution<std::size_t> syllables(1, 4);
        std::uniform_int_distribution<int> accentRoll(0, 99); // 8 % of vowels carry an accent
        while (words.size() < 4000) {
            std::string word;
            const std::size_t count = syllables(random);
            for (std::size_t i = 0; i < count; ++i)
                word += pick(onsets) + pick(accentRoll(random) < 8 ? accented : vowels);
            word += pick(codas);
            words.push_back(std::move(word));
        }
        std::vector<double> weights(words.size());
        for (std::size_t rank = 0; rank < words.size(); ++rank)
            weights[rank] = 1.0 / static_cast<double>(rank + 1);
        zipf = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
    }

    const std::string& word(std::size_t rank) const { return words.at(rank); }

    std::string text(std::size_t wordCount)
    {
        std::string text;
        text.reserve(wordCount * 7);
        std::uniform_int_distribution<int> sentence(6, 18);
        int untilStop = sentence(random);
        for (std::size_t i = 0; i < wordCount; ++i) {
            if (i > 0)
                text += ' ';
            text += words[zipf(random)];
            if (--untilStop == 0 && i + 1 < wordCount) {
                text += i % 3 == 0 ? ',' : '.';
                untilStop = sentence(random);
            }
        }
        text += '.';
        return text;
    }

    std::mt19937_64 random;

private:
    const std::string& pick(const std::vector<std::string>& list)
    {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
    }

    std::vector<std::string> words;
    std::discrete_distribution<std::size_t> zipf;
};

extern const Support::Date libraryStart;

// How many of every hundred recordings are calls and how many notes; the rest are dictations.
// Both are spread evenly over the hundred.
struct LibraryMix {
    int callsPerHundred = 0;
    int notesPerHundred = 0;
};

// The library the library, calls and notes pages are measured over: 10 000 calls and 5 000 notes
// in 100 000 recordings.
inline constexpr LibraryMix pagesMix { .callsPerHundred = 10, .notesPerHundred = 5 };

// The kind of the recording number `index` under `mix`.
AppCore::Recording::Kind mixedKind(const LibraryMix& mix, int index);

// The recording number `index` of the library: newer as the index grows (15 minutes apart from
// `start`). The kind is drawn at random without a mix.
AppCore::Recording makeRecording(WordSource& words, int index, const std::string& id,
    const std::optional<LibraryMix>& mix = std::nullopt, Support::Date start = libraryStart);

// Inserts `count` generated recordings "lib-000000", ... in one transaction on a connection to a
// database whose schema the store made, the first made at `start`.
void fillLibrary(sqlite3* db, int count, WordSource& words, const std::optional<LibraryMix>& mix = std::nullopt,
    Support::Date start = libraryStart);

// The start that makes the newest of `count` generated recordings about `newest`.
Support::Date startEndingAt(Support::Date newest, int count);

// A database of `count` generated recordings (random kinds, the newest made about when it was
// written, the first-run tour done), written by the store's schema and kept in `folder` between
// runs as "library-v2-<count>.sqlite": a million recordings take minutes to write.
std::filesystem::path cachedLibrary(const std::filesystem::path& folder, int count);

} // namespace Bench
