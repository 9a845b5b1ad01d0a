#include <Support/LocalWebSocketServer.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include <fcntl.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace TestPeers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// --- Certificates -----------------------------------------------------------------------

namespace {

std::string pemOf(int (*write)(BIO*, void*), void* object)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || write(bio.get(), object) != 1) {
        throw std::runtime_error("cannot write PEM");
    }
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

void addExtension(X509* certificate, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension || X509_add_ext(certificate, extension, -1) != 1) {
        X509_EXTENSION_free(extension);
        throw std::runtime_error("cannot add certificate extension");
    }
    X509_EXTENSION_free(extension);
}

} // namespace

TestCertificate TestCertificate::selfSigned(const std::vector<std::string>& subjectAltNames)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate) {
        throw std::runtime_error("cannot make a key pair");
    }
    X509* cert = certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 60 * 60);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Corvelle test peer"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    std::string names;
    for (const auto& entry : subjectAltNames) {
        names += (names.empty() ? "" : ",") + entry;
    }
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert, NID_subject_alt_name, names);
    if (X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("cannot sign the certificate");
    }
    return TestCertificate {
        .certificatePem
        = pemOf([](BIO* bio, void* object) { return PEM_write_bio_X509(bio, static_cast<X509*>(object)); }, cert),
        .privateKeyPem = pemOf(
            [](BIO* bio, void* object) {
                return PEM_write_bio_PrivateKey(
                    bio, static_cast<EVP_PKEY*>(object), nullptr, nullptr, 0, nullptr, nullptr);
            },
            key.get()),
    };
}

void TestCertificate::writeCertificate(const std::filesystem::path& file) const
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << certificatePem;
    if (!out) {
        throw std::runtime_error("cannot write the certificate file");
    }
}

// --- Server -----------------------------------------------------------------------------

namespace {

struct ConnectionRecord {
    std::vector<Support::WebSocketMessage> messages;
    std::optional<std::pair<int, std::string>> clientClose;
    bool ended = false;
};

} // namespace

class LocalWebSocketServer::Impl {
public:
    explicit Impl(Options options)
        : options(std::move(options))
        , work(asio::make_work_guard(io))
        , acceptor(io)
    {
    }

    // The parts of a connection the server thread drives, for plain and TLS streams alike.
    class Connection {
    public:
        virtual ~Connection() = default;
        virtual void begin() = 0;
        virtual void run(std::vector<WebSocketStep> steps) = 0;
        virtual void drop() = 0;
    };

    template <bool Tls> class StreamConnection;

    Options options;
    std::vector<WebSocketStep> connectSteps;
    MessageHandler messageHandler;
    ConnectionMessageHandler connectionMessageHandler;
    std::function<void(std::size_t)> endHandler;
    HttpHandler httpHandler;

    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::optional<asio::ssl::context> tls;
    tcp::acceptor acceptor;
    std::thread thread;
    // Touched on the server thread only.
    std::vector<std::shared_ptr<Connection>> connections;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<UpgradeRequest> upgradeRequests;
    std::vector<ConnectionRecord> records;
    std::vector<std::size_t> idleEnded;

    template <class Change> void record(Change change)
    {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }

    template <class Condition> bool waitUntil(std::chrono::milliseconds limit, Condition condition) const
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, condition);
    }

    void accept();
};

