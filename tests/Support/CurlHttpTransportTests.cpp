#include <Support/CurlHttpTransport.h>

#include <Support/LocalHttpServer.h>
#include <TestSupport/ScratchFolder.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using Support::CurlHttpTransport;
using Support::HttpError;
using Support::HttpRequest;
using Support::HttpResponse;
using Support::HttpResponseHead;
using Support::HttpStreamCallbacks;
using Support::StreamControl;
using TestPeers::LocalHttpServer;
using TestPeers::TestCertificate;

namespace {

// The code of the HttpError that `action` throws, or 0 when it throws none.
template <class Action> int errorCodeOf(Action&& action)
{
    try {
        action();
    } catch (const HttpError& error) {
        return error.code();
    }
    return 0;
}

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closedPort()
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socketFd);
    return ntohs(address.sin_port);
}

// What a streamed request handed over, in order.
struct StreamRecord {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::string body;

    void add(std::string event, std::string_view chunk = {})
    {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
            body += chunk;
        }
        changed.notify_all();
    }
    bool waitForBodySize(std::size_t size)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return body.size() >= size; });
    }
    HttpStreamCallbacks callbacks()
    {
        return {
            .onHead =
                [this](const HttpResponseHead& head) {
                    add("head " + std::to_string(head.status));
                    return StreamControl::proceed;
                },
            .onChunk =
                [this](std::string_view chunk) {
                    add("chunk", chunk);
                    return StreamControl::proceed;
                },
        };
    }
};

class CurlHttpTransportTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Kept-alive connections go first, so the server stops at once.
        transport.reset();
        server.stop();
    }

    void start(CurlHttpTransport::Options options = {})
    {
        server.start();
        transport = CurlHttpTransport::create(options);
    }

    HttpRequest request(std::string method, std::string_view path, std::chrono::milliseconds timeout = 5s)
    {
        return HttpRequest { .method = std::move(method), .url = server.url(path), .timeout = timeout };
    }

    LocalHttpServer server;
    std::shared_ptr<CurlHttpTransport> transport;
};

} // namespace

TEST_F(CurlHttpTransportTest, SendsTheRequestAsGivenAndReturnsStatusHeadersAndBody)
{
    server.on("POST", "/v1/echo", [](const LocalHttpServer::Request& received) {
        return LocalHttpServer::Reply { .status = 201,
            .headers = { { "X-Reply", "yes" }, { "Content-Type", "application/json" } },
            .body = "echo:" + received.body };
    });
    start();

    HttpRequest post = request("POST", "/v1/echo?a=1");
    post.headers = { { "Authorization", "Bearer sk-test" }, { "Content-Type", "application/json" } };
    post.body = std::string("{\"b\":\"\xC3\xA9\"}\0tail", 15);
    const HttpResponse response = transport->perform(post, {});

    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.headers.value("x-reply"), "yes");
    EXPECT_EQ(response.headers.value("content-type"), "application/json");
    EXPECT_EQ(response.body, "echo:" + post.body);

    ASSERT_EQ(server.requestCount(), 1U);
    const auto received = server.requests().front();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.target, "/v1/echo?a=1");
    EXPECT_EQ(received.body, post.body);
    EXPECT_EQ(received.headers.value("Authorization"), "Bearer sk-test");
    EXPECT_EQ(received.headers.value("Content-Type"), "application/json");
    EXPECT_FALSE(received.headers.contains("Expect"));
}

TEST_F(CurlHttpTransportTest, SendsALargeBodyAtOnceWithoutWaitingForAContinue)
{
    // libcurl asks for "Expect: 100-continue" above 1 MB and then holds the body back until the
    // server answers or a second has passed.
    server.on("POST", "/upload", [](const auto&) { return LocalHttpServer::Reply { .body = "stored" }; });
    start();
    HttpRequest upload = request("POST", "/upload");
    upload.headers = { { "Content-Type", "application/octet-stream" } };
    upload.body.reserve(3 << 20);
    for (int block = 0; upload.body.size() < (3u << 20); ++block)
        upload.body += std::string(4096, static_cast<char>(block));

    EXPECT_EQ(transport->perform(upload, {}).body, "stored");

    ASSERT_EQ(server.requestCount(), 1U);
    const auto received = server.requests().front();
    EXPECT_FALSE(received.headers.contains("Expect"));
    EXPECT_EQ(received.headers.value("Content-Length"), std::to_string(upload.body.size()));
    EXPECT_TRUE(received.body == upload.body);
}

