#include "ZibboCore/ZibboEngine.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <unordered_set>

#include "Support/Text.h"
#include "Support/Uuid.h"
#include "ZibboCore/ZibboPrompt.h"
#include "ZibboCore/ZibboTools.h"

namespace ZibboCore {

using Store::ZibboMessage;
using VoiceClient::AgentMessage;
using VoiceClient::AgentToolCall;
using VoiceClient::AgentTurn;

namespace {

constexpr std::string_view searchingText = "Searching your recordings…";
constexpr std::string_view lookingText = "Looking through your recordings…";
constexpr std::string_view savingText = "Saving a note…";

void addOnce(std::vector<std::string>& names, std::string_view name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.emplace_back(name);
}

} // namespace

ZibboEngine::ZibboEngine(std::shared_ptr<Store::ChatStoring> chatStore,
    std::shared_ptr<Store::RecordingStore> recordings, std::shared_ptr<Store::RecordingSearching> searcher,
    Transport transport, Clock now)
    : chatStore_(std::move(chatStore))
    , recordings_(std::move(recordings))
    , searcher_(std::move(searcher))
    , transport_(std::move(transport))
    , now_(std::move(now))
{
    if (!chatStore_ || !recordings_ || !searcher_ || !transport_.chat || !transport_.voice || !now_)
        throw std::invalid_argument("ZibboEngine needs a chat store, a recording store, a searcher, both "
                                    "transport faces and a clock");
}

ZibboMessage ZibboEngine::message(const std::string& conversationID, ZibboMessage::Role role, std::string content) const
{
    return ZibboMessage {
        .id = Support::newUuidString(),
        .conversationID = conversationID,
        .role = role,
        .content = std::move(content),
        .createdAt = now_(),
        .sources = {},
    };
}

void ZibboEngine::storeModelFailure(const std::string& conversationID) const
{
    try {
        chatStore_->appendMessage(
            message(conversationID, ZibboMessage::Role::assistant, std::string(modelFailureText)));
    } catch (const std::exception&) {
        // The first failure is the one the caller hears about.
    }
}

ZibboReply ZibboEngine::send(const std::string& conversationID, const std::string& question,
    const std::optional<std::string>& liveTranscript, const Progress& progress, std::stop_token stop)
{
    chatStore_->appendMessage(message(conversationID, ZibboMessage::Role::user, question));

    std::vector<AgentMessage> messages;
    try {
        const auto history = chatStore_->messages(conversationID);
        messages.reserve(history.size() + 8);
        messages.emplace_back(AgentMessage::Role::system, ZibboPrompt::system(now_(), liveTranscript));
        for (const ZibboMessage& stored : history) {
            messages.emplace_back(
                stored.role == ZibboMessage::Role::user ? AgentMessage::Role::user : AgentMessage::Role::assistant,
                stored.content);
        }
    } catch (const std::exception&) {
        storeModelFailure(conversationID);
        throw;
    }

    std::vector<std::string> usedTools;
    std::vector<Store::SearchHit> hits;
    auto ask = [&](const std::vector<VoiceClient::AgentToolSpec>& tools) {
        try {
            return transport_.chat->agentTurn(messages, tools, stop);
        } catch (const std::exception&) {
            storeModelFailure(conversationID);
            throw;
        }
    };
    auto runTool = [&](const AgentToolCall& call) {
        std::string result;
        if (call.name == ZibboTools::searchRecordingsName) {
            if (progress)
                progress(searchingText);
            addOnce(usedTools, call.name);
            auto outcome = ZibboTools::searchRecordings(call.argumentsJSON, *searcher_);
            hits.insert(hits.end(), outcome.hits.begin(), outcome.hits.end());
            result = std::move(outcome.text);
        } else if (call.name == ZibboTools::listRecordingsName) {
            if (progress)
                progress(lookingText);
            addOnce(usedTools, call.name);
            auto outcome = ZibboTools::listRecordings(call.argumentsJSON, *recordings_);
            hits.insert(hits.end(), outcome.hits.begin(), outcome.hits.end());
            result = std::move(outcome.text);
        } else if (call.name == ZibboTools::createNoteName) {
            if (progress)
                progress(savingText);
            addOnce(usedTools, call.name);
            result = ZibboTools::createNote(call.argumentsJSON, *recordings_, now_);
        } else {
            result = "Unknown tool: " + call.name;
        }
        messages.emplace_back(AgentMessage::Role::tool, std::move(result), std::nullopt, call.id);
    };
    auto finish = [&](std::string answer) {
        ZibboMessage stored = message(conversationID, ZibboMessage::Role::assistant, answer);
        stored.sources = sources(hits, maxSources);
        nameUntitled(stored.sources, *recordings_);
        try {
            chatStore_->appendMessage(stored);
        } catch (const std::exception&) {
            storeModelFailure(conversationID);
            throw;
        }
        return ZibboReply { std::move(answer), std::move(usedTools) };
    };

    for (int round = 0; round < toolRounds; ++round) {
        AgentTurn turn = ask(ZibboTools::all());
        if (turn.isContent())
            return finish(turn.text());
        messages.emplace_back(AgentMessage::Role::assistant, "", turn.calls());
        for (const AgentToolCall& call : turn.calls())
            runTool(call);
    }
    messages.emplace_back(AgentMessage::Role::system, std::string(answerNowText));
    AgentTurn last = ask({});
    return finish(last.isContent() ? last.text() : std::string(noClearAnswerText));
}

void ZibboEngine::ensureTitle(const std::string& conversationID, std::stop_token stop)
{
    try {
        const auto conversations = chatStore_->conversations();
        auto conversation = std::find_if(conversations.begin(), conversations.end(),
            [&](const Store::ChatConversation& candidate) { return candidate.id == conversationID; });
        if (conversation == conversations.end() || conversation->title)
            return;

        std::vector<ZibboMessage> history;
        try {
            history = chatStore_->messages(conversationID);
        } catch (const std::exception&) {
            return; // read as no messages
        }
        if (history.size() < 2)
            return;
        auto answer = std::find_if(history.begin(), history.end(), [](const ZibboMessage& candidate) {
            return candidate.role == ZibboMessage::Role::assistant && candidate.content != modelFailureText;
        });
        if (answer == history.end())
            return;
        std::string questionText;
        for (auto before = std::make_reverse_iterator(answer); before != history.rend(); ++before) {
            if (before->role == ZibboMessage::Role::user) {
                questionText = before->content;
                break;
            }
        }
        std::string text = questionText;
        if (!answer->content.empty()) {
            if (!text.empty())
                text += "\n";
            text += answer->content;
        }
        if (text.empty())
            return;

        const std::string title = transport_.voice->title(text, stop);
        if (Support::Text::trimmed(title).empty())
            return;
        chatStore_->renameConversation(conversationID, title);
    } catch (const std::exception&) {
        // A conversation that cannot be titled now stays untitled until the next try.
    }
}

std::vector<Store::ZibboSource> ZibboEngine::sources(const std::vector<Store::SearchHit>& hits, std::size_t limit)
{
    std::vector<Store::ZibboSource> cited;
    std::unordered_set<std::string> taken;
    for (const Store::SearchHit& hit : hits) {
        if (cited.size() >= limit)
            break;
        if (!taken.insert(hit.recordingID).second)
            continue;
        cited.push_back(Store::ZibboSource {
            .id = hit.recordingID,
            .kind = AppCore::toString(hit.kind),
            .title = hit.title,
            .date = hit.createdAt,
        });
    }
    return cited;
}

void ZibboEngine::nameUntitled(std::vector<Store::ZibboSource>& sources, Store::RecordingStore& recordings)
{
    for (auto& source : sources) {
        if (source.title && !Support::Text::trimmed(*source.title).empty())
            continue;
        std::optional<AppCore::Recording> recording;
        try {
            recording = recordings.recording(source.id);
        } catch (const std::exception&) {
            continue;
        }
        if (!recording)
            continue;
        const auto line = Support::Text::trimmed(AppCore::firstTextLine(recording->transcript));
        if (line.empty())
            continue;
        source.title = Support::Text::graphemeCount(line) > maxTitleCharacters
            ? Support::Text::graphemeSlice(line, 0, maxTitleCharacters) + "\u2026"
            : line;
    }
}

} // namespace ZibboCore
