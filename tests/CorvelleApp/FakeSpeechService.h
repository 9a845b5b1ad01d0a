#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"

namespace TestPeers {
class FakeBackend;
}

namespace CorvelleAppTests {

// The speech API's wire on one port of 127.0.0.1, as the real service has it: the REST routes
// (transcription, chat plain or streamed, models) and the realtime socket beside them, which
// either speaks the realtime protocol or refuses the upgrade. A chat request that offers the
// assistant's tools is answered as its model would: first a search, then the first hit's words
// (or, when asked for an e-mail or a meeting, a draft of it from those words).
// A transcription session is answered "session.updated" for each update and, on the commit,
// with the take's transcript in two deltas; a text session's response request with the rewrite.
// What a take says is set by the test, before the take.
//
// It can be made to fail from any moment on (`fail`), and be stopped and started again on the
// same port: the service down and back.
class FakeSpeechService {
public:
    enum class Realtime { speaks, refused };

    enum class Failure {
        none,
        // REST requests are answered 500; a realtime session is dropped at its commit.
        serverError,
        // REST requests are answered 401; a realtime session is dropped at its commit.
        keyRefused,
        // A REST request's connection is closed once the upload is read, before any reply; a
        // realtime session is dropped at its commit.
        cutsUpload,
        // REST requests are read and never answered; a realtime commit is never answered.
        stalls,
    };

    static constexpr const char* defaultTranscript = "um so the quarterly numbers look good uh send them to the team";
    static constexpr const char* defaultEnhanced = "The quarterly numbers look good. Send them to the team.";

    // What the service hears in a take and what its rewrite of that makes.
    struct Take {
        std::string transcript = defaultTranscript;
        std::string enhanced = defaultEnhanced;
    };

    // Serves on a free port, or on `port` (the service back where its clients expect it).
    explicit FakeSpeechService(Realtime realtime, std::uint16_t port = 0);
    FakeSpeechService(Realtime realtime, Take take, std::uint16_t port = 0);
    ~FakeSpeechService();
    FakeSpeechService(const FakeSpeechService&) = delete;
    FakeSpeechService& operator=(const FakeSpeechService&) = delete;

    int port() const { return server_.port(); }
    const TestPeers::LocalWebSocketServer& socket() const { return server_; }

    // How every request from now on is answered. Callable from any thread.
    void fail(Failure failure) { failure_ = failure; }
    // Drops every connection and stops listening: the service is down.
    void stop() { server_.stop(); }
    // The take that the next transcription and rewrite answer with.
    void setTake(Take take);

    // The backend's speech functions in front of this service, mounted on the fake backend's
    // server under "/functions/v1" (call before the backend starts): "llm-transcribe" and
    // "llm-chat" answer as this service's REST routes do, and "realtime-token" mints a credential
    // for its realtime socket. Each takes only a valid access token of that backend as its bearer
    // (401 otherwise); the service must outlive the backend.
    void mountProxyFunctions(TestPeers::FakeBackend& backend);
    // The bearers presented to the proxy functions, valid or not, by function name, in order.
    std::vector<std::pair<std::string, std::string>> proxyBearers() const;
    // The credentials "realtime-token" minted, in order.
    std::vector<std::string> mintedCredentials() const;
    // The answers of the next transcriptions and of the next chat requests (plain or streamed), in
    // the order the requests come; once a list is used up, the take answers again.
    void scriptTranscriptions(std::vector<std::string> texts);
    void scriptChats(std::vector<std::string> replies);
    // The body of every chat request so far, in order.
    std::vector<std::string> chatBodies() const;

    // The next transcription request is held, unanswered, until `releaseHeld` (at most a minute):
    // meanwhile the whole service waits, as a slow one does. `waitUntilHolding` tells whether
    // one came within `timeout`.
    void holdNextTranscription();
    // The next chat request that is not a step of the assistant's tool loop is held the same way;
    // with `passing`, that many such requests are answered first.
    void holdNextChat(int passing = 0);
    bool waitUntilHolding(std::chrono::milliseconds timeout);
    void releaseHeld();

    // How long the service takes to answer, from the message or request that asks to its answer:
    // a realtime commit's transcript (after "input_audio_buffer.committed"), a text session's
    // response (after "response.created") and a chat request, plain or streamed. A slow chat
    // request holds the whole service, as a held transcription does. Zero for both by default.
    struct ReplyTimes {
        std::chrono::milliseconds transcription { 0 };
        std::chrono::milliseconds rewrite { 0 };
        // When set, a text session's rewrite comes line by line, this long apart.
        std::chrono::milliseconds betweenLines { 0 };
    };
    void setReplyTimes(ReplyTimes times);

    // One answer the service gave, as its own clock saw it: from the asking message's arrival to
    // the answer's last frame written (the chat's reply handed to the server).
    struct AnswerSpan {
        enum class Kind { transcription, rewrite };
        Kind kind;
        std::chrono::steady_clock::time_point asked;
        std::chrono::steady_clock::time_point answered;
    };
    // The answers finished so far, in the order they finished.
    std::vector<AnswerSpan> answerSpans() const;