// A body partly borrowed goes out as `body` and then its pieces, whole and in order, also when a
// redirect has it sent a second time.
TEST_F(CurlHttpTransportTest, SendsBorrowedPiecesAfterTheBodyAndAgainAfterARedirect)
{
    server.on("POST", "/upload", [](const auto&) { return LocalHttpServer::Reply { .body = "stored" }; });
    server.on("POST", "/moved", [](const auto&) {
        return LocalHttpServer::Reply { .status = 307, .headers = { { "Location", "/upload" } } };
    });
    start();
    std::string large(200 * 1024, '\0');
    for (std::size_t at = 0; at < large.size(); ++at)
        large[at] = static_cast<char>(at * 7 % 251);
    struct Case {
        const char* path;
        std::string body;
        std::vector<std::string_view> borrowed;
    };
    const std::vector<Case> cases {
        { "/upload", "head|", { large, "", "|tail" } },
        { "/upload", "", { "only", " borrowed" } },
        { "/moved", "head|", { large, "|tail" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest upload = request("POST", c.path);
        upload.headers = { { "Content-Type", "application/octet-stream" } };
        upload.redirects = Support::RedirectPolicy::follow;
        upload.body = c.body;
        upload.borrowedBody = c.borrowed;
        const std::size_t before = server.requestCount();

        EXPECT_EQ(transport->perform(upload, {}).body, "stored");

        const auto received = server.requests();
        ASSERT_GT(received.size(), before);
        EXPECT_EQ(received.back().path, "/upload");
        EXPECT_EQ(received.back().headers.value("Content-Length"), std::to_string(upload.bodySize()));
        EXPECT_TRUE(received.back().body == upload.wholeBody());
        EXPECT_FALSE(received.back().headers.contains("Expect"));
    }
}

TEST_F(CurlHttpTransportTest, AddsNoContentTypeOrAcceptOfItsOwnAndSendsEmptyBodiesOfPost)
{
    server.on("POST", "/p", [](const auto&) { return LocalHttpServer::Reply { .body = "ok" }; });
    server.on("DELETE", "/d", [](const auto&) { return LocalHttpServer::Reply { .status = 204 }; });
    start();

    EXPECT_EQ(transport->perform(request("POST", "/p"), {}).body, "ok");
    EXPECT_EQ(transport->perform(request("DELETE", "/d"), {}).status, 204);

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 2U);
    EXPECT_EQ(received[0].headers.value("Content-Length"), "0");
    EXPECT_FALSE(received[0].headers.contains("Content-Type"));
    EXPECT_FALSE(received[0].headers.contains("Accept"));
    EXPECT_EQ(received[1].method, "DELETE");
    EXPECT_TRUE(received[1].body.empty());
}

TEST_F(CurlHttpTransportTest, HandsBackEveryStatusWithItsBody)
{
    for (int status : { 204, 300, 400, 401, 403, 404, 429, 500, 503 }) {
        server.on("GET", "/status/" + std::to_string(status), [status](const auto&) {
            return LocalHttpServer::Reply { .status = status, .body = status == 204 ? "" : "reply body" };
        });
    }
    start();

    for (int status : { 204, 300, 400, 401, 403, 404, 429, 500, 503 }) {
        const HttpResponse response = transport->perform(request("GET", "/status/" + std::to_string(status)), {});
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, status == 204 ? "" : "reply body") << status;
    }
}

