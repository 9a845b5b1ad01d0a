#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Store/RecordingSearching.h"

namespace Store {
class ChatStoring;
class MemoryStore;
} // namespace Store
namespace VoiceClient {
class ChatTransport;
class MockChatAgent;
class MockTransport;
} // namespace VoiceClient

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

// What check 10 runs on: a memory store holding the one-recording corpus (the engine's recordings
// and the searcher's corpus), the chat store the conversation is made, answered and read back in
// (that same store), the scripted chat agent whose requests are read at the end, the mock
// transport over it speaking the run's canned phrases, and the chat face the engine asks (that
// transport). A caller may put another piece in place before the run.
struct AssistantLoopFixture {
    std::shared_ptr<Store::MemoryStore> store;
    std::shared_ptr<Store::ChatStoring> chats;
    std::shared_ptr<VoiceClient::MockChatAgent> agent;
    std::shared_ptr<VoiceClient::MockTransport> transport;
    std::shared_ptr<VoiceClient::ChatTransport> chat;
};
AssistantLoopFixture makeAssistantLoopFixture(const std::vector<std::string>& phrases);

// Check 10 of the self-check: the assistant engine answers from a one-recording corpus through
// its search tool, then takes a note through its note tool, against a scripted chat agent; both
// exchanges land in the conversation with the right sources and the note in the store. Prints
// its one line through `print` (the first step that failed, or what the run found); true when it
// passed.
bool runAssistantLoop(const std::function<void(const std::string& line)>& print, const AssistantLoopFixture& fixture);
// The check over a fresh fixture whose mock transport speaks `phrases`.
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
