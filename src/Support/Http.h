#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Support/Url.h>

namespace Support {

// Header fields in the order they were added. Names compare without regard to ASCII case;
// values are kept exactly as given. The same name may appear more than once.
class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // Appends a field, keeping any earlier field of the same name.
    void add(std::string name, std::string value);
    // Replaces every field of that name by one field at the place of the first, or appends it.
    void set(std::string name, std::string value);
    void remove(std::string_view name);

    // The first field of that name.
    std::optional<std::string> value(std::string_view name) const;
    std::vector<std::string> values(std::string_view name) const;
    bool contains(std::string_view name) const;

    const std::vector<Field>& fields() const { return fields_; }
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }
    std::size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

    bool operator==(const HttpHeaders&) const = default;

private:
    std::vector<Field> fields_;
};

// Whether a 3xx reply is followed to its Location or handed back to the caller.
enum class RedirectPolicy { doNotFollow, follow };

// The reply body a request accepts unless its caller says otherwise: far above any JSON reply
// of the services, far below what would strain the machine's memory.
inline constexpr std::size_t defaultMaxResponseBodyBytes = 16 * 1024 * 1024;

// One request as a caller builds it. The body is raw bytes (not necessarily UTF-8) and is
// sent exactly as given; a "HEAD" request sends no body and receives none. `timeout` bounds
// the whole exchange of a blocking request and the silence between two arrivals of a
// streamed one; zero means no limit. `maxResponseBodyBytes` bounds the reply body, streamed
// or not: a reply that announces a longer body fails before any of it is read, and one that
// runs past the bound fails there (HttpErrorCode::dataLengthExceedsMaximum), so a server
// cannot make us hold more than the caller expects.
struct HttpRequest {
    std::string method = "GET";
    Url url;
    HttpHeaders headers;
    std::string body;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    RedirectPolicy redirects = RedirectPolicy::doNotFollow;
    std::size_t maxResponseBodyBytes = defaultMaxResponseBodyBytes;
    // More of the body, sent after `body` in this order, and borrowed: the caller keeps the
    // bytes alive and unchanged until the transport returns. A large upload (a recorded take)
    // goes out from where it lies instead of being copied into `body` first.
    std::vector<std::string_view> borrowedBody;

    // The whole body's size and bytes: `body` followed by the borrowed pieces.
    std::size_t bodySize() const
    {
        std::size_t size = body.size();
        for (std::string_view piece : borrowedBody)
            size += piece.size();
        return size;
    }
    std::string wholeBody() const
    {
        std::string whole;
        whole.reserve(bodySize());
        whole += body;
        for (std::string_view piece : borrowedBody)
            whole += piece;
        return whole;
    }

    bool operator==(const HttpRequest&) const = default;
};

// Status and header fields of a reply, as a streamed request hands them over first.
struct HttpResponseHead {
    int status = 0;
    HttpHeaders headers;

    bool operator==(const HttpResponseHead&) const = default;
};

// A whole reply. Any status is a reply: deciding what a 4xx or 5xx means is the caller's job.
struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    bool operator==(const HttpResponse&) const = default;
};

// Numeric codes of the transport failures, the values callers log and compare.
namespace HttpErrorCode {
inline constexpr int unknown = -1;
inline constexpr int cancelled = -999;
inline constexpr int badURL = -1000;
inline constexpr int timedOut = -1001;
inline constexpr int unsupportedURL = -1002;
inline constexpr int cannotFindHost = -1003;
inline constexpr int cannotConnectToHost = -1004;
inline constexpr int networkConnectionLost = -1005;
inline constexpr int httpTooManyRedirects = -1007;
inline constexpr int notConnectedToInternet = -1009;
inline constexpr int badServerResponse = -1011;
inline constexpr int dataLengthExceedsMaximum = -1103;
inline constexpr int secureConnectionFailed = -1200;
} // namespace HttpErrorCode

// A request that produced no complete reply: it could not be sent, it timed out, the
// connection broke, the reply was longer than the request accepts, or it was stopped. Carries
// one of the codes above and a sentence for people; neither ever contains the address, a header
// or the body.
class HttpError : public std::exception {
public:
    // The standard sentence for the code.
    explicit HttpError(int code);
    HttpError(int code, std::string description);

    int code() const { return code_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // The sentence that goes with a code ("The request timed out.").
    static std::string describe(int code);

private:
    int code_;
    std::string description_;
};

// Sends a request and waits for the whole reply. Blocks the calling thread; a stop request
// ends it promptly with HttpError cancelled. Throws HttpError for every transport failure;
// any status, 4xx and 5xx included, comes back as a response.
using HttpTransport = std::function<HttpResponse(const HttpRequest&, std::stop_token)>;

enum class StreamControl { proceed, stop };

// What a streamed request calls, on the thread that called the transport. `onHead` runs once
// with the status and header fields before any body chunk; `onChunk` runs for every piece of
// the body in arrival order. Returning `stop` from either ends the exchange there without an
// error (the rest of the body is not handed over). An empty function counts as always `proceed`.
// An exception thrown by either ends the exchange and reaches the transport's caller unchanged.
struct HttpStreamCallbacks {
    std::function<StreamControl(const HttpResponseHead&)> onHead;
    std::function<StreamControl(std::string_view chunk)> onChunk;
};

// Sends a request and hands its reply over as it arrives. Returns when the body has ended or
// a callback asked to stop; throws HttpError when the exchange fails, also after some chunks
// (a body cut short is a failure, never a short success), and cancelled on a stop request.
using HttpStreamingTransport = std::function<void(const HttpRequest&, std::stop_token, const HttpStreamCallbacks&)>;

} // namespace Support