TEST_F(CurlHttpTransportTest, HeadRequestsSendAndReceiveNoBody)
{
    server.on("GET", "/models", [](const auto&) { return LocalHttpServer::Reply { .status = 401, .body = "denied" }; });
    start();

    const HttpResponse response = transport->perform(request("HEAD", "/models", 500ms), {});
    EXPECT_EQ(response.status, 401);
    EXPECT_TRUE(response.body.empty());
    ASSERT_EQ(server.requestCount(), 1U);
    EXPECT_EQ(server.requests().front().method, "HEAD");
}

TEST_F(CurlHttpTransportTest, DoesNotFollowRedirectsUnlessAsked)
{
    server.on("GET", "/old", [](const auto&) {
        return LocalHttpServer::Reply { .status = 302, .headers = { { "Location", "/new" } } };
    });
    server.on("GET", "/new", [](const auto&) { return LocalHttpServer::Reply { .body = "moved here" }; });
    start();

    const HttpResponse stayed = transport->perform(request("GET", "/old"), {});
    EXPECT_EQ(stayed.status, 302);
    EXPECT_EQ(stayed.headers.value("Location"), "/new");

    HttpRequest following = request("GET", "/old");
    following.redirects = Support::RedirectPolicy::follow;
    const HttpResponse followed = transport->perform(following, {});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "moved here");
    EXPECT_FALSE(followed.headers.contains("Location")) << "headers of the last reply only";
}

TEST_F(CurlHttpTransportTest, ASlowReplyPastTheTimeoutFailsAsTimedOut)
{
    server.on("GET", "/slow", [this](const auto&) {
        server.waitUntilReleased();
        return LocalHttpServer::Reply { .body = "late" };
    });
    start();

    EXPECT_EQ(
        errorCodeOf([&] { transport->perform(request("GET", "/slow", 300ms), {}); }), Support::HttpErrorCode::timedOut);
}

TEST_F(CurlHttpTransportTest, ARefusedPortFailsAsCannotConnect)
{
    start();
    HttpRequest refused = request("GET", "/");
    refused.url = *Support::Url::parse("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    EXPECT_EQ(errorCodeOf([&] { transport->perform(refused, {}); }), Support::HttpErrorCode::cannotConnectToHost);
}

TEST_F(CurlHttpTransportTest, AConnectionDroppedMidReplyIsAnErrorNotAShortBody)
{
    server.on("GET", "/cut", [](const auto&) {
        return LocalHttpServer::Reply { .body = std::string(4000, 'x'),
            .ending = LocalHttpServer::Ending::dropConnection };
    });
    start();

    EXPECT_EQ(errorCodeOf([&] { transport->perform(request("GET", "/cut"), {}); }),
        Support::HttpErrorCode::networkConnectionLost);
}

TEST_F(CurlHttpTransportTest, AStopRequestEndsAWaitingRequestAsCancelledLongBeforeItsTimeout)
{
    server.on("POST", "/hang", [this](const auto&) {
        server.waitUntilReleased();
        return LocalHttpServer::Reply {};
    });
    start();

    std::stop_source stop;
    auto outcome = std::async(std::launch::async,
        [&] { return errorCodeOf([&] { transport->perform(request("POST", "/hang", 30s), stop.get_token()); }); });
    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    // A transport that ignored the stop would fail only after 30 s, and as timed out.
    EXPECT_EQ(outcome.get(), Support::HttpErrorCode::cancelled);
}

TEST_F(CurlHttpTransportTest, AnAlreadyStoppedRequestSendsNothing)
{
    start();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(errorCodeOf([&] { transport->perform(request("GET", "/"), stop.get_token()); }),
        Support::HttpErrorCode::cancelled);
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST_F(CurlHttpTransportTest, SequentialRequestsReuseOneConnection)
{
    server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
    start();

    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(transport->perform(request("GET", "/ping"), {}).body, "pong");
    }
    std::set<int> ports;
    for (const auto& received : server.requests()) {
        ports.insert(received.remotePort);
    }
    EXPECT_EQ(server.requestCount(), 10U);
    EXPECT_EQ(ports.size(), 1U);
}

TEST_F(CurlHttpTransportTest, WithoutReuseEveryRequestOpensItsOwnConnection)
{
    server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
    start({ .connectionReuse = CurlHttpTransport::ConnectionReuse::none });

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(transport->perform(request("GET", "/ping"), {}).body, "pong");
    }
    std::set<int> ports;
    for (const auto& received : server.requests()) {
        ports.insert(received.remotePort);
    }
    EXPECT_EQ(ports.size(), 3U);
}

