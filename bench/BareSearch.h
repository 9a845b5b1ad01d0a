#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Store/RecordingSearching.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Bench {

// The floor of the assistant's search on the generated library: the least work that gives its
// rows and snippets, done bare with the sqlite3 C API on a connection of its own, the statement
// prepared once. One pass over the full-text index's matches from the highest rowid down,
// joined to the recordings by rowid, a snippet made for each row taken and the pass stopped at
// the limit. It gives the search's rows only where rowid order is creation order, as in the
// generated library (stored oldest first, in distinct times): the caller checks that it does.
class BareSearch {
public:
    // Opens its own connection to the database at `path`; throws std::runtime_error.
    explicit BareSearch(const std::string& path);
    ~BareSearch();
    BareSearch(const BareSearch&) = delete;
    BareSearch& operator=(const BareSearch&) = delete;

    // The newest `limit` recordings that `expression` (an FTS5 expression) matches.
    std::vector<Store::SearchHit> hits(const std::string& expression, std::int64_t limit);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace Bench
