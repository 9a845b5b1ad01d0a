#pragma once

#include "Store/RecordingSearching.h"

namespace CorvelleApp {

// Stands in for the full-text searcher when the store is memory-only: finds nothing.
class NoCorpusSearcher final : public Store::RecordingSearching {
public:
    std::vector<Store::SearchHit> search(const std::string&, const std::optional<Support::Date>&,
        const std::optional<Support::Date>&, std::int64_t) override
    {
        return {};
    }
};

} // namespace CorvelleApp