// An https peer is reached only when its certificate is signed by a trusted authority and names
// the address asked for: the file of trusted certificates turns no check off.
TEST(CurlHttpTransportTls, ReachesAnHttpsPeerOnlyThroughATrustedCertificateThatNamesIt)
{
    struct Case {
        const char* description;
        std::vector<std::string> servedNames;
        // Whether the served certificate goes into the trusted file (else another one does).
        bool trustServed;
        bool trustFileGiven;
        int expectedError;
    };
    const Case cases[] = {
        { "trusted, naming 127.0.0.1", { "IP:127.0.0.1" }, true, true, 0 },
        { "without a trusted file", { "IP:127.0.0.1" }, true, false, Support::HttpErrorCode::secureConnectionFailed },
        { "signed by another authority", { "IP:127.0.0.1" }, false, true,
            Support::HttpErrorCode::secureConnectionFailed },
        { "trusted, naming another host", { "DNS:peer.example" }, true, true,
            Support::HttpErrorCode::secureConnectionFailed },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        TestSupport::ScratchFolder folder("tls");
        const auto served = TestCertificate::selfSigned(testCase.servedNames);
        const auto trusted = testCase.trustServed ? served : TestCertificate::selfSigned();
        trusted.writeCertificate(folder / "trusted.pem");
        LocalHttpServer server(served);
        server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
        server.start();
        ASSERT_EQ(server.url("/").string().rfind("https://", 0), 0U);
        CurlHttpTransport::Options options;
        if (testCase.trustFileGiven) {
            options.extraTrustedCertificates = folder / "trusted.pem";
        }
        auto transport = CurlHttpTransport::create(options);
        const HttpRequest ping { .method = "GET", .url = server.url("/ping"), .timeout = 5s };
        std::string body;
        EXPECT_EQ(errorCodeOf([&] { body = transport->perform(ping, {}).body; }), testCase.expectedError);
        EXPECT_EQ(body, testCase.expectedError == 0 ? "pong" : "");
        EXPECT_EQ(server.requestCount(), testCase.expectedError == 0 ? 1U : 0U);
        transport.reset();
        server.stop();
    }
}

// Reuse over TLS keeps one connection (and so one handshake) for sequential requests; without
// reuse each request has its own.
TEST(CurlHttpTransportTls, SequentialHttpsRequestsShareOneConnectionOnlyWithReuse)
{
    TestSupport::ScratchFolder folder("tls");
    const auto certificate = TestCertificate::selfSigned();
    certificate.writeCertificate(folder / "trusted.pem");
    for (const auto& [reuse, connections] : { std::pair { CurlHttpTransport::ConnectionReuse::shared, 1U },
             std::pair { CurlHttpTransport::ConnectionReuse::none, 4U } }) {
        LocalHttpServer server(certificate);
        server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
        server.start();
        auto transport = CurlHttpTransport::create(
            { .connectionReuse = reuse, .extraTrustedCertificates = folder / "trusted.pem" });
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(
                transport->perform({ .method = "GET", .url = server.url("/ping"), .timeout = 5s }, {}).body, "pong");
        }
        std::set<int> ports;
        for (const auto& received : server.requests()) {
            ports.insert(received.remotePort);
        }
        EXPECT_EQ(ports.size(), connections);
        transport.reset();
        server.stop();
    }
}

TEST_F(CurlHttpTransportTest, ServesConcurrentCallersThroughOneTransport)
{
    server.on("POST", "/echo",
        [](const LocalHttpServer::Request& received) { return LocalHttpServer::Reply { .body = received.body }; });
    start();

    std::vector<std::future<int>> callers;
    for (int caller = 0; caller < 4; ++caller) {
        callers.push_back(std::async(std::launch::async, [&, caller] {
            int matches = 0;
            for (int i = 0; i < 5; ++i) {
                HttpRequest post = request("POST", "/echo");
                post.body = std::to_string(caller) + ":" + std::to_string(i);
                matches += transport->perform(post, {}).body == post.body ? 1 : 0;
            }
            return matches;
        }));
    }
    for (auto& caller : callers) {
        EXPECT_EQ(caller.get(), 5);
    }
    EXPECT_EQ(server.requestCount(), 20U);
}

