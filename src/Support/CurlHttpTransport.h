#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include <Support/Http.h>

namespace Support {

// The real HTTP transport on libcurl: http and https only, TLS with the peer's certificate and
// host name verified, redirects followed only when the request asks for it.
//
// Connections are kept alive and reused: finished transfers leave their connection in a small
// pool shared by every request of this object, and host name lookups and TLS sessions are shared
// as well, so a request that follows another to the same host skips the connection set-up.
// Any number of threads may send through one transport at once; each request blocks only its
// own thread, and a stop request ends it within moments, whatever it is waiting for.
//
// Nothing of a request or a reply (address, header, body) is ever logged here: keys travel in
// header fields.
class CurlHttpTransport : public std::enable_shared_from_this<CurlHttpTransport> {
public:
    enum class ConnectionReuse {
        // One pool of kept-alive connections for every request (the application's choice).
        shared,
        // A new connection for every request, closed after it (for measurements).
        none,
    };

    struct Options {
        ConnectionReuse connectionReuse = ConnectionReuse::shared;
        // Longest wait for a connection to be set up; a request's own shorter timeout wins.
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
        // Idle connections kept for reuse; more concurrent requests than that still run.
        std::size_t maxIdleConnections = 8;
        // Longest wait, after a streamed reply's consumer stopped, for the end of the reply, whose
        // connection is kept when it comes in time. A new connection costs a TLS handshake, one
        // or two round trips to the service: far more than this wait.
        std::chrono::milliseconds streamDrainTime = std::chrono::milliseconds(20);
        // For tests and benchmarks only: a PEM file of certificate authorities read in place of
        // the system's bundle file, so that a local peer with a certificate of its own can be
        // reached over https. The peer's certificate and host name are verified all the same.
        std::optional<std::filesystem::path> extraTrustedCertificates;
    };

    // Cheap: the library is loaded at the first request (an HttpError there when it cannot be).
    static std::shared_ptr<CurlHttpTransport> create();
    static std::shared_ptr<CurlHttpTransport> create(Options options);
    ~CurlHttpTransport();
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    // The contract of HttpTransport: the whole reply, any status; HttpError on failure.
    // Throws std::invalid_argument for a method that is not a token or a header field with a
    // line break, before anything is sent.
    HttpResponse perform(const HttpRequest& request, std::stop_token stop) const;
    // The contract of HttpStreamingTransport; the request's timeout is the longest silence
    // allowed between two arrivals, so a long stream that keeps arriving is never cut. After a
    // stop from onChunk the rest of the reply is read and dropped for at most the options'
    // streamDrainTime (and 64 KiB), so that a reply ending right behind its last wanted piece
    // keeps its connection for reuse; a reply still running then is cut and its connection closed.
    void stream(const HttpRequest& request, std::stop_token stop, const HttpStreamCallbacks& callbacks) const;

    // This object as the injected functions; each keeps the transport alive.
    HttpTransport transport() const;
    HttpStreamingTransport streamingTransport() const;

    // Whether the machine has a network interface other than loopback that is up, which
    // decides between "cannot find host"/"cannot connect" and "not connected to the Internet".
    enum class Reachability { online, offline };
    // The HttpError for a failed libcurl transfer (its CURLcode).
    static HttpError errorForCurlResult(int curlCode, Reachability reachability);

private:
    struct State;
    explicit CurlHttpTransport(Options options);
    // Made at the first request, with the library.
    State& state() const;

    Options options_;
    mutable std::once_flag stateMade_;
    mutable std::unique_ptr<State> state_;
};

} // namespace Support
