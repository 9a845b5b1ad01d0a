#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Store/RecordingSearching.h"

namespace Store {
class MemoryStore;
}

namespace CorvelleApp {

// The self-check's corpus search: the recordings of a memory store, newest first, whose
// lower-cased transcript holds any of the query's lower-cased words; each hit's snippet is the
// first 160 characters of the transcript. The date bounds are not read. The store's errors pass
// through.
class SmokeCorpusSearcher final : public Store::RecordingSearching {
public:
    explicit SmokeCorpusSearcher(std::shared_ptr<Store::MemoryStore> store);
    std::vector<Store::SearchHit> search(const std::string& query, const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, std::int64_t limit) override;

private:
    std::shared_ptr<Store::MemoryStore> store_;
};

// Check 10 of the self-check: the assistant engine answers from a one-recording corpus through
// its search tool, then takes a note through its note tool, against a scripted chat agent; both
// exchanges land in the conversation with the right sources and the note in the store. The mock
// transport speaks the run's canned `phrases`. Prints its one line through `print`; true when it
// passed.
bool checkAssistantLoop(
    const std::function<void(const std::string& line)>& print, const std::vector<std::string>& phrases);

// What check 10 found, and the line it prints for it.
struct AssistantLoopFindings {
    std::size_t rows = 0;
    std::size_t requests = 0;
    bool grounded = false;
    bool note = false;
    bool sources = false;
};
std::string assistantLoopFailureLine(const AssistantLoopFindings& findings);

} // namespace CorvelleApp
