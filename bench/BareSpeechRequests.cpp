#include "BareSpeechRequests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

namespace BareSpeech {

namespace {

// Members in the order they are written, as the application writes them.
using json = nlohmann::ordered_json;

// The system prompts of the recap's chats, word for word as the application sends them.
constexpr std::string_view titlePrompt = "Write a 3 to 6 word title for this note. Return ONLY the title — no quotes, "
                                         "no trailing punctuation, no preamble.";

constexpr std::string_view summaryPrompt
    = "You summarize call transcripts. The transcript labels the speakers \"You\" (the user) and \"Them\" (the other "
      "side). Write in the same language the call was spoken in. Return EXACTLY these five sections, in this order, "
      "plain text:\n"
      "TL;DR — one short paragraph.\n"
      "What went well — bullet list of what went well on the call.\n"
      "To improve — bullet list of what could be improved next time.\n"
      "Decisions — bullet list of decisions made.\n"
      "Action items — bullet list, each starting with the owner when identifiable.\n"
      "Omit a section entirely — no header, no body — when it has no real content; never render an empty header.\n"
      "No preamble, no extra sections.";

constexpr std::string_view polishPrompt
    = R"(You produce a CLEAN VERBATIM transcript of a call: the speakers' own words with the noise of speech removed — never a rewrite, never a summary. The transcript labels the speakers "You" and "Them", each line opening with "[mm:ss] Speaker:". That structure is untouchable: keep every line, every timestamp and every such prefix exactly as it is; never merge, split, reorder, add or drop a line. Only the words inside a line may change.
You MAY remove, and nothing else:
- hesitation fillers (uh, um, er, hmm; éé, hã, ahn), and "like"/"tipo" only where they are empty filler;
- stutters and accidental repetitions ("I I think" → "I think");
- a false start the speaker abandoned and then said again in finished form — keep only the finished version;
- backchannel acknowledgments ("yeah", "uh-huh", "sei", "aham") inside a longer line — but an acknowledgment that answers a question always stays, and a line that is only a backchannel stays whole.
You MUST NOT:
- paraphrase, reword, reorder or summarize anything;
- fix the speaker's grammar, agreement or word choice — nonstandard speech is the record;
- formalize contractions or casual forms ("tá", "pra", "gonna" stay);
- drop hedges that carry meaning ("eu acho", "talvez", "I think", "maybe");
- drop or soften profanity.
False starts, precisely: one only leaves when its information reappears restated. A fragment carrying information the speaker never restated stays, ended with an ellipsis ("…").
Write in the SAME language as the transcript, always. Return ONLY the cleaned transcript — no preamble, no commentary.)";

constexpr std::string_view chatPath = "/chat/completions";
constexpr std::string_view transcriptionPath = "/audio/transcriptions";

void putLE32(char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

void putLE16(char* at, std::uint16_t value)
{
    at[0] = static_cast<char>(value);
    at[1] = static_cast<char>(value >> 8);
}

std::size_t byteAt(double seconds, int sampleRate)
{
    const double sample = std::round(seconds * sampleRate);
    return sample <= 0 ? 0 : static_cast<std::size_t>(sample) * 2;
}

Request chat(const std::string& baseURL, json body)
{
    return { baseURL + std::string(chatPath), "application/json", body.dump() };
}

json messages(std::string_view system, const std::string& user)
{
    return json::array(
        { json { { "role", "system" }, { "content", system } }, json { { "role", "user" }, { "content", user } } });
}

std::size_t writeReply(char* data, std::size_t size, std::size_t count, void* reply)
{
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

} // namespace

std::string newBoundary()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("RAND_bytes failed");
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string boundary = "corvelle-";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            boundary += '-';
        boundary += digits[bytes[i] >> 4];
        boundary += digits[bytes[i] & 0x0F];
    }
    return boundary;
}

Request spanUpload(const std::string& baseURL, const std::string& boundary, std::span<const std::uint8_t> samples,
    int sampleRate, double start, double end)
{
    const std::size_t available = samples.size() / 2 * 2;
    const std::size_t first = std::min(byteAt(start, sampleRate), available);
    const std::size_t last = std::max(std::min(byteAt(end, sampleRate), available), first);
    const auto dataLength = static_cast<std::uint32_t>(last - first);

    const std::string delimiter = "--" + boundary + "\r\n";
    const std::string head = delimiter
        + "Content-Disposition: form-data; name=\"model\"\r\n\r\ngpt-4o-mini-transcribe\r\n" + delimiter
        + "Content-Disposition: form-data; name=\"response_format\"\r\n\r\njson\r\n" + delimiter
        + "Content-Disposition: form-data; name=\"file\"; filename=\"file.wav\"\r\nContent-Type: audio/wav\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";

    char wav[44];
    std::memcpy(wav, "RIFF", 4);
    putLE32(wav + 4, 36 + dataLength);
    std::memcpy(wav + 8, "WAVEfmt ", 8);
    putLE32(wav + 16, 16);
    putLE16(wav + 20, 1); // PCM
    putLE16(wav + 22, 1); // mono
    putLE32(wav + 24, static_cast<std::uint32_t>(sampleRate));
    putLE32(wav + 28, static_cast<std::uint32_t>(sampleRate) * 2);
    putLE16(wav + 32, 2);
    putLE16(wav + 34, 16);
    std::memcpy(wav + 36, "data", 4);
    putLE32(wav + 40, dataLength);

    Request request { baseURL + std::string(transcriptionPath), "multipart/form-data; boundary=" + boundary, {} };
    request.body.reserve(head.size() + sizeof wav + dataLength + tail.size());
    request.body += head;
    request.body.append(wav, sizeof wav);
    request.body.append(reinterpret_cast<const char*>(samples.data()) + first, dataLength);
    request.body += tail;
    return request;
}

