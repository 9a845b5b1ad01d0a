#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Store/RecordingSearching.h"

namespace Store {

class SQLiteStore;

// The assistant's search over the full-text index of one SQLite store. Can be shared freely;
// each search runs its few statements in one turn on the store's serial path. What it keeps
// between searches (what it has learned of the library's order while the library is unchanged)
// is read and written on that path only.
class RecordingSearcher final : public RecordingSearching {
public:
    explicit RecordingSearcher(std::shared_ptr<SQLiteStore> store)
        : store(std::move(store))
    {
    }

    // Hits whose indexed text contains any of the query's words (newest first, at most
    // `limit`, both bounds inclusive), each with a snippet of up to 12 tokens in which "…"
    // stands for cut text. A query without words returns an empty list without touching the
    // database. Throws `SQLiteStore::StoreError` on a database failure.
    std::vector<SearchHit> search(const std::string& query, const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, std::int64_t limit) override;

    // The user's text as an FTS5 expression in which nothing the user typed is read as
    // syntax: the text is split at Unicode white space, double quotes are removed, and each
    // remaining piece becomes a quoted string; the strings are joined with " OR ". A piece that
    // searches for the same words as an earlier one (an ASCII piece equal to it but for case
    // and punctuation, any other piece byte for byte) is left out. Absent when no piece remains.
    static std::optional<std::string> ftsExpression(const std::string& text);

    std::shared_ptr<SQLiteStore> store;

    // What the searches have learned of the creation-time index while the library stayed as it
    // was: for each time a search stopped at, the lowest rowid of the recordings made no earlier
    // (and no later than `latest`), none when there are none. It holds while the connection's own
    // change count and its data version (which other connections' commits change) are as they
    // were.
    struct LearnedOrder {
        const void* connection = nullptr;
        std::int64_t dataVersion = 0;
        std::int64_t totalChanges = 0;
        std::optional<Support::Date> latest;
        std::map<double, std::optional<std::int64_t>> lowestFrom;
    };

private:
    std::optional<LearnedOrder> learnedOrder_;
};

} // namespace Store
