#include "CorvelleApp/SmokeAssistantCheck.h"

#include <algorithm>

#include "Store/MemoryStore.h"
#include "Support/Text.h"
#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/MockTransport.h"
#include "ZibboCore/ZibboEngine.h"

namespace CorvelleApp {

SmokeCorpusSearcher::SmokeCorpusSearcher(std::shared_ptr<Store::MemoryStore> store)
    : store_(std::move(store))
{
}

std::vector<Store::SearchHit> SmokeCorpusSearcher::search(const std::string& query,
    const std::optional<Support::Date>&, const std::optional<Support::Date>&, std::int64_t limit)
{
    const auto terms = Support::Text::splitOnWhitespace(Support::Text::lowercased(query));
    if (terms.empty()) {
        return {};
    }
    std::vector<Store::SearchHit> hits;
    for (const auto& recording : store_->allRecordings()) {
        if (limit >= 0 && static_cast<std::int64_t>(hits.size()) >= limit) {
            break;
        }
        const auto transcript = Support::Text::lowercased(recording.transcript);
        const bool matches = std::any_of(terms.begin(), terms.end(),
            [&](const std::string& term) { return transcript.find(term) != std::string::npos; });
        if (matches) {
            hits.push_back({ recording.id, recording.kind, recording.createdAt, recording.title,
                Support::Text::graphemeSlice(recording.transcript, 0, 160) });
        }
    }
    return hits;
}

std::string assistantLoopFailureLine(const AssistantLoopFindings& findings)
{
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    return "  ✗ zibbo loop failed (rows=" + std::to_string(findings.rows) + " requests="
        + std::to_string(findings.requests) + " grounded=" + flag(findings.grounded) + " note=" + flag(findings.note)
        + " sources=" + flag(findings.sources) + ")";
}

AssistantLoopFixture makeAssistantLoopFixture(const std::vector<std::string>& phrases)
{
    using VoiceClient::AgentTurn;
    const auto now = Support::Date::now();
    AssistantLoopFixture fixture;
    fixture.store = std::make_shared<Store::MemoryStore>();
    AppCore::Recording corpus;
    corpus.id = "smoke-corpus";
    corpus.kind = AppCore::Recording::Kind::dictation;
    corpus.transcript = "kickoff decision: ship the aha loop first and keep the build green";
    corpus.createdAt = corpus.updatedAt = now;
    fixture.store->saveRecording(corpus);
    fixture.chats = fixture.store;

    fixture.agent = std::make_shared<VoiceClient::MockChatAgent>();
    fixture.agent->enqueue({
        AgentTurn::toolCalls({ { "smoke-t1", "search_recordings", R"({"query":"aha loop"})" } }),
        AgentTurn::content("You decided to ship the aha loop first and keep the build green."),
        AgentTurn::toolCalls(
            { { "smoke-t2", "create_note", R"({"content":"Ship the aha loop first.","title":"Kickoff decision"})" } }),
        AgentTurn::content("Noted — Kickoff decision."),
    });
    fixture.transport = std::make_shared<VoiceClient::MockTransport>(phrases, fixture.agent);
    fixture.chat = fixture.transport;
    return fixture;
}

bool checkAssistantLoop(
    const std::function<void(const std::string& line)>& print, const std::vector<std::string>& phrases)
{
    return runAssistantLoop(print, makeAssistantLoopFixture(phrases));
}

bool runAssistantLoop(const std::function<void(const std::string& line)>& print, const AssistantLoopFixture& fixture)
{
    const auto now = Support::Date::now();
    const auto& store = fixture.store;
    const auto& agent = fixture.agent;
    ZibboCore::ZibboEngine engine(fixture.chats, store, std::make_shared<SmokeCorpusSearcher>(store),
        ZibboCore::ZibboEngine::Transport { fixture.chat, fixture.transport }, [] { return Support::Date::now(); });

    const std::string chat = "smoke-chat";
    try {
        fixture.chats->createConversation(chat, now);
    } catch (const std::exception&) {
        print("  ✗ zibbo conversation create failed");
        return false;
    }
    const auto ignore = [](std::string_view) {};
    ZibboCore::ZibboReply first, second;
    try {
        first = engine.send(chat, "what did we decide at kickoff?", std::nullopt, ignore);
    } catch (const std::exception&) {
        // An exchange that threw leaves no text: the check below reports it.
    }
    if (first.text.empty()) {
        print("  ✗ zibbo search exchange failed");
        return false;
    }
    try {
        second = engine.send(chat, "note that down", std::nullopt, ignore);
    } catch (const std::exception&) {
        // An exchange that threw leaves no text: the check below reports it.
    }
    if (second.text.empty()) {
        print("  ✗ zibbo note exchange failed");
        return false;
    }

    AssistantLoopFindings found;
    std::vector<Store::ZibboMessage> messages;
    try {
        messages = fixture.chats->messages(chat);
    } catch (const std::exception&) {
        // Unread rows count as none: the findings below report it.
    }
    found.rows = messages.size();
    const auto requests = agent->recordedRequests();
    found.requests = requests.size();
    found.grounded = requests.size() == 4
        && std::any_of(requests[1].messages.begin(), requests[1].messages.end(), [](const auto& message) {
               return message.role == VoiceClient::AgentMessage::Role::tool
                   && message.content.find("aha loop") != std::string::npos;
           });
    try {
        const auto recordings = store->allRecordings();
        found.note = std::any_of(recordings.begin(), recordings.end(),
            [](const AppCore::Recording& recording) { return recording.kind == AppCore::Recording::Kind::note; });
    } catch (const std::exception&) {
        // Unread recordings hold no note: the findings below report it.
    }
    found.sources = messages.size() == 4 && messages[1].sources.size() == 1
        && messages[1].sources[0].id == "smoke-corpus" && messages[1].sources[0].kind == "dictation"
        && messages[3].sources.empty();
    const auto count = [&](Store::ZibboMessage::Role role) {
        return std::count_if(messages.begin(), messages.end(), [&](const auto& message) { return message.role == role; });
    };
    if (found.grounded && found.note && found.sources && first.usedTools == std::vector<std::string> { "search_recordings" }
        && second.usedTools == std::vector<std::string> { "create_note" } && count(Store::ZibboMessage::Role::user) == 2
        && count(Store::ZibboMessage::Role::assistant) == 2) {
        print("  ✓ zibbo answers from the corpus, takes notes, and links its sources");
        return true;
    }
    print(assistantLoopFailureLine(found));
    return false;
}

} // namespace CorvelleApp
