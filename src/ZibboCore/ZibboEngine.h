#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Store/RecordingSearching.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"
#include "VoiceClient/VoiceTransport.h"

namespace ZibboCore {

// What one turn gives back: the answer exactly as stored, and the tools that ran, each once, in
// the order of their first run.
struct ZibboReply {
    std::string text;
    std::vector<std::string> usedTools;

    bool operator==(const ZibboReply&) const = default;
};

// The assistant's chat engine: answers a question in a conversation from the user's own
// recordings through the model's tool calls, stores the question and the answer with the
// recordings it drew on, and titles a conversation once it has a real answer.
//
// Both operations block their calling thread while the model works: run them off the UI thread
// (the chat view model runs them on the executor and hands their results to the main queue).
// The store, the tools and the progress callback are called on that same thread. The engine
// keeps no state between turns and takes no lock; two overlapping turns do not share anything.
class ZibboEngine {
public:
    // The language model: the chat turn and the title request, in the application one
    // `LiveTransport` seen through both faces.
    struct Transport {
        std::shared_ptr<VoiceClient::ChatTransport> chat;
        std::shared_ptr<VoiceClient::VoiceTransport> voice;

        // The two faces of one object that offers both.
        template <class Both> static Transport of(const std::shared_ptr<Both>& both) { return { both, both }; }
    };

    using Clock = std::function<Support::Date()>;
    // Receives a short status text ("Searching your recordings…") before each tool runs.
    using Progress = std::function<void(std::string_view status)>;

    static constexpr std::string_view modelFailureText = "Couldn't reach the model — try again.";
    static constexpr std::string_view answerNowText
        = "You've searched enough this turn. Answer now with what you have, honestly, and do not call any tools. If "
          "you found nothing relevant, say so plainly, in the user's language.";
    static constexpr std::string_view noClearAnswerText
        = "I couldn't pull together a clear answer for that — try asking me a different way.";
    // Model calls that offer the tools; one more, without tools, may follow them.
    static constexpr int toolRounds = 4;
    static constexpr std::size_t maxSources = 6;

    ZibboEngine(std::shared_ptr<Store::ChatStoring> chatStore, std::shared_ptr<Store::RecordingStore> recordings,
        std::shared_ptr<Store::RecordingSearching> searcher, Transport transport, Clock now);

    // One turn in an existing conversation. The question is stored first, unchanged; the whole
    // stored history goes to the model after the system prompt (with the live call's transcript
    // when one is given). Throws the store's or the transport's error when the turn cannot
    // finish; unless storing the question failed, the question is stored by then, and when the
    // failure came after it the conversation holds the model-failure answer. A stop request
    // ends a running model call, which then counts as a failed one.
    ZibboReply send(const std::string& conversationID, const std::string& question,
        const std::optional<std::string>& liveTranscript, const Progress& progress, std::stop_token stop = {});

    // Titles the conversation from its first real answer and the question before it, when it
    // has no title yet. Never throws; safe to call any number of times.
    void ensureTitle(const std::string& conversationID, std::stop_token stop = {});

    // The first `limit` distinct recordings among the hits, in hit order.
    static std::vector<Store::ZibboSource> sources(const std::vector<Store::SearchHit>& hits, std::size_t limit);

    // A source without a title (or only spaces) is named as the library's row names its
    // recording: by the first line of its text, cut to `maxTitleCharacters` user-perceived
    // characters and "…". A recording that cannot be read, or has no text, stays untitled.
    // Reads the store: off the UI thread.
    static void nameUntitled(std::vector<Store::ZibboSource>& sources, Store::RecordingStore& recordings);
    static constexpr std::size_t maxTitleCharacters = 120;

private:
    Store::ZibboMessage message(
        const std::string& conversationID, Store::ZibboMessage::Role role, std::string content) const;
    // Stores the model-failure answer; a failure of that write is ignored.
    void storeModelFailure(const std::string& conversationID) const;

    std::shared_ptr<Store::ChatStoring> chatStore_;
    std::shared_ptr<Store::RecordingStore> recordings_;
    std::shared_ptr<Store::RecordingSearching> searcher_;
    Transport transport_;
    Clock now_;
};

} // namespace ZibboCore