    // Requests answered, by route (failed ones included).
    std::atomic<int> transcriptions { 0 };
    std::atomic<int> chats { 0 };
    std::atomic<int> responses { 0 };

private:
    TestPeers::LocalWebSocketServer::HttpReply answer(const TestPeers::LocalWebSocketServer::HttpRequest& request);
    // The model's side of the assistant's tool loop: a chat request that offers tools and holds
    // no tool result is answered with a search of the recordings for the question's words; one
    // that holds a result, with a sentence made of that result's first hit. None for any other
    // request, which is answered as a rewrite.
    static std::optional<Support::Json::json> toolLoopReply(const std::string& body);
    // A question that asks for an "email" is answered with an e-mail draft, one that asks to
    // "schedule" with a meeting draft: the recipients and the start are the addresses and the
    // first date-time ("2027-01-07T15:00:00Z") in the hit's words, marked as inferred, as a
    // careful model marks what it read in a snippet. None for any other question.
    static std::optional<std::string> draftReply(const std::string& question, const std::string& hit);
    std::vector<TestPeers::WebSocketStep> answer(const Support::WebSocketMessage& message);

    Take take() const;
    ReplyTimes replyTimes() const;
    void noteAnswer(AnswerSpan::Kind kind, std::chrono::steady_clock::time_point asked);

    std::atomic<Failure> failure_ { Failure::none };
    std::string nextTranscription();
    std::string nextChat();
    void holdIfAsked(bool chat = false);

    mutable std::mutex mutex_;
    Take take_;
    std::vector<std::pair<std::string, std::string>> proxyBearers_;
    std::vector<std::string> minted_;
    std::deque<std::string> transcriptionScript_;
    std::deque<std::string> chatScript_;
    std::vector<std::string> chatBodies_;
    ReplyTimes replyTimes_;
    std::vector<AnswerSpan> answerSpans_;
    std::condition_variable holdChanged_;
    enum class Hold { none, asked, holding, released } hold_ = Hold::none;
    Hold chatHold_ = Hold::none;
    int chatsBeforeHold_ = 0;
    TestPeers::LocalWebSocketServer server_;

public:
    // A call transcribed live: what one side says, and the audio of it as the test plays it
    // (16 kHz mono PCM16).
    struct LiveUtterance {
        std::string words;
        std::vector<std::uint8_t> pcm16;
    };
    // From now on a transcription session that asks for server voice detection is answered as
    // the real service answers one: "input_audio_buffer.speech_started" when a voiced span
    // begins, and once 800 ms of silence end it, the item committed, one delta with its first
    // words and "conversation.item.input_audio_transcription.completed". The words are those of
    // the utterance (of either side) whose voiced length is nearest the span's, so a side fed
    // the other side's audio answers with the other side's words. A commit ends a span still
    // open; with none open it is refused as too small, as the real service refuses an empty
    // buffer. Without this call such sessions are answered at their commit, like any other.
    void speakLive(std::vector<LiveUtterance> utterances);
    // The words each live session answered, by the number of its connection, in order.
    std::map<std::size_t, std::vector<std::string>> liveAnswers() const;
    // The reply to a chat request whose first message opens with the live notes' instructions
    // (`liveNoteInstructionsStart`); until set, such a request is answered like any other.
    void setLiveNote(std::string noteText);
    // The live notes' requests answered so far.
    std::atomic<int> liveNoteRequests { 0 };
    static constexpr const char* liveNoteInstructionsStart = "You are producing LIVE MEETING NOTES";
    // Every realtime "response.create" message so far (a text session's rewrite request, whose
    // instructions carry the mode's), in order.
    std::vector<std::string> responseCreates() const;

private:
    struct LiveSession;
    // The answer of a message on a live session; none when the connection is not one.
    std::optional<std::vector<TestPeers::WebSocketStep>> answerLive(
        std::size_t connection, const Support::Json::json& message);
    std::vector<TestPeers::WebSocketStep> endLiveSpan(std::size_t connection, LiveSession& session);
    std::optional<std::string> liveNoteReply(const std::string& body);

    // The utterances' words and voiced lengths in milliseconds.
    std::vector<std::pair<std::string, std::int64_t>> liveUtterances_;
    std::map<std::size_t, std::shared_ptr<LiveSession>> liveSessions_;
    std::map<std::size_t, std::vector<std::string>> liveAnswers_;
    std::optional<std::string> liveNote_;
    std::vector<std::string> responseCreates_;

public:
    // Off by default. From now on a take's transcription session that asks for server voice
    // detection ends its turn itself, as the real service does: once the session's
    // `silence_duration_ms` of silence follows voiced audio, the item is committed
    // ("input_audio_buffer.committed") and the take's transcript comes in two deltas and
    // "conversation.item.input_audio_transcription.completed", while the client still streams.
    // A commit with no voiced span open is then refused as too small. Live utterances
    // (`speakLive`) take precedence over it.
    void detectTurns();

private:
    bool detectsTurns_ = false;
};

} // namespace CorvelleAppTests
