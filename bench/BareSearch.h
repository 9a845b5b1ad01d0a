#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Store/RecordingSearching.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Bench {

// One hit as the floor reads it: the columns as SQLite hands them over, nothing decoded.
struct BareHit {
    std::string id;
    std::string kind; // the stored raw text
    double createdAt = 0; // seconds since 1970, as stored
    std::optional<std::string> title;
    std::string snippet;
};

// The FTS5 expression that finds any of `words` (separated by spaces): each word a string, an
// embedded double quote doubled, the strings joined with " OR ".
std::string bareMatchExpression(std::string_view words);

// Whether the floor's hits are the searcher's, field by field, texts byte for byte. For the
// check before the runs, which may decode what the floor leaves as stored.
bool sameHits(const std::vector<BareHit>& floor, const std::vector<Store::SearchHit>& searcher);

// The floor of the assistant's search on the generated library: the least work that gives its
// rows and snippets, done bare with the sqlite3 C API on a connection of its own, the statement
// prepared once. One pass over the full-text index's matches from the highest rowid down,
// joined to the recordings by rowid, a snippet made for each row taken and the pass stopped at
// the limit. It gives the search's rows only where rowid order is creation order, as in the
// generated library (stored oldest first, in distinct times): the caller checks that it does.
// The texts are taken as SQLite gives them: the generated library holds well-formed UTF-8 only.
class BareSearch {
public:
    // Opens its own connection to the database at `path`; throws std::runtime_error.
    explicit BareSearch(const std::string& path);
    ~BareSearch();
    BareSearch(const BareSearch&) = delete;
    BareSearch& operator=(const BareSearch&) = delete;

    // The newest `limit` recordings that `expression` (an FTS5 expression) matches.
    std::vector<BareHit> hits(const std::string& expression, std::int64_t limit);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// The floor of a dated search: the creation-time index walked from the latest date down, each
// row's match checked with an EXISTS on the full-text table by its rowid, a snippet made for
// each row taken, stopped at the limit. It gives the search's rows in any order of storing.
class BareDatedSearch {
public:
    // Opens its own connection to the database at `path`; throws std::runtime_error.
    explicit BareDatedSearch(const std::string& path);
    ~BareDatedSearch();
    BareDatedSearch(const BareDatedSearch&) = delete;
    BareDatedSearch& operator=(const BareDatedSearch&) = delete;

    // The newest `limit` recordings made from `earliest` to `latest` (seconds since 1970,
    // inclusive) that `expression` matches.
    std::vector<BareHit> hits(const std::string& expression, double earliest, double latest, std::int64_t limit);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// The floor of the library's typed search on the generated library (dictations and calls that
// hold a word): the page as one pass over the full-text index's matches from the highest rowid
// down, joined to the recordings by rowid and stopped at the limit, every column of each row
// copied as SQLite gives it; the count as the matches joined to their rows and counted. Both
// prepared once on a connection of their own. The page is the library's only where rowid order
// is creation order, as in the generated library: the caller checks that it is.
// Its two statements, for floors that run them their own way: ?1 the FTS5 expression, and the
// page's ?2 its limit; the page's columns are the store's column list, in its order.
const std::string& bareTypedPageSQL();
const std::string& bareTypedCountSQL();

class BareTypedSearch {
public:
    // Opens its own connection to the database at `path`; throws std::runtime_error.
    explicit BareTypedSearch(const std::string& path);
    ~BareTypedSearch();
    BareTypedSearch(const BareTypedSearch&) = delete;
    BareTypedSearch& operator=(const BareTypedSearch&) = delete;

    // The ids of the newest `limit` dictations and calls `expression` matches, each row's
    // columns read whole.
    std::vector<std::string> page(const std::string& expression, std::int64_t limit);
    // How many dictations and calls `expression` matches.
    std::int64_t count(const std::string& expression);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* page_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

} // namespace Bench