TEST_F(CurlHttpTransportTest, RefusesHeaderFieldsThatWouldInjectLinesAndNonHttpSchemes)
{
    start();
    HttpRequest injected = request("GET", "/");
    injected.headers.add("Authorization", "Bearer k\r\nX-Injected: 1");
    EXPECT_THROW(transport->perform(injected, {}), std::invalid_argument);

    HttpRequest badMethod = request("GET / HTTP/1.1\r\n", "/");
    EXPECT_THROW(transport->perform(badMethod, {}), std::invalid_argument);

    HttpRequest ftp = request("GET", "/");
    ftp.url = *Support::Url::parse("ftp://127.0.0.1/file");
    EXPECT_EQ(errorCodeOf([&] { transport->perform(ftp, {}); }), Support::HttpErrorCode::unsupportedURL);
    EXPECT_EQ(errorCodeOf([&] { transport->perform(HttpRequest {}, {}); }), Support::HttpErrorCode::badURL);
    EXPECT_EQ(server.requestCount(), 0U);
}

TEST_F(CurlHttpTransportTest, StreamsTheHeadOnceThenEachChunkAsItArrives)
{
    const std::vector<std::string> chunks = { "data: {\"a\":1}\n\n", "data: {\"b\":2}\n\n", "data: [DONE]\n\n" };
    StreamRecord record;
    std::vector<bool> pacedInTime(chunks.size(), false);
    server.on("POST", "/v1/chat/completions", [&](const auto&) {
        return LocalHttpServer::Reply {
            .headers = { { "Content-Type", "text/event-stream" } },
            .chunks = chunks,
            // Each chunk goes out only once the client has handed over everything before it,
            // which a transport that buffered the body could never do.
            .beforeChunk =
                [&](std::size_t index) {
                    std::size_t before = 0;
                    for (std::size_t i = 0; i < index; ++i) {
                        before += chunks[i].size();
                    }
                    const bool inTime = record.waitForBodySize(before);
                    std::lock_guard lock(record.mutex);
                    pacedInTime[index] = inTime;
                },
        };
    });
    start();

    transport->stream(request("POST", "/v1/chat/completions"), {}, record.callbacks());

    std::lock_guard lock(record.mutex);
    EXPECT_EQ(pacedInTime, std::vector<bool>(chunks.size(), true));
    EXPECT_EQ(record.body, chunks[0] + chunks[1] + chunks[2]);
    ASSERT_GE(record.events.size(), 4U);
    EXPECT_EQ(record.events.front(), "head 200");
    EXPECT_EQ(std::count(record.events.begin(), record.events.end(), "head 200"), 1);
}

TEST_F(CurlHttpTransportTest, AStreamCutInTheMiddleFailsAfterItsChunks)
{
    server.on("GET", "/stream", [](const auto&) {
        return LocalHttpServer::Reply { .chunks = { "data: one\n\n", "data: two\n\n" },
            .ending = LocalHttpServer::Ending::dropConnection };
    });
    start();

    StreamRecord record;
    EXPECT_EQ(errorCodeOf([&] { transport->stream(request("GET", "/stream"), {}, record.callbacks()); }),
        Support::HttpErrorCode::networkConnectionLost);
    EXPECT_EQ(record.body, "data: one\n\ndata: two\n\n");
}

