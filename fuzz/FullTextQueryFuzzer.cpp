// The store's two full-text query builders (the library's phrase search and the assistant's
// any-word search) on a small database: no input ever reaches SQLite as FTS5 syntax. Every
// query runs without error; a text with a word in it (as SQLite's tokenizer reads words) always
// finds itself; and for ASCII text the recordings found are exactly those a literal reading of
// its words finds (FTS5 operators, column filters, prefixes and groups in the input are just
// words and punctuation).

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "FuzzCheck.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"

using AppCore::Recording;

namespace {

// The recordings every search runs against: FTS5's keywords, column names and near-miss
// neighbours of each other.
const std::vector<std::pair<std::string, std::string>> library {
    { "d1", "alpha beta gamma" },
    { "d2", "or and not near" },
    { "d3", "alpha or beta" },
    { "d4", "title alpha summary beta" },
    { "d5", "one two three four five" },
    { "d6", "a b c d e f" },
    { "d7", "x NEAR y and z" },
    { "d8", "transcript notes raw_transcript" },
};

Recording recording(const std::string& id, const std::string& transcript)
{
    const auto when = Support::Date::fromSecondsSince1970(1'767'225'600);
    return Recording {
        .id = id,
        .kind = Recording::Kind::dictation,
        .transcript = transcript,
        .durationSeconds = 0.0,
        .createdAt = when,
        .updatedAt = when,
    };
}

// One database in memory for the whole run: the library is saved once, and each input only
// replaces its own two rows, so every input searches the same library.
struct Database {
    std::shared_ptr<Store::SQLiteStore> store;
    std::unique_ptr<Store::RecordingSearcher> searcher;

    Database()
    {
        store = std::make_shared<Store::SQLiteStore>(":memory:");
        for (const auto& [id, text] : library)
            store->saveRecording(recording(id, text));
        searcher = std::make_unique<Store::RecordingSearcher>(store);
    }
};

Database& database()
{
    static Database instance;
    return instance;
}

// The tokens of ASCII text as FTS5's default tokenizer cuts them: runs of letters and digits,
// lower-cased.
std::vector<std::string> asciiTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!token.empty()) {
            tokens.push_back(std::move(token));
            token.clear();
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

bool containsPhrase(const std::vector<std::string>& document, const std::vector<std::string>& phrase)
{
    return !phrase.empty()
        && std::search(document.begin(), document.end(), phrase.begin(), phrase.end()) != document.end();
}

// Whether SQLite's own tokenizer (the one the recordings' full-text table uses) finds a word in the
// text: asked of a table of its own, since its character classes follow the Unicode version
// SQLite was built with, not ICU's (the vowel signs of New Tai Lue are letters to one and marks to
// the other).
bool tokenizerFindsAWord(const std::string& text)
{
    static sqlite3* db = [] {
        sqlite3* made = nullptr;
        sqlite3_open(":memory:", &made);
        sqlite3_exec(made,
            "CREATE VIRTUAL TABLE probe USING fts5(t);"
            "CREATE VIRTUAL TABLE probe_words USING fts5vocab(probe, 'row');",
            nullptr, nullptr, nullptr);
        return made;
    }();
    sqlite3_exec(db, "DELETE FROM probe", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO probe(t) VALUES (?)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    const int inserted = sqlite3_step(insert);
    sqlite3_finalize(insert);
    Fuzz::check(inserted == SQLITE_DONE, "the tokenizer's probe took no text");
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM probe_words", -1, &count, nullptr);
    const bool found = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) > 0;
    sqlite3_finalize(count);
    return found;
}

std::set<std::string> libraryIds(const std::vector<std::string>& ids)
{
    std::set<std::string> result;
    for (const auto& id : ids) {
        if (id.starts_with("d"))
            result.insert(id);
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Database& db = database();
    const std::string query(Fuzz::bytes(data, size));
    const std::string cut = Store::textUpToNul(query);
    std::string unquoted = cut;
    std::erase(unquoted, '"');

    db.store->saveRecording(recording("self", cut));
    db.store->saveRecording(recording("self-unquoted", unquoted));

    std::vector<std::string> phraseHits, wordHits;
    try {
        for (const auto& found : db.store->searchRecordings(query))
            phraseHits.push_back(found.id);
        for (const auto& hit : db.searcher->search(query, std::nullopt, std::nullopt, 100))
            wordHits.push_back(hit.recordingID);
    } catch (const Store::StoreError& error) {
        std::fprintf(stderr, "SQLite: %s\n", error.what());
        Fuzz::check(false, "a search query reached SQLite as syntax");
    }

    // The tokenizer is asked only when a text did not find itself: a text without a word finds
    // nothing.
    if (Fuzz::isWellFormedUtf8(cut)) {
        Fuzz::check(std::count(phraseHits.begin(), phraseHits.end(), "self") == 1 || !tokenizerFindsAWord(cut),
            "a text does not find itself");
        Fuzz::check(std::count(wordHits.begin(), wordHits.end(), "self-unquoted") == 1 || !tokenizerFindsAWord(unquoted),
            "a text's words do not find it");
    }

    if (std::all_of(cut.begin(), cut.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const auto phrase = asciiTokens(cut);
        std::vector<std::vector<std::string>> pieces;
        std::string piece;
        for (char c : cut + ' ') {
            if (std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos) {
                std::erase(piece, '"');
                pieces.push_back(asciiTokens(piece));
                piece.clear();
            } else {
                piece += c;
            }
        }
        std::set<std::string> expectedPhrase, expectedWords;
        for (const auto& [id, text] : library) {
            const auto document = asciiTokens(text);
            if (containsPhrase(document, phrase))
                expectedPhrase.insert(id);
            if (std::any_of(pieces.begin(), pieces.end(), [&](const auto& p) { return containsPhrase(document, p); }))
                expectedWords.insert(id);
        }
        Fuzz::check(
            libraryIds(phraseHits) == expectedPhrase, "the phrase search found what a literal reading does not");
        Fuzz::check(libraryIds(wordHits) == expectedWords, "the word search found what a literal reading does not");
    }
    return 0;
}