Request polish(const std::string& baseURL, const std::string& transcript)
{
    return chat(baseURL,
        { { "model", "gpt-5.1" }, { "messages", messages(polishPrompt, transcript) }, { "reasoning_effort", "none" } });
}

Request summary(const std::string& baseURL, const std::string& transcript)
{
    return chat(baseURL,
        { { "model", "gpt-5.1" }, { "messages", messages(summaryPrompt, transcript) },
            { "reasoning_effort", "none" } });
}

Request title(const std::string& baseURL, const std::string& text)
{
    return chat(
        baseURL, { { "model", "gpt-4o-mini" }, { "messages", messages(titlePrompt, text) }, { "temperature", 0.3 } });
}

std::string transcriptionText(const std::string& reply)
{
    const auto parsed = json::parse(reply, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("text") || !parsed["text"].is_string())
        throw std::runtime_error("a transcription reply without its text");
    return parsed["text"].get<std::string>();
}

std::string chatContent(const std::string& reply)
{
    const auto parsed = json::parse(reply, nullptr, false);
    const json::json_pointer content("/choices/0/message/content");
    if (!parsed.is_object() || !parsed.contains(content) || !parsed[content].is_string())
        throw std::runtime_error("a chat reply without its content");
    return parsed[content].get<std::string>();
}

// One request on its way, on an easy handle of the client's.
struct Client::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Request request;
    std::string reply;
    std::size_t index = 0;
    int attempt = 0;

    ~Transfer() { curl_slist_free_all(headers); }

    void start(CURLM* multi, const std::string& authorization)
    {
        curl_slist_free_all(headers);
        headers = nullptr;
        // A request carries these fields and no others: libcurl's own Accept and its wait for a
        // 100 Continue before a large body are turned off.
        for (const std::string& line : { "Authorization: " + authorization, "Content-Type: " + request.contentType,
                 std::string("Expect:"), std::string("Accept:") })
            headers = curl_slist_append(headers, line.c_str());
        reply.clear();
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&reply));
        curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(this));
        ++attempt;
        if (curl_multi_add_handle(multi, easy) != CURLM_OK)
            throw std::runtime_error("curl_multi_add_handle failed");
    }
};

Client::Client(std::string authorization)
    : authorization_(std::move(authorization))
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("curl_multi_init failed");
}

Client::~Client()
{
    for (void* easy : handles_)
        curl_easy_cleanup(static_cast<CURL*>(easy));
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void Client::post(std::size_t count, std::size_t inFlight, const std::function<Request(std::size_t)>& make,
    const std::function<void(std::size_t, std::string&&)>& take)
{
    auto* multi = static_cast<CURLM*>(multi_);
    const std::size_t width = std::min(inFlight, count);
    while (handles_.size() < width) {
        CURL* easy = curl_easy_init();
        if (!easy)
            throw std::runtime_error("curl_easy_init failed");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeReply);
        handles_.push_back(easy);
    }
    // libcurl's own rule for the connections it keeps, four for every transfer under way.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(std::max<std::size_t>(4 * width, 1)));
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::size_t next = 0;
    std::size_t running = 0;
    const auto begin = [&](Transfer& transfer) {
        transfer.request = make(next);
        transfer.index = next++;
        transfer.attempt = 0;
        transfer.start(multi, authorization_);
    };
    const auto cleanUp = [&] {
        for (auto& transfer : transfers)
            curl_multi_remove_handle(multi, transfer->easy);
    };
    try {
        for (std::size_t i = 0; i < width; ++i) {
            transfers.push_back(std::make_unique<Transfer>());
            transfers.back()->easy = static_cast<CURL*>(handles_[i]);
            begin(*transfers.back());
            ++running;
        }
        while (running > 0) {
            int active = 0;
            if (curl_multi_perform(multi, &active) != CURLM_OK)
                throw std::runtime_error("curl_multi_perform failed");
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Transfer* transfer = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
                const CURLcode result = message->data.result;
                long status = 0;
                curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
                curl_multi_remove_handle(multi, transfer->easy);
                if (result != CURLE_OK || status != 200) {
                    if (transfer->attempt == 3)
                        throw std::runtime_error("a request failed three times: "
                            + (result != CURLE_OK ? std::string(curl_easy_strerror(result))
                                                  : "HTTP " + std::to_string(status)));
                    transfer->start(multi, authorization_);
                    continue;
                }
                take(transfer->index, std::move(transfer->reply));
                if (next < count) {
                    begin(*transfer);
                } else {
                    // Nothing more is due on this connection: a connection kept idle would hold
                    // one of the server's workers from a request still queued behind it.
                    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
                    --running;
                }
            }
            if (running > 0 && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
                throw std::runtime_error("curl_multi_poll failed");
        }
    } catch (...) {
        cleanUp();
        throw;
    }
}

} // namespace BareSpeech