TEST_F(CurlHttpTransportTest, AStreamEndsQuietlyWhenTheConsumerStops)
{
    server.on(
        "GET", "/limited", [](const auto&) { return LocalHttpServer::Reply { .status = 429, .body = "slow down" }; });
    server.on("GET", "/stream", [this](const auto&) {
        return LocalHttpServer::Reply { .chunks = { "data: [DONE]\n\n", "never read" },
            .beforeChunk = [this](std::size_t index) {
                if (index == 1) {
                    server.waitUntilReleased(2s);
                }
            } };
    });
    start();

    std::vector<int> statuses;
    std::string body;
    transport->stream(request("GET", "/limited"), {},
        { .onHead =
                [&](const HttpResponseHead& head) {
                    statuses.push_back(head.status);
                    return StreamControl::stop;
                },
            .onChunk =
                [&](std::string_view chunk) {
                    body += chunk;
                    return StreamControl::proceed;
                } });
    EXPECT_EQ(statuses, std::vector<int> { 429 });
    EXPECT_TRUE(body.empty()) << "the body of a refused reply is not read";

    transport->stream(request("GET", "/stream"), {}, { .onChunk = [&](std::string_view chunk) {
        body += chunk;
        return StreamControl::stop;
    } });
    EXPECT_EQ(body, "data: [DONE]\n\n");
}

// After the consumer's stop the rest of the reply is dropped, and its connection is kept only
// when that rest ends at once: a reply that stalls, or runs on past what is worth reading, is cut.
TEST_F(CurlHttpTransportTest, AStreamStoppedByItsConsumerKeepsItsConnectionOnlyWhenItsRestEndsAtOnce)
{
    struct Case {
        const char* path;
        std::vector<std::string> chunks;
        bool stalls;
        bool keepsConnection;
    };
    const std::vector<Case> cases {
        { "/ending", { "data: [DONE]\n\n", "tail" }, false, true },
        { "/stalling", { "data: [DONE]\n\n", "late" }, true, false },
        { "/running-on", { "data: [DONE]\n\n", std::string(256 * 1024, 'x') }, false, false },
    };
    for (const Case& c : cases) {
        server.on("GET", c.path, [this, &c](const auto&) {
            return LocalHttpServer::Reply { .chunks = c.chunks, .beforeChunk = [this, &c](std::size_t index) {
                                               if (index == 1 && c.stalls) {
                                                   server.waitUntilReleased(5s);
                                               }
                                           } };
        });
    }
    server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
    // Long enough that a loaded machine still delivers the end in time, well short of the stall.
    start({ .streamDrainTime = 1s });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string handed;
        transport->stream(request("GET", c.path), {}, { .onChunk = [&](std::string_view chunk) {
            handed += chunk;
            return StreamControl::stop;
        } });
        EXPECT_EQ(handed, "data: [DONE]\n\n") << "nothing after the stop is handed over";
        ASSERT_EQ(transport->perform(request("GET", "/ping"), {}).body, "pong");
        if (c.stalls) {
            server.release();
        }

        const auto received = server.requests();
        ASSERT_GE(received.size(), 2U);
        const bool sameConnection = received[received.size() - 2].remotePort == received.back().remotePort;
        EXPECT_EQ(sameConnection, c.keepsConnection);
    }
}

TEST_F(CurlHttpTransportTest, AStreamTimesOutOnSilenceNotOnItsLength)
{
    server.on("GET", "/silent", [this](const auto&) {
        return LocalHttpServer::Reply { .chunks = { "data: first\n\n", "data: late\n\n" },
            .beforeChunk = [this](std::size_t index) {
                if (index == 1) {
                    server.waitUntilReleased();
                }
            } };
    });
    server.on("GET", "/steady", [](const auto&) {
        // Four pauses well inside the timeout add up to more than the timeout. The timeouts are
        // generous so that a loaded machine does not reach them before the first chunk.
        return LocalHttpServer::Reply { .chunks = { "a", "b", "c", "d", "e" }, .beforeChunk = [](std::size_t index) {
                                           if (index > 0) {
                                               std::this_thread::sleep_for(300ms);
                                           }
                                       } };
    });
    start();

    StreamRecord silent;
    EXPECT_EQ(errorCodeOf([&] { transport->stream(request("GET", "/silent", 1000ms), {}, silent.callbacks()); }),
        Support::HttpErrorCode::timedOut);
    EXPECT_EQ(silent.body, "data: first\n\n");
    server.release();

    StreamRecord steady;
    transport->stream(request("GET", "/steady", 1000ms), {}, steady.callbacks());
    EXPECT_EQ(steady.body, "abcde");
}

