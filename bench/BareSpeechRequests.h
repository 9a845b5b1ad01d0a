#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The after-call floor's requests to the speech API, written bare: a span's upload cut from the
// track's samples straight into its multipart body, the three chat bodies built with
// nlohmann::json, and a libcurl multi client that keeps many of them in flight on one thread.
namespace BareSpeech {

// One POST as the floor sends it: the API's Authorization value is the client's, the rest is here.
struct Request {
    std::string url;
    std::string contentType;
    std::string body;
};

// A fresh multipart boundary of the length the product uses: "corvelle-" and a random
// version-4 identifier in upper case (45 characters), from OpenSSL's generator.
std::string newBoundary();

// The upload of the voiced span [start, end) seconds of a 16-bit mono track: the model and reply
// format fields, then the span as a WAV file (a 44-byte header written here and the samples'
// bytes, whole samples only, the ends rounded to the nearest sample), in one multipart body.
Request spanUpload(const std::string& baseURL, const std::string& boundary, std::span<const std::uint8_t> samples,
    int sampleRate, double start, double end);

// The chat requests of a recap over `transcript`: its clean verbatim pass, its summary and a title.
Request polish(const std::string& baseURL, const std::string& transcript);
Request summary(const std::string& baseURL, const std::string& transcript);
Request title(const std::string& baseURL, const std::string& text);

// The text a reply carries: a transcription's "text", a chat's first choice's content. Throws
// std::runtime_error when the reply has none.
std::string transcriptionText(const std::string& reply);
std::string chatContent(const std::string& reply);

// Posts requests over libcurl's multi interface on the calling thread, on connections kept alive
// from one call of post() to the next. Not synchronised: one thread at a time.
class Client {
public:
    explicit Client(std::string authorization);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends `count` requests, each made by `make(index)` when it is due, at most `inFlight` at
    // once, and hands each reply's body to `take(index, body)`. A request whose transfer fails or
    // whose status is not 200 is sent again, up to three attempts in all (the local server may
    // drop a connection under a burst); a third failure throws std::runtime_error. Connections are
    // kept alive while requests remain; once none is left to start, all but one are closed as
    // their requests end, so that none sits idle on a server worker that a queued one waits for.
    void post(std::size_t count, std::size_t inFlight, const std::function<Request(std::size_t)>& make,
        const std::function<void(std::size_t, std::string&&)>& take);

private:
    struct Transfer;
    std::string authorization_;
    void* multi_ = nullptr;
    std::vector<void*> handles_;
};

} // namespace BareSpeech
