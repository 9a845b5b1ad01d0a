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

    // Binds every value the SQL built so far names.
    void bind(SQLiteStatement& statement) const;

private:
    using Value = std::variant<std::string, Support::Date, std::int64_t>;
    enum class KindTest { oneArmEach, inList };

    std::string parameter(Value value);
    // The conditions every arm shares, each starting with " AND ".
    std::string sharedConditions(KindTest kindTest);
    std::string kindParameter(AppCore::Recording::Kind kind);

    const RecordingPageRequest request_;
    std::vector<AppCore::Recording::Kind> kinds_;
    std::optional<std::string> phrase_;
    // Whether the phrase's hits are read from the statement's "hits" table instead of the index.
    bool phraseInHits_ = false;
    bool nothing_ = false;
    std::vector<Value> values_;
};

} // namespace Store