TEST_F(CurlHttpTransportTest, AStopRequestMidStreamEndsItAsCancelled)
{
    server.on("GET", "/stream", [this](const auto&) {
        return LocalHttpServer::Reply { .chunks = { "data: first\n\n", "data: second\n\n" },
            .beforeChunk = [this](std::size_t index) {
                if (index == 1) {
                    server.waitUntilReleased();
                }
            } };
    });
    start();

    std::stop_source stop;
    std::string body;
    const int code = errorCodeOf([&] {
        transport->stream(request("GET", "/stream", 30s), stop.get_token(), { .onChunk = [&](std::string_view chunk) {
            body += chunk;
            stop.request_stop();
            return StreamControl::proceed;
        } });
    });
    EXPECT_EQ(code, Support::HttpErrorCode::cancelled);
    EXPECT_EQ(body, "data: first\n\n");
}

TEST_F(CurlHttpTransportTest, AnExceptionFromTheConsumerReachesTheCallerUnchanged)
{
    server.on("GET", "/stream", [](const auto&) { return LocalHttpServer::Reply { .chunks = { "x", "y" } }; });
    start();

    EXPECT_THROW(transport->stream(request("GET", "/stream"), {}, { .onChunk = [](std::string_view) -> StreamControl {
        throw std::runtime_error("consumer failed");
    } }),
        std::runtime_error);
}

TEST_F(CurlHttpTransportTest, TheInjectedFunctionsKeepTheTransportAlive)
{
    server.on("GET", "/ping", [](const auto&) { return LocalHttpServer::Reply { .body = "pong" }; });
    start();

    Support::HttpTransport send = transport->transport();
    Support::HttpStreamingTransport streamed = transport->streamingTransport();
    transport.reset();

    EXPECT_EQ(send(request("GET", "/ping"), {}).body, "pong");
    StreamRecord record;
    streamed(request("GET", "/ping"), {}, record.callbacks());
    EXPECT_EQ(record.body, "pong");
    send = nullptr;
    streamed = nullptr;
}

TEST(CurlHttpTransport, MapsLibcurlFailuresOntoTheTransportCodes)
{
    using Reachability = CurlHttpTransport::Reachability;
    struct Case {
        CURLcode curl;
        Reachability reachability;
        int expected;
    };
    const std::vector<Case> cases = {
        { CURLE_OPERATION_TIMEDOUT, Reachability::online, -1001 },
        { CURLE_COULDNT_RESOLVE_HOST, Reachability::online, -1003 },
        { CURLE_COULDNT_RESOLVE_HOST, Reachability::offline, -1009 },
        { CURLE_COULDNT_CONNECT, Reachability::online, -1004 },
        { CURLE_COULDNT_CONNECT, Reachability::offline, -1009 },
        { CURLE_ABORTED_BY_CALLBACK, Reachability::online, -999 },
        { CURLE_SSL_CONNECT_ERROR, Reachability::online, -1200 },
        { CURLE_PEER_FAILED_VERIFICATION, Reachability::online, -1200 },
        { CURLE_SSL_CACERT_BADFILE, Reachability::online, -1200 },
        { CURLE_GOT_NOTHING, Reachability::online, -1005 },
        { CURLE_PARTIAL_FILE, Reachability::online, -1005 },
        { CURLE_RECV_ERROR, Reachability::online, -1005 },
        { CURLE_WEIRD_SERVER_REPLY, Reachability::online, -1011 },
        { CURLE_TOO_MANY_REDIRECTS, Reachability::online, -1007 },
        { CURLE_OUT_OF_MEMORY, Reachability::online, -1 },
    };
    for (const auto& c : cases) {
        const HttpError error = CurlHttpTransport::errorForCurlResult(c.curl, c.reachability);
        EXPECT_EQ(error.code(), c.expected) << curl_easy_strerror(c.curl);
        EXPECT_EQ(error.description(), HttpError::describe(c.expected));
    }
}

