#include "FakeSpeechService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <AccountKit/FakeBackend.h>

#include "Support/Base64.h"
#include "Support/Date.h"
#include "Support/Json.h"
#include "Support/Uuid.h"

namespace CorvelleAppTests {

namespace {

using Support::Json::json;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;

LocalWebSocketServer::Options options(FakeSpeechService::Realtime realtime, std::uint16_t port)
{
    LocalWebSocketServer::Options options;
    options.port = port;
    if (realtime == FakeSpeechService::Realtime::refused) {
        options.upgrade = LocalWebSocketServer::Upgrade::decline;
        options.declineStatus = 404;
    }
    return options;
}

// Where a transcript is cut into its two deltas: before the space nearest its middle, so each
// delta holds whole characters.
std::size_t deltaSplit(const std::string& transcript)
{
    const auto space = transcript.rfind(' ', transcript.size() / 2);
    return space == std::string::npos ? transcript.size() : space;
}

// The live sessions' voice detection: 20 ms frames, voiced when their loudness passes about a
// fiftieth of full scale (the words a test plays are far louder, its silence is zeros).
constexpr std::int64_t fakeSpeechLiveFrameMs = 20;
constexpr double fakeSpeechLiveVoicedRms = 650;
constexpr std::int64_t fakeSpeechLiveSilenceMs = 800;

bool fakeSpeechLiveVoiced(const std::int16_t* samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return count > 0 && std::sqrt(sum / static_cast<double>(count)) > fakeSpeechLiveVoicedRms;
}

std::vector<std::int16_t> fakeSpeechLiveSamples(std::string_view bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// From the first voiced frame to the end of the last one of 16 kHz PCM16; 0 when none is voiced.
std::int64_t fakeSpeechLiveVoicedMs(const std::vector<std::uint8_t>& pcm16)
{
    const auto samples
        = fakeSpeechLiveSamples(std::string_view(reinterpret_cast<const char*>(pcm16.data()), pcm16.size()));
    constexpr std::size_t frame = 16 * fakeSpeechLiveFrameMs;
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    for (std::size_t start = 0, index = 0; start + frame <= samples.size(); start += frame, ++index) {
        if (fakeSpeechLiveVoiced(samples.data() + start, frame)) {
            first = first.value_or(static_cast<std::int64_t>(index));
            last = static_cast<std::int64_t>(index);
        }
    }
    return first ? (last - *first + 1) * fakeSpeechLiveFrameMs : 0;
}

bool fakeSpeechAsksServerVoiceDetection(const json& message)
{
    const auto* session = message.contains("session") ? &message["session"] : nullptr;
    if (session == nullptr || !session->is_object() || !session->contains("audio")) {
        return false;
    }
    const auto& audio = (*session)["audio"];
    if (!audio.is_object() || !audio.contains("input") || !audio["input"].is_object()) {
        return false;
    }
    const auto& input = audio["input"];
    return input.contains("turn_detection") && input["turn_detection"].is_object()
        && input["turn_detection"].value("type", "") == "server_vad";
}

// The silence that ends a turn, as the session asked for it (the live calls' span without one).
std::int64_t fakeSpeechTurnSilenceMs(const json& message)
{
    const auto& detection = message["session"]["audio"]["input"]["turn_detection"];
    const auto asked = detection.contains("silence_duration_ms") && detection["silence_duration_ms"].is_number_integer()
        ? detection["silence_duration_ms"].get<std::int64_t>()
        : fakeSpeechLiveSilenceMs;
    return std::max<std::int64_t>(asked, fakeSpeechLiveFrameMs);
}

} // namespace

// A live session's voice detection as far as it has heard.
struct FakeSpeechService::LiveSession {
    // Samples short of a whole frame, kept for the next append.
    std::vector<std::int16_t> carry;
    std::int64_t frames = 0;
    std::optional<std::int64_t> spanStart;
    std::int64_t lastVoiced = 0;
    std::string item;
    int items = 0;
    // How long a silence ends a span.
    std::int64_t silenceMs = fakeSpeechLiveSilenceMs;
    // A dictation take under turn detection: a span is answered with the take's transcript.
    bool take = false;
};

FakeSpeechService::FakeSpeechService(Realtime realtime, std::uint16_t port)
    : FakeSpeechService(realtime, Take {}, port)
{
}

FakeSpeechService::FakeSpeechService(Realtime realtime, Take take, std::uint16_t port)
    : take_(std::move(take))
    , server_(options(realtime, port))
{
    server_.onHttp([this](const LocalWebSocketServer::HttpRequest& request) { return answer(request); });
    server_.onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
    server_.onMessage([this](std::size_t connection, const Support::WebSocketMessage& message) {
        const auto parsed = json::parse(message.data, nullptr, false);
        if (auto live = parsed.is_object() ? answerLive(connection, parsed) : std::nullopt) {
            return std::move(*live);
        }
        return answer(message);
    });
    server_.start();
}

FakeSpeechService::~FakeSpeechService()
{
    releaseHeld();
    server_.stop();
}

void FakeSpeechService::scriptTranscriptions(std::vector<std::string> texts)
{
    std::lock_guard lock(mutex_);
    transcriptionScript_.assign(texts.begin(), texts.end());
}

void FakeSpeechService::scriptChats(std::vector<std::string> replies)
{
    std::lock_guard lock(mutex_);
    chatScript_.assign(replies.begin(), replies.end());
}

std::vector<std::string> FakeSpeechService::chatBodies() const
{
    std::lock_guard lock(mutex_);
    return chatBodies_;
}

std::vector<std::string> FakeSpeechService::responseCreates() const
{
    std::lock_guard lock(mutex_);
    return responseCreates_;
}

std::string FakeSpeechService::nextTranscription()
{
    std::lock_guard lock(mutex_);
    if (transcriptionScript_.empty()) {
        return take_.transcript;
    }
    auto text = std::move(transcriptionScript_.front());
    transcriptionScript_.pop_front();
    return text;
}

std::string FakeSpeechService::nextChat()
{
    std::lock_guard lock(mutex_);
    if (chatScript_.empty()) {
        return take_.enhanced;
    }
    auto text = std::move(chatScript_.front());
    chatScript_.pop_front();
    return text;
}

void FakeSpeechService::holdNextTranscription()
{
    std::lock_guard lock(mutex_);
    hold_ = Hold::asked;
}

void FakeSpeechService::holdNextChat(int passing)
{
    std::lock_guard lock(mutex_);
    chatHold_ = Hold::asked;
    chatsBeforeHold_ = passing;
}

bool FakeSpeechService::waitUntilHolding(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return holdChanged_.wait_for(
        lock, timeout, [this] { return hold_ == Hold::holding || chatHold_ == Hold::holding; });
}

void FakeSpeechService::releaseHeld()
{
    {
        std::lock_guard lock(mutex_);
        if (hold_ == Hold::none && chatHold_ == Hold::none) {
            return;
        }
        for (auto* hold : { &hold_, &chatHold_ }) {
            if (*hold != Hold::none) {
                *hold = Hold::released;
            }
        }
    }
    holdChanged_.notify_all();
}

void FakeSpeechService::holdIfAsked(bool chat)
{
    std::unique_lock lock(mutex_);
    auto& hold = chat ? chatHold_ : hold_;
    if (hold != Hold::asked) {
        return;
    }
    if (chat && chatsBeforeHold_ > 0) {
        --chatsBeforeHold_;
        return;
    }
    hold = Hold::holding;
    holdChanged_.notify_all();
    holdChanged_.wait_for(lock, std::chrono::minutes(1), [&hold] { return hold == Hold::released; });
    hold = Hold::none;
}

void FakeSpeechService::setTake(Take take)
{
    std::lock_guard lock(mutex_);
    take_ = std::move(take);
}

void FakeSpeechService::mountProxyFunctions(TestPeers::FakeBackend& backend)
{
    using TestPeers::LocalHttpServer;
    // The function's own answer once its bearer is known to be a live session's access token.
    auto function = [this, &backend](const std::string& name, auto answerFor) {
        backend.server().on("POST", "/functions/v1/" + name,
            [this, &backend, name, answerFor](const LocalHttpServer::Request& request) {
                const auto header = request.headers.value("Authorization").value_or("");
                const auto bearer = header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
                {
                    std::lock_guard lock(mutex_);
                    proxyBearers_.emplace_back(name, bearer);
                }
                LocalHttpServer::Reply reply;
                if (!backend.subjectOf(bearer)) {
                    reply.status = 401;
                    reply.headers.set("Content-Type", "application/json");
                    reply.body = R"({"msg":"Invalid JWT"})";
                    return reply;
                }
                return answerFor(request);
            });
    };
    // The speech API's own route behind the function, as this service answers it.
    auto forwardedTo = [this](std::string path) {
        return [this, path](const LocalHttpServer::Request& request) {
            const auto answered = answer(
                LocalWebSocketServer::HttpRequest { request.method, path, path, request.headers, request.body });
            LocalHttpServer::Reply reply;
            reply.status = answered.status;
            reply.headers.set("Content-Type", answered.contentType);
            reply.body = answered.body;
            if (answered.delivery != LocalWebSocketServer::HttpReply::Delivery::answer) {
                reply.ending = LocalHttpServer::Ending::dropConnection;
            }
            return reply;
        };
    };
    function("llm-transcribe", forwardedTo("/v1/audio/transcriptions"));
    function("llm-chat", forwardedTo("/v1/chat/completions"));
    function("realtime-token", [this](const LocalHttpServer::Request&) {
        const auto credential = "ek_proxy_" + Support::newUuidString();
        {
            std::lock_guard lock(mutex_);
            minted_.push_back(credential);
        }
        LocalHttpServer::Reply reply;
        reply.headers.set("Content-Type", "application/json");
        reply.body = json {
            { "value", credential },
            { "expiresAt", static_cast<std::int64_t>(Support::Date::now().secondsSince1970()) + 600 }
        }.dump();
        return reply;
    });
}

std::vector<std::pair<std::string, std::string>> FakeSpeechService::proxyBearers() const
{
    std::lock_guard lock(mutex_);
    return proxyBearers_;
}

std::vector<std::string> FakeSpeechService::mintedCredentials() const
{
    std::lock_guard lock(mutex_);
    return minted_;
}

void FakeSpeechService::setReplyTimes(ReplyTimes times)
{
    std::lock_guard lock(mutex_);
    replyTimes_ = times;
}

FakeSpeechService::ReplyTimes FakeSpeechService::replyTimes() const
{
    std::lock_guard lock(mutex_);
    return replyTimes_;
}

std::vector<FakeSpeechService::AnswerSpan> FakeSpeechService::answerSpans() const
{
    std::lock_guard lock(mutex_);
    return answerSpans_;
}

void FakeSpeechService::noteAnswer(AnswerSpan::Kind kind, std::chrono::steady_clock::time_point asked)
{
    const auto answered = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    answerSpans_.push_back({ kind, asked, answered });
}

FakeSpeechService::Take FakeSpeechService::take() const
{
    std::lock_guard lock(mutex_);
    return take_;
}

std::optional<json> FakeSpeechService::toolLoopReply(const std::string& body)
{
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("tools") || !parsed.contains("messages")
        || !parsed["messages"].is_array()) {
        return std::nullopt;
    }
    const auto& messages = parsed["messages"];
    const json* result = nullptr;
    const json* question = nullptr;
    for (const auto& message : messages) {
        const auto role = message.value("role", "");
        if (role == "tool") {
            result = &message;
        } else if (role == "user") {
            question = &message;
        }
    }
    const auto reply = [](json message) {
        return json { { "choices", { { { "message", std::move(message) }, { "finish_reason", "stop" } } } } };
    };
    if (result == nullptr) {
        // The model searches the user's recordings for the question's words.
        std::string words;
        const auto text = question != nullptr ? question->value("content", "") : std::string();
        for (const char c : text) {
            words += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : ' ';
        }
        const json arguments = { { "query", words } };
        return reply({ { "role", "assistant" }, { "content", nullptr },
            { "tool_calls",
                { { { "id", "call_1" }, { "type", "function" },
                    { "function", { { "name", "search_recordings" }, { "arguments", arguments.dump() } } } } } } });
    }
    // The answer is the first hit's text: the entry after the header line of the tool's result.
    const auto found = result->value("content", "");
    const auto header = found.find('\n');
    auto hit = header == std::string::npos ? found : found.substr(header + 1);
    if (const auto end = hit.find("\n\n"); end != std::string::npos) {
        hit.resize(end);
    }
    const auto asked = question != nullptr ? question->value("content", "") : std::string();
    if (auto draft = draftReply(asked, hit)) {
        return reply({ { "role", "assistant" }, { "content", *draft } });
    }
    return reply({ { "role", "assistant" }, { "content", "From your recordings: " + hit } });
}

std::optional<std::string> FakeSpeechService::draftReply(const std::string& question, const std::string& hit)
{
    const auto asks = [&](const char* word) { return question.find(word) != std::string::npos; };
    if (!asks("email") && !asks("schedule")) {
        return std::nullopt;
    }
    // The words of the hit that look like an address, and the first that looks like a
    // date-time with its zone: whatever the draft names came from the user's own recording.
    json addresses = json::array();
    std::string start;
    std::string word;
    for (std::size_t i = 0; i <= hit.size(); ++i) {
        const char c = i < hit.size() ? hit[i] : ' ';
        if (c != ' ' && c != ',' && c != '\n') {
            word += c;
            continue;
        }
        if (word.find('@') != std::string::npos) {
            addresses.push_back(word);
        } else if (start.empty() && word.size() == 20 && word[10] == 'T' && word.back() == 'Z') {
            start = word;
        }
        word.clear();
    }
    if (asks("email")) {
        const json draft = { { "to", addresses }, { "subject", "Follow-up" }, { "body", hit },
            { "provenance", { { "to", "inferred" } } } };
        return "Here is the e-mail.\n\n```email\n" + draft.dump() + "\n```\n\nGood to send?";
    }
    const json draft = { { "title", "Sync" }, { "start", start }, { "durationMinutes", 30 }, { "notes", hit },
        { "attendees", addresses }, { "provenance", { { "attendees", "inferred" } } } };
    return "Here is the meeting.\n\n```schedule\n" + draft.dump() + "\n```\n\nShall I add it?";
}

LocalWebSocketServer::HttpReply FakeSpeechService::answer(const LocalWebSocketServer::HttpRequest& request)
{
    const bool transcription = request.method == "POST" && request.path == "/v1/audio/transcriptions";
    const bool chat = request.method == "POST" && request.path == "/v1/chat/completions";
    transcriptions += transcription ? 1 : 0;
    chats += chat ? 1 : 0;
    if (chat) {
        std::lock_guard lock(mutex_);
        chatBodies_.push_back(request.body);
    }
    switch (failure_.load()) {
    case Failure::none:
        break;
    case Failure::serverError:
        return { 500, "application/json", R"({"error":{"message":"internal error"}})" };
    case Failure::keyRefused:
        return { 401, "application/json", R"({"error":{"message":"Incorrect API key provided"}})" };
    case Failure::cutsUpload:
        return { 0, {}, {}, LocalWebSocketServer::HttpReply::Delivery::drop };
    case Failure::stalls:
        return { 0, {}, {}, LocalWebSocketServer::HttpReply::Delivery::never };
    }
    if (transcription) {
        holdIfAsked();
        return { 200, "application/json", json { { "text", nextTranscription() } }.dump() };
    }
    if (chat) {
        if (auto reply = toolLoopReply(request.body)) {
            return { 200, "application/json", reply->dump() };
        }
        const auto asked = std::chrono::steady_clock::now();
        holdIfAsked(true);
        std::this_thread::sleep_until(asked + replyTimes().rewrite);
        auto content = liveNoteReply(request.body).value_or(std::string());
        if (content.empty()) {
            content = nextChat();
        }
        noteAnswer(AnswerSpan::Kind::rewrite, asked);
        if (request.body.find("\"stream\":true") != std::string::npos) {
            const json chunk = { { "choices", { { { "delta", { { "content", content } } } } } } };
            return { 200, "text/event-stream", "data: " + chunk.dump() + "\n\ndata: [DONE]\n\n" };
        }
        const json reply
            = { { "choices", { { { "message", { { "role", "assistant" }, { "content", content } } } } } } };
        return { 200, "application/json", reply.dump() };
    }
    if (request.method == "GET" && request.path == "/v1/models") {
        return { 200, "application/json", R"({"data":[]})" };
    }
    return { 404, "text/plain", "no such route" };
}

std::vector<WebSocketStep> FakeSpeechService::answer(const Support::WebSocketMessage& message)
{
    const auto asked = std::chrono::steady_clock::now();
    const auto [transcript, enhanced] = take();
    const auto times = replyTimes();
    const auto parsed = json::parse(message.data, nullptr, false);
    const std::string kind = parsed.is_object() ? parsed.value("type", "") : "";
    if (kind == "session.update") {
        return { WebSocketStep::text(R"({"type":"session.updated"})") };
    }
    if (kind == "input_audio_buffer.commit") {
        switch (failure_.load()) {
        case Failure::none:
            break;
        case Failure::stalls:
            return {};
        default:
            return { WebSocketStep::drop() };
        }
        const auto words = deltaSplit(transcript);
        return {
            WebSocketStep::text(json { { "type", "input_audio_buffer.committed" }, { "item_id", "item_take" } }.dump()),
            WebSocketStep::pause(times.transcription),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", "item_take" }, { "delta", transcript.substr(0, words) } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", "item_take" }, { "delta", transcript.substr(words) } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.completed" },
                                    { "item_id", "item_take" }, { "transcript", transcript } }
                                    .dump())
                .then([this, asked] { noteAnswer(AnswerSpan::Kind::transcription, asked); }),
        };
    }
    if (kind == "response.create") {
        {
            std::lock_guard lock(mutex_);
            responseCreates_.push_back(parsed.dump());
        }
        const auto id = "resp_" + std::to_string(++responses);
        json response = { { "id", id } };
        if (const auto metadata = parsed["response"].find("metadata"); metadata != parsed["response"].end()) {
            response["metadata"] = *metadata;
        }
        std::vector<WebSocketStep> steps {
            WebSocketStep::text(json { { "type", "response.created" }, { "response", response } }.dump()),
            WebSocketStep::pause(times.rewrite),
        };
        // The rewrite in one delta, or line by line with a pause after each, as a model writes a
        // long answer.
        std::vector<std::string> deltas;
        if (times.betweenLines.count() > 0) {
            for (std::size_t start = 0; start < enhanced.size();) {
                const auto end = enhanced.find('\n', start);
                const auto next = end == std::string::npos ? enhanced.size() : end + 1;
                deltas.push_back(enhanced.substr(start, next - start));
                start = next;
            }
        } else {
            deltas.push_back(enhanced);
        }
        for (const auto& delta : deltas) {
            steps.push_back(WebSocketStep::text(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", delta } }.dump()));
            if (times.betweenLines.count() > 0) {
                steps.push_back(WebSocketStep::pause(times.betweenLines));
            }
        }
        auto rest = std::vector<WebSocketStep> {
            WebSocketStep::text(
                json { { "type", "response.output_text.done" }, { "response_id", id }, { "text", enhanced } }.dump()),
            WebSocketStep::text(
                json { { "type", "response.done" }, { "response", { { "id", id }, { "status", "completed" } } } }
                    .dump())
                .then([this, asked] { noteAnswer(AnswerSpan::Kind::rewrite, asked); }),
        };
        steps.insert(steps.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        return steps;
    }
    return {};
}

void FakeSpeechService::detectTurns()
{
    std::lock_guard lock(mutex_);
    detectsTurns_ = true;
}

void FakeSpeechService::speakLive(std::vector<LiveUtterance> utterances)
{
    std::lock_guard lock(mutex_);
    liveUtterances_.clear();
    for (const auto& utterance : utterances) {
        liveUtterances_.emplace_back(utterance.words, fakeSpeechLiveVoicedMs(utterance.pcm16));
    }
}

std::map<std::size_t, std::vector<std::string>> FakeSpeechService::liveAnswers() const
{
    std::lock_guard lock(mutex_);
    return liveAnswers_;
}

void FakeSpeechService::setLiveNote(std::string noteText)
{
    std::lock_guard lock(mutex_);
    liveNote_ = std::move(noteText);
}

std::optional<std::string> FakeSpeechService::liveNoteReply(const std::string& body)
{
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("messages") || !parsed["messages"].is_array()) {
        return std::nullopt;
    }
    for (const auto& message : parsed["messages"]) {
        if (message.is_object() && message.contains("content") && message["content"].is_string()
            && message["content"].get<std::string>().starts_with(liveNoteInstructionsStart)) {
            std::lock_guard lock(mutex_);
            if (!liveNote_) {
                return std::nullopt;
            }
            ++liveNoteRequests;
            return liveNote_;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<WebSocketStep>> FakeSpeechService::answerLive(std::size_t connection, const json& message)
{
    const std::string kind = message.value("type", "");
    std::shared_ptr<LiveSession> session;
    {
        std::lock_guard lock(mutex_);
        if (kind == "session.update" && !liveUtterances_.empty() && fakeSpeechAsksServerVoiceDetection(message)) {
            liveSessions_[connection] = std::make_shared<LiveSession>();
            return std::vector { WebSocketStep::text(R"({"type":"session.updated"})") };
        }
        if (kind == "session.update" && detectsTurns_ && fakeSpeechAsksServerVoiceDetection(message)) {
            auto turns = std::make_shared<LiveSession>();
            turns->silenceMs = fakeSpeechTurnSilenceMs(message);
            turns->take = true;
            liveSessions_[connection] = std::move(turns);
            return std::vector { WebSocketStep::text(R"({"type":"session.updated"})") };
        }
        const auto found = liveSessions_.find(connection);
        if (found == liveSessions_.end()) {
            return std::nullopt;
        }
        session = found->second;
    }
    std::vector<WebSocketStep> steps;
    if (kind == "input_audio_buffer.append") {
        const auto audio = Support::base64Decode(message.value("audio", ""));
        if (!audio) {
            return steps;
        }
        auto& samples = session->carry;
        const auto more = fakeSpeechLiveSamples(*audio);
        samples.insert(samples.end(), more.begin(), more.end());
        constexpr std::size_t frame = 24 * fakeSpeechLiveFrameMs;
        std::size_t start = 0;
        for (; start + frame <= samples.size(); start += frame) {
            const auto index = session->frames++;
            const bool voiced = fakeSpeechLiveVoiced(samples.data() + start, frame);
            if (voiced && !session->spanStart) {
                session->spanStart = index;
                session->item = "item_live_" + std::to_string(connection) + "_" + std::to_string(++session->items);
                steps.push_back(WebSocketStep::text(json { { "type", "input_audio_buffer.speech_started" },
                    { "item_id", session->item }, { "audio_start_ms", index * fakeSpeechLiveFrameMs } }
                                                        .dump()));
            }
            if (voiced) {
                session->lastVoiced = index;
            } else if (session->spanStart
                && (index - session->lastVoiced) * fakeSpeechLiveFrameMs >= session->silenceMs) {
                auto ended = endLiveSpan(connection, *session);
                steps.insert(steps.end(), std::make_move_iterator(ended.begin()), std::make_move_iterator(ended.end()));
            }
        }
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(start));
        return steps;
    }
    if (kind == "input_audio_buffer.commit") {
        if (failure_.load() != Failure::none) {
            return failure_.load() == Failure::stalls ? steps : std::vector { WebSocketStep::drop() };
        }
        if (session->spanStart) {
            return endLiveSpan(connection, *session);
        }
        return std::vector { WebSocketStep::text(json { { "type", "error" },
            { "error",
                { { "type", "invalid_request_error" }, { "code", "input_audio_buffer_commit_empty" },
                    { "message",
                        "Error committing input audio buffer: buffer too small. Expected at least 100ms of audio, "
                        "but buffer only has 0.00ms of audio." } } } }
                                                     .dump()) };
    }
    return std::nullopt;
}

std::vector<WebSocketStep> FakeSpeechService::endLiveSpan(std::size_t connection, LiveSession& session)
{
    const auto spoken = (session.lastVoiced - *session.spanStart + 1) * fakeSpeechLiveFrameMs;
    session.spanStart.reset();
    std::string words;
    if (session.take) {
        words = nextTranscription();
        std::lock_guard lock(mutex_);
        liveAnswers_[connection].push_back(words);
    } else {
        std::lock_guard lock(mutex_);
        std::int64_t nearest = -1;
        for (const auto& [text, voicedMs] : liveUtterances_) {
            const auto distance = std::abs(voicedMs - spoken);
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                words = text;
            }
        }
        liveAnswers_[connection].push_back(words);
    }
    const auto item = session.item;
    const auto firstWords = words.substr(0, deltaSplit(words));
    if (session.take) {
        // The whole transcript in two deltas, as a take's commit is answered.
        return {
            WebSocketStep::text(json { { "type", "input_audio_buffer.speech_stopped" }, { "item_id", item },
                { "audio_end_ms", (session.lastVoiced + 1) * fakeSpeechLiveFrameMs } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "input_audio_buffer.committed" }, { "item_id", item } }.dump()),
            WebSocketStep::pause(replyTimes().transcription),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", item },
                { "delta",
                    firstWords } }.dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", item }, { "delta", words.substr(firstWords.size()) } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.completed" },
                { "item_id", item },
                { "transcript",
                    words } }.dump()),
        };
    }
    return {
        WebSocketStep::text(json { { "type", "input_audio_buffer.speech_stopped" }, { "item_id", item },
            { "audio_end_ms", (session.lastVoiced + 1) * fakeSpeechLiveFrameMs } }
                                .dump()),
        WebSocketStep::text(json { { "type", "input_audio_buffer.committed" }, { "item_id", item } }.dump()),
        WebSocketStep::pause(replyTimes().transcription),
        WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" }, { "item_id", item },
            { "delta",
                firstWords } }.dump()),
        WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.completed" },
            { "item_id", item },
            { "transcript",
                words } }.dump()),
    };
}

} // namespace CorvelleAppTests