template <bool Tls> class LocalWebSocketServer::Impl::StreamConnection final : public Connection {
    using Next = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;
    using Stream = websocket::stream<Next>;

public:
    StreamConnection(Impl& server, tcp::socket socket, std::size_t index)
        : server_(server)
        , index_(index)
        , ws_(makeStream(std::move(socket)))
        , delay_(server.io)
        , idle_(server.io)
    {
    }

    void begin() override
    {
        if constexpr (Tls) {
            ws_.next_layer().async_handshake(asio::ssl::stream_base::server, [this](boost::system::error_code ec) {
                if (ec) {
                    ended();
                    return;
                }
                readUpgrade();
            });
        } else {
            readUpgrade();
        }
    }

    void run(std::vector<WebSocketStep> steps) override
    {
        for (auto& step : steps) {
            queue_.push_back(std::move(step));
        }
        pump();
    }

    void drop() override
    {
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    Stream makeStream(tcp::socket socket)
    {
        if constexpr (Tls) {
            return Stream(beast::tcp_stream(std::move(socket)), *server_.tls);
        } else {
            return Stream(beast::tcp_stream(std::move(socket)));
        }
    }

    void readUpgrade()
    {
        if (server_.options.upgrade == Upgrade::neverAnswer) {
            return;
        }
        // Room for an uploaded take, well beyond the parser's default limit of one megabyte.
        parser_.emplace();
        parser_->body_limit(64 * 1024 * 1024);
        http::async_read(ws_.next_layer(), buffer_, *parser_, [this](boost::system::error_code ec, std::size_t) {
            if (ec) {
                ended();
                return;
            }
            request_ = parser_->release();
            if (server_.httpHandler && !websocket::is_upgrade(request_)) {
                answerHttp();
                return;
            }
            const std::string target(request_.target());
            const auto question = target.find('?');
            UpgradeRequest upgrade {
                .target = target,
                .path = target.substr(0, question),
                .query = question == std::string::npos ? std::string() : target.substr(question + 1),
                .headers = {},
                .serverName = std::nullopt,
                .connection = index_,
            };
            for (const auto& field : request_) {
                upgrade.headers.add(std::string(field.name_string()), std::string(field.value()));
            }
            if constexpr (Tls) {
                if (const char* name
                    = SSL_get_servername(ws_.next_layer().native_handle(), TLSEXT_NAMETYPE_host_name)) {
                    upgrade.serverName = name;
                }
            }
            server_.record([&] { server_.upgradeRequests.push_back(std::move(upgrade)); });
            delay_.expires_after(server_.options.handshakeDelay);
            delay_.async_wait([this](boost::system::error_code ec) {
                if (!ec) {
                    answerUpgrade();
                }
            });
        });
    }

    void answerHttp()
    {
        const std::string target(request_.target());
        HttpRequest plain {
            .method = std::string(request_.method_string()),
            .target = target,
            .path = target.substr(0, target.find('?')),
            .headers = {},
            .body = request_.body(),
        };
        for (const auto& field : request_) {
            plain.headers.add(std::string(field.name_string()), std::string(field.value()));
        }
        const auto reply = server_.httpHandler(plain);
        if (reply.delivery == HttpReply::Delivery::drop) {
            drop();
            ended();
            return;
        }
        if (reply.delivery == HttpReply::Delivery::never) {
            return;
        }
        auto response = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(reply.status), request_.version());
        response->set(http::field::content_type, reply.contentType);
        response->body() = reply.body;
        response->keep_alive(request_.keep_alive());
        response->prepare_payload();
        http::async_write(ws_.next_layer(), *response, [this, response](boost::system::error_code ec, std::size_t) {
            if (ec || !response->keep_alive()) {
                drop();
                ended();
                return;
            }
            readUpgrade();
        });
    }

    void answerUpgrade()
    {
        if (server_.options.upgrade == Upgrade::decline) {
            auto response = std::make_shared<http::response<http::string_body>>(
                static_cast<http::status>(server_.options.declineStatus), request_.version());
            response->set(http::field::content_type, "text/plain");
            response->body() = "declined";
            response->prepare_payload();
            http::async_write(ws_.next_layer(), *response, [this, response](boost::system::error_code, std::size_t) {
                drop();
                ended();
            });
            return;
        }
        ws_.async_accept(request_, [this](boost::system::error_code ec) {
            if (ec) {
                ended();
                return;
            }
            open_ = true;
            upgraded_ = true;
            armIdle();
            run(server_.connectSteps);
            if (server_.options.readMessages) {
                read();
            } else {
                drain();
            }
        });
    }

    // Restarts the idle time; at its end the connection ends as the options say.
    void armIdle()
    {
        if (!server_.options.idleLimit) {
            return;
        }
        idle_.expires_after(*server_.options.idleLimit);
        idle_.async_wait([this](boost::system::error_code ec) {
            if (ec || !open_) {
                return;
            }
            bool ending = false;
            server_.record([&] {
                if (server_.idleEnded.size() < server_.options.idleEndsAtMost) {
                    server_.idleEnded.push_back(index_);
                    ending = true;
                }
            });
            if (ending) {
                endForIdleness();
            }
        });
    }

    void endForIdleness()
    {
        auto& socket = beast::get_lowest_layer(ws_).socket();
        boost::system::error_code ignored;
        switch (server_.options.idleEnd) {
        case IdleEnd::closeFrame:
            run({ WebSocketStep::close(1001, "idle") });
            return;
        case IdleEnd::reset:
            open_ = false;
            queue_.clear();
            socket.set_option(asio::socket_base::linger(true, 0), ignored);
            socket.close(ignored);
            ended();
            return;
        case IdleEnd::endOfStream:
            open_ = false;
            queue_.clear();
            socket.shutdown(tcp::socket::shutdown_send, ignored);
            return;
        case IdleEnd::silence:
            // The read in flight ends cancelled; nothing is read or written from now on, so the
            // client's pings wait unanswered in the socket's buffer.
            open_ = false;
            silent_ = true;
            queue_.clear();
            socket.cancel(ignored);
            return;
        }
    }

    void read()
    {
        ws_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
            if (silent_) {
                return;
            }
            if (ec) {
                if (ec == websocket::error::closed) {
                    const auto& reason = ws_.reason();
                    server_.record([&] {
                        server_.records[index_].clientClose.emplace(
                            static_cast<int>(reason.code), std::string(reason.reason.data(), reason.reason.size()));
                    });
                }
                ended();
                return;
            }
            Support::WebSocketMessage message {
                .kind
                = ws_.got_text() ? Support::WebSocketMessage::Kind::text : Support::WebSocketMessage::Kind::binary,
                .data = beast::buffers_to_string(buffer_.data()),
            };
            buffer_.consume(buffer_.size());
            armIdle();
            server_.record([&] { server_.records[index_].messages.push_back(message); });
            if (server_.messageHandler) {
                run(server_.messageHandler(message));
            }
            if (server_.connectionMessageHandler) {
                run(server_.connectionMessageHandler(index_, message));
            }
            read();
        });
    }

    // Reads raw bytes without looking at them, only to notice the end of the connection.
    void drain()
    {
        ws_.next_layer().async_read_some(asio::buffer(scratch_), [this](boost::system::error_code ec, std::size_t) {
            if (ec) {
                ended();
                return;
            }
            drain();
        });
    }

    void pump()
    {
        if (!open_ || writing_ || queue_.empty()) {
            return;
        }
        current_ = std::move(queue_.front());
        queue_.pop_front();
        switch (current_.kind) {
        case WebSocketStep::Kind::text:
        case WebSocketStep::Kind::binary:
            writing_ = true;
            ws_.text(current_.kind == WebSocketStep::Kind::text);
            ws_.async_write(asio::buffer(current_.data), [this](boost::system::error_code ec, std::size_t) {
                writing_ = false;
                if (!ec) {
                    if (current_.done) {
                        current_.done();
                    }
                    pump();
                }
            });
            return;
        case WebSocketStep::Kind::pause:
            // The handshake's delay is long over once steps run, so its timer holds the pause.
            writing_ = true;
            delay_.expires_after(current_.wait);
            delay_.async_wait([this](boost::system::error_code ec) {
                writing_ = false;
                if (!ec && open_) {
                    if (current_.done) {
                        current_.done();
                    }
                    pump();
                }
            });
            return;
        case WebSocketStep::Kind::close:
            writing_ = true;
            ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(current_.code), current_.data),
                [this](boost::system::error_code) {
                    writing_ = false;
                    ended();
                });
            return;
        case WebSocketStep::Kind::drop:
            open_ = false;
            queue_.clear();
            drop();
            ended();
            return;
        }
    }

    void ended()
    {
        idle_.cancel();
        bool first = false;
        server_.record([&] { first = !std::exchange(server_.records[index_].ended, true); });
        if (first && upgraded_ && server_.endHandler) {
            server_.endHandler(index_);
        }
    }

    Impl& server_;
    std::size_t index_;
    Stream ws_;
    asio::steady_timer delay_;
    asio::steady_timer idle_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::request<http::string_body> request_;
    std::array<char, 4096> scratch_ {};
    std::deque<WebSocketStep> queue_;
    WebSocketStep current_;
    bool open_ = false;
    // Whether the upgrade completed (only those connections are reported to `endHandler`).
    bool upgraded_ = false;
    bool writing_ = false;
    bool silent_ = false;
};

