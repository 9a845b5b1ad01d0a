#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Support/Http.h>
#include <Support/TestCertificate.h>
#include <Support/Url.h>

namespace httplib {
class Server;
}

namespace TestPeers {

// A real HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for suites that run their client
// code against the real transport. Connections are kept alive across requests. Handlers run on
// the server's own threads; every request received is recorded, matched or not.
//
//     LocalHttpServer server;
//     server.on("POST", "/v1/chat/completions", [](const LocalHttpServer::Request& request) {
//         return LocalHttpServer::Reply {.status = 200, .body = R"({"choices":[]})"};
//     });
//     server.start();
//     ... client sends to server.url("/v1") ...
//     EXPECT_EQ(server.requests().at(0).headers.value("Authorization"), "Bearer k");
//
// Destroy clients (their kept-alive connections) before the server, so it stops at once.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        // The request line's target as sent: the path with its query.
        std::string target;
        Support::HttpHeaders headers;
        std::string body;
        // The client's port; the same value across requests means one reused connection.
        int remotePort = 0;
    };

    enum class Ending {
        complete,
        // The connection is closed early: a plain body after half of its bytes (with the whole
        // length announced), a chunked body after its chunks but before the closing chunk.
        dropConnection,
    };

    struct Reply {
        int status = 200;
        // "Content-Type" is taken from here; without one a body goes as "text/plain".
        Support::HttpHeaders headers;
        std::string body;
        // When not empty, the body is sent as these pieces with chunked transfer coding and
        // `body` is ignored. Empty pieces are skipped.
        std::vector<std::string> chunks;
        // Called on the server thread just before chunk `index` is written, so a test can pace
        // the stream (for example wait until the client saw the previous chunk).
        std::function<void(std::size_t index)> beforeChunk;
        Ending ending = Ending::complete;
        // `body` goes with neither a length nor chunks: its end is the connection's close.
        bool endsWithClose = false;
    };

    using Handler = std::function<Reply(const Request&)>;

    LocalHttpServer();
    // Serves https with `certificate` (its key signs the handshake) instead of plain http.
    explicit LocalHttpServer(const TestCertificate& certificate);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Registers the handler of an exact method and path (without query). Call before start().
    // A "HEAD" request falls back to the "GET" handler; anything unmatched gets 404.
    void on(std::string method, std::string path, Handler handler);

    // Binds 127.0.0.1 on a free port and serves on a thread of its own. Throws when it cannot bind.
    void start();
    // Releases held handlers, stops serving and waits for the server's threads. Idempotent.
    void stop();

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" ("https://" with a certificate) followed by the path (and query)
    // given.
    Support::Url url(std::string_view pathAndQuery = "/") const;

    std::vector<Request> requests() const;
    std::size_t requestCount() const;

    // For a handler that must not answer yet (slow replies, stop requests): blocks its server
    // thread until release() or stop() is called, or the limit passes; true when released.
    bool waitUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void release();
    // Blocks until at least `count` requests have been received, or the limit passes.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    LocalHttpServer(std::unique_ptr<httplib::Server> server, bool https);

    class Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    bool https_ = false;
};

// An httplib server that serves https with `certificate` (its key signs the handshakes). Throws
// std::runtime_error when the certificate cannot be used.
std::unique_ptr<httplib::Server> makeHttpsServer(const TestCertificate& certificate);

} // namespace TestPeers
