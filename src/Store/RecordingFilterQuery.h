#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AppCore/Recording.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"

namespace Store {

class SQLiteStatement;

// The SQL of the library's narrowed reads: a page, its count and one recording's place, for a
// request that filters by a set of kinds, a note folder or a phrase. Each kind is read along the
// index on (kind, created_at, id), or with a folder along the one on (folder_id, kind,
// created_at, id), and the runs are merged in the page order, so no read sorts more than its
// own page; a phrase is looked up in the full-text index once and checked beside the index walk.
// Only constants and numbered placeholders go into the text; `bind` gives the values. Used by
// the SQLite store's bodies, on its serial path.
class RecordingFilterQuery {
public:
    // Whether `request` narrows by kinds, a folder or a phrase: the requests this query serves.
    static bool narrows(const RecordingPageRequest& request);

    explicit RecordingFilterQuery(const RecordingPageRequest& request);

    // True when no recording can match (the kind and the kinds share none, the phrase is
    // empty): the read answers without asking SQLite.
    bool selectsNothing() const { return nothing_; }

    // The page: `columns` of the selected recordings, newest first, ties by descending id,
    // after the request's offset and within its limit.
    std::string pageSQL(const std::string& columns);
    // One row, one column: how many recordings the request selects.
    std::string countSQL();
    // The page as `pageSQL` gives it, each row with one more column after `columns`: how many
    // recordings the request selects. A phrase is looked up in the full-text index once, for
    // the page and the count. A page past the end has no row to carry the count.
    std::string countedPageSQL(const std::string& columns);
    // One row, two columns: whether the recording at (`createdAt`, `id`) is selected (1 or 0),
    // and how many selected recordings come before it.
    std::string positionSQL(Support::Date createdAt, const std::string& id);

    // Whether the count of `request` is the sum of the kept tallies of its kinds (every kind
    // without any): kinds at most, no folder, phrase, dates or cursor.
    static bool countsByTally(const RecordingPageRequest& request);
    // One row, one column: that sum.
    std::string tallySQL();

    // Whether a page of `request` is read from the phrase's hits first: a phrase with kinds at
    // most, no folder, dates or cursor, and a page that ends within the first `hitsFirstDepth`
    // recordings. The hits come from the full-text index newest stored first, which is the page
    // order whenever recordings are stored as they are made; `hitsSQL` reads them and
    // `storedEarlierSQL` tells whether that order held for the page.
    static bool readsHitsFirst(const RecordingPageRequest& request);
    static constexpr std::int64_t hitsFirstDepth = 1000;
    // Whether the count of `request` can be read from the phrase's hits: a phrase with kinds
    // at most, no folder, dates or cursor. `fewHitsCountSQL` counts few hits; with more,
    // `countSQL` counts along the kind index.
    static bool countsHitsFirst(const RecordingPageRequest& request);
    // The phrase's hits that the kinds select, last stored first: `columns` (of the recordings
    // as "r") and then the row id.
    std::string hitsSQL(const std::string& columns);
    // One row when a recording made at or after ?1 has a row id below ?2: one stored before
    // the hits read so far that may come before them in the page order. Read along the
    // creation-time index over the recordings newer than ?1 alone.
    static std::string storedEarlierSQL();
    // One row, one column: the highest row id of the recordings, of which `fewHitsBound` makes
    // the number of hits past which counting along the kind index beats joining each hit to its
    // row (a sixth of the recordings, at most).
    static std::string highestRowidSQL();
    static std::int64_t fewHitsBound(std::int64_t highestRowid);
    // One row, two columns: how many hits the phrase has, up to `bound`, and how many of them
    // are recordings of the kinds, each hit joined to its row. Below the bound the second is
    // the count; at the bound there are too many hits to join each.
    std::string fewHitsCountSQL(std::int64_t bound);

    // Binds every value the SQL built so far names.
    void bind(SQLiteStatement& statement) const;

private:
    using Value = std::variant<std::string, Support::Date, std::int64_t>;
    enum class KindTest { oneArmEach, inList };

    std::string parameter(Value value);
    // The conditions every arm shares, each starting with " AND ".
    std::string sharedConditions(KindTest kindTest);
    std::string kindParameter(AppCore::Recording::Kind kind);
    // " AND <column> IN (...)" for the kinds, or nothing without any.
    std::string kindList(const std::string& column);
    std::string phraseParameter();

    const RecordingPageRequest request_;
    std::vector<AppCore::Recording::Kind> kinds_;
    std::optional<std::string> phrase_;
    // Whether the phrase's hits are read from the statement's "hits" table instead of the index.
    bool phraseInHits_ = false;
    bool nothing_ = false;
    std::vector<Value> values_;
};

} // namespace Store