void LocalWebSocketServer::Impl::accept()
{
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec) {
            return;
        }
        ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
        // Like a realtime service, every frame goes out at once.
        boost::system::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::size_t index = 0;
        record([&] {
            index = records.size();
            records.emplace_back();
        });
        std::shared_ptr<Connection> connection;
        if (tls) {
            connection = std::make_shared<StreamConnection<true>>(*this, std::move(socket), index);
        } else {
            connection = std::make_shared<StreamConnection<false>>(*this, std::move(socket), index);
        }
        connections.push_back(connection);
        connection->begin();
        accept();
    });
}

LocalWebSocketServer::LocalWebSocketServer()
    : LocalWebSocketServer(Options {})
{
}

LocalWebSocketServer::LocalWebSocketServer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options)))
    , secure_(impl_->options.tls.has_value())
{
}

LocalWebSocketServer::~LocalWebSocketServer()
{
    stop();
}

void LocalWebSocketServer::onConnect(std::vector<WebSocketStep> steps)
{
    impl_->connectSteps = std::move(steps);
}

void LocalWebSocketServer::onMessage(MessageHandler handler)
{
    impl_->messageHandler = std::move(handler);
}

void LocalWebSocketServer::onMessage(ConnectionMessageHandler handler)
{
    impl_->connectionMessageHandler = std::move(handler);
}

