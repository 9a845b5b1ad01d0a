#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "Support/Date.h"

namespace Store {

// One recording found by the assistant's search, with a short excerpt of its indexed text
// around the match.
struct SearchHit {
    std::string recordingID;
    AppCore::Recording::Kind kind = AppCore::Recording::Kind::dictation;
    Support::Date createdAt;
    std::optional<std::string> title;
    std::string snippet;

    bool operator==(const SearchHit&) const = default;
};

// The assistant's search over the user's recordings. Synchronous; may be called from any
// thread. The SQLite form throws `SQLiteStore::StoreError` on a database failure.
class RecordingSearching {
public:
    virtual ~RecordingSearching() = default;

    // Recordings that contain any of the query's words, newest first, at most `limit` (a
    // negative limit means no limit). Both bounds are inclusive. The user's text is never
    // read as search syntax; a query with no words gives an empty list.
    virtual std::vector<SearchHit> search(const std::string& query, const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, std::int64_t limit)
        = 0;
};

} // namespace Store