namespace {

enum class Framing { contentLength, chunked, untilClose };

const char* framingName(Framing framing)
{
    switch (framing) {
    case Framing::contentLength:
        return "with a Content-Length";
    case Framing::chunked:
        return "chunked";
    case Framing::untilClose:
        return "ended by the connection's close";
    }
    return "";
}

// `size` bytes of body, framed as asked; chunked bodies go in pieces of 300 bytes.
LocalHttpServer::Reply replyOfSize(std::size_t size, Framing framing)
{
    std::string body(size, 'x');
    for (std::size_t i = 0; i < size; i += 97) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    LocalHttpServer::Reply reply { .headers = { { "Content-Type", "application/octet-stream" } } };
    if (framing == Framing::chunked) {
        for (std::size_t at = 0; at < body.size(); at += 300) {
            reply.chunks.push_back(body.substr(at, 300));
        }
    } else {
        reply.body = std::move(body);
        reply.endsWithClose = framing == Framing::untilClose;
    }
    return reply;
}

} // namespace

TEST_F(CurlHttpTransportTest, ABodyPastTheRequestsBoundFailsInsteadOfGrowing)
{
    constexpr std::size_t bound = 1000;
    std::size_t served = 0;
    Framing framing = Framing::contentLength;
    server.on("GET", "/body", [&](const auto&) { return replyOfSize(served, framing); });
    start();

    for (const Framing f : { Framing::contentLength, Framing::chunked, Framing::untilClose }) {
        framing = f;
        SCOPED_TRACE(framingName(f));
        for (const std::size_t size : { bound - 1, bound }) {
            served = size;
            HttpRequest get = request("GET", "/body");
            get.maxResponseBodyBytes = bound;
            EXPECT_EQ(transport->perform(get, {}).body, replyOfSize(size, Framing::contentLength).body);
            StreamRecord record;
            transport->stream(get, {}, record.callbacks());
            EXPECT_EQ(record.body.size(), size);
        }
        for (const std::size_t size : { bound + 1, 50 * bound }) {
            served = size;
            HttpRequest get = request("GET", "/body");
            get.maxResponseBodyBytes = bound;
            EXPECT_EQ(
                errorCodeOf([&] { transport->perform(get, {}); }), Support::HttpErrorCode::dataLengthExceedsMaximum)
                << size;
            StreamRecord record;
            EXPECT_EQ(errorCodeOf([&] { transport->stream(get, {}, record.callbacks()); }),
                Support::HttpErrorCode::dataLengthExceedsMaximum)
                << size;
            std::lock_guard lock(record.mutex);
            EXPECT_LE(record.body.size(), bound) << size;
            if (f == Framing::contentLength) {
                EXPECT_TRUE(record.events.empty()) << "an announced length past the bound is refused before the head";
            }
        }
    }
}

TEST_F(CurlHttpTransportTest, TheBodyBoundLeavesHeadRequestsAndTheNextRequestAlone)
{
    server.on("GET", "/big", [](const auto&) { return replyOfSize(5000, Framing::contentLength); });
    server.on("GET", "/small", [](const auto&) { return replyOfSize(10, Framing::contentLength); });
    start();

    HttpRequest head = request("HEAD", "/big");
    head.maxResponseBodyBytes = 100;
    EXPECT_EQ(transport->perform(head, {}).status, 200);

    HttpRequest big = request("GET", "/big");
    big.maxResponseBodyBytes = 100;
    EXPECT_EQ(errorCodeOf([&] { transport->perform(big, {}); }), Support::HttpErrorCode::dataLengthExceedsMaximum);
    EXPECT_EQ(transport->perform(request("GET", "/small"), {}).body.size(), 10U);
    EXPECT_EQ(HttpRequest {}.maxResponseBodyBytes, Support::defaultMaxResponseBodyBytes);
    EXPECT_EQ(HttpError(Support::HttpErrorCode::dataLengthExceedsMaximum).description(),
        "The reply was larger than allowed.");
}