void LocalWebSocketServer::onEnd(std::function<void(std::size_t connection)> handler)
{
    impl_->endHandler = std::move(handler);
}

void LocalWebSocketServer::onHttp(HttpHandler handler)
{
    impl_->httpHandler = std::move(handler);
}

void LocalWebSocketServer::start()
{
    if (impl_->options.tls) {
        auto& context = impl_->tls.emplace(asio::ssl::context::tls_server);
        const auto& certificate = *impl_->options.tls;
        context.use_certificate_chain(asio::buffer(certificate.certificatePem));
        context.use_private_key(asio::buffer(certificate.privateKeyPem), asio::ssl::context::pem);
    }
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), impl_->options.port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    // Programs a test starts must not inherit the listening socket: one that holds it keeps the
    // port accepting (and never answering) after the server has stopped.
    ::fcntl(impl_->acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void LocalWebSocketServer::stop()
{
    if (!impl_->thread.joinable()) {
        return;
    }
    asio::post(impl_->io, [impl = impl_.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        for (const auto& connection : impl->connections) {
            connection->drop();
        }
        impl->io.stop();
    });
    impl_->thread.join();
    impl_->connections.clear();
}

Support::Url LocalWebSocketServer::url(std::string_view pathAndQuery) const
{
    const std::string text
        = std::string(secure_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
    auto parsed = Support::Url::parse(text);
    if (!parsed) {
        throw std::invalid_argument("not a path and query");
    }
    return *parsed;
}

void LocalWebSocketServer::send(std::size_t connection, std::vector<WebSocketStep> steps)
{
    asio::post(impl_->io, [impl = impl_.get(), connection, steps = std::move(steps)]() mutable {
        if (connection < impl->connections.size()) {
            impl->connections[connection]->run(std::move(steps));
        }
    });
}

std::size_t LocalWebSocketServer::connectionCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->records.size();
}

std::vector<LocalWebSocketServer::UpgradeRequest> LocalWebSocketServer::upgrades() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->upgradeRequests;
}

std::vector<Support::WebSocketMessage> LocalWebSocketServer::messages(std::size_t connection) const
{
    std::lock_guard lock(impl_->mutex);
    return connection < impl_->records.size() ? impl_->records[connection].messages
                                              : std::vector<Support::WebSocketMessage> {};
}

std::optional<std::pair<int, std::string>> LocalWebSocketServer::clientClose(std::size_t connection) const
{
    std::lock_guard lock(impl_->mutex);
    return connection < impl_->records.size() ? impl_->records[connection].clientClose : std::nullopt;
}

bool LocalWebSocketServer::hasEnded(std::size_t connection) const
{
    std::lock_guard lock(impl_->mutex);
    return connection < impl_->records.size() && impl_->records[connection].ended;
}

bool LocalWebSocketServer::waitForConnections(std::size_t count, std::chrono::milliseconds limit) const
{
    return impl_->waitUntil(limit, [&] { return impl_->records.size() >= count; });
}

bool LocalWebSocketServer::waitForUpgrades(std::size_t count, std::chrono::milliseconds limit) const
{
    return impl_->waitUntil(limit, [&] { return impl_->upgradeRequests.size() >= count; });
}

bool LocalWebSocketServer::waitForMessages(
    std::size_t connection, std::size_t count, std::chrono::milliseconds limit) const
{
    return impl_->waitUntil(limit,
        [&] { return connection < impl_->records.size() && impl_->records[connection].messages.size() >= count; });
}

bool LocalWebSocketServer::waitForEnd(std::size_t connection, std::chrono::milliseconds limit) const
{
    return impl_->waitUntil(
        limit, [&] { return connection < impl_->records.size() && impl_->records[connection].ended; });
}

std::vector<std::size_t> LocalWebSocketServer::idleEnded() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->idleEnded;
}

bool LocalWebSocketServer::waitForIdleEnds(std::size_t count, std::chrono::milliseconds limit) const
{
    return impl_->waitUntil(limit, [&] { return impl_->idleEnded.size() >= count; });
}

} // namespace TestPeers
