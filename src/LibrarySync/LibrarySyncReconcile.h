#pragma once

#include <optional>
#include <string>
#include <vector>

#include "LibrarySync/LibrarySyncRows.h"

namespace LibrarySync {

// The pieces of a reconciliation that speak the backend's query forms.

// The `select` of a reconciliation's page of one table: "id,updated_at,deleted", and ",scope" for
// folders, whose local rows are found by it.
std::string stampColumns(LibrarySyncTable table);

// The value of an "id" query item naming exactly these ids: `in.("a","b")`, each id double-quoted
// with a backslash before `"` and `\`.
std::string idListFilter(const std::vector<std::string>& ids);

// Whether the row a stamp names must be fetched: this computer lacks a live row (a tombstone of a
// row it lacks changes nothing), or holds it, or its deletion, older than the backend.
bool needsFetch(const LibraryRowStamp& stamp, const std::optional<Date>& localTime);

} // namespace LibrarySync
