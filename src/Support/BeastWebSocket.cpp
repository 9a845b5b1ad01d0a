// The only translation unit that includes Beast and Asio: they are slow to compile.
#include <Support/BeastWebSocket.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace Support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

struct BeastWebSocket::TlsConfiguration {
    asio::ssl::context context { asio::ssl::context::tls_client };
};

// The reader thread's side of a socket. Everything below `run()` happens on that thread;
// the public members only post work to it.
class BeastWebSocket::Session {
public:
    virtual ~Session() = default;
    virtual void start(Handlers handlers) = 0;
    virtual void send(WebSocketMessage message, SendCompletion completion) = 0;
    virtual void ping(std::string payload, SendCompletion completion) = 0;
    virtual void close(int code, std::string reason) = 0;
    virtual std::optional<WebSocketClosure> closure() const = 0;
    // The reader thread's body: returns once shutdown() was called.
    virtual void run() = 0;
    // From any thread: no handler is called from now on, and run() returns soon.
    virtual void shutdown() = 0;
};

namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Fields the upgrade sets itself; a caller's value for them would break the handshake.
bool isUpgradeField(std::string_view name)
{
    for (std::string_view own :
        { "Host", "Upgrade", "Connection", "Sec-WebSocket-Key", "Sec-WebSocket-Version", "Sec-WebSocket-Extensions" }) {
        if (equalsIgnoringAsciiCase(name, own)) {
            return true;
        }
    }
    return false;
}

bool hasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool isIpAddress(const std::string& host)
{
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// Codes that may travel in a close frame (RFC 6455, 7.4.1 and 7.4.2).
bool isSendableCloseCode(int code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

// A close frame's reason holds at most 123 bytes; cut before a UTF-8 sequence that would not fit.
std::string fittingCloseReason(std::string reason)
{
    constexpr std::size_t limit = 123;
    if (reason.size() <= limit) {
        return reason;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    reason.resize(cut);
    return reason;
}

WebSocketError socketClosedError()
{
    return WebSocketError(HttpErrorCode::cancelled, "The socket was closed before the message was sent.");
}

std::shared_ptr<BeastWebSocket::TlsConfiguration> makeTlsConfiguration(const BeastWebSocket::Options& options)
{
    auto tls = std::make_shared<BeastWebSocket::TlsConfiguration>();
    boost::system::error_code ec;
    // Without the system's store every verification fails, which is the safe outcome.
    tls->context.set_default_verify_paths(ec);
    tls->context.set_verify_mode(asio::ssl::verify_peer);
    SSL_CTX_set_min_proto_version(tls->context.native_handle(), TLS1_2_VERSION);
    if (options.extraTrustedCertificates) {
        tls->context.load_verify_file(options.extraTrustedCertificates->string(), ec);
        if (ec) {
            throw WebSocketError(
                HttpErrorCode::secureConnectionFailed, "The file of trusted certificates could not be read.");
        }
    }
    return tls;
}

template <bool Tls> class StreamSession final : public BeastWebSocket::Session {
    using Next = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;
    using Stream = websocket::stream<Next>;

public:
    StreamSession(WebSocketRequest request, BeastWebSocket::Options options,
        std::shared_ptr<BeastWebSocket::TlsConfiguration> tls)
        : work_(asio::make_work_guard(io_))
        , request_(std::move(request))
        , closeTimeout_(options.closeTimeout)
        , tls_(std::move(tls))
        , resolver_(io_)
        , ws_(makeStream())
        , openTimer_(io_)
        , closeTimer_(io_)
    {
    }

    void start(WebSocket::Handlers handlers) override
    {
        asio::post(io_, [this, handlers = std::move(handlers)]() mutable { startOnThread(std::move(handlers)); });
    }

    void send(WebSocketMessage message, WebSocket::SendCompletion completion) override
    {
        asio::post(io_, [this, message = std::move(message), completion = std::move(completion)]() mutable {
            sendOnThread(std::move(message), std::move(completion));
        });
    }

    void ping(std::string payload, WebSocket::SendCompletion completion) override
    {
        asio::post(io_, [this, payload = std::move(payload), completion = std::move(completion)]() mutable {
            pingOnThread(std::move(payload), std::move(completion));
        });
    }

    void close(int code, std::string reason) override
    {
        asio::post(io_, [this, code, reason = std::move(reason)]() mutable { closeOnThread(code, std::move(reason)); });
    }

    std::optional<WebSocketClosure> closure() const override
    {
        std::lock_guard lock(closureMutex_);
        return closure_;
    }

    void run() override { io_.run(); }

    void shutdown() override
    {
        destroyed_ = true;
        io_.stop();
    }

private:
    enum class Phase { created, connecting, open, closing, closed };
    enum class Stage { resolve, connect, tls, upgrade };

    struct Outgoing {
        enum class Kind { text, binary, ping, close };
        Kind kind = Kind::text;
        std::string data;
        int code = WebSocketCloseCode::normalClosure;
        WebSocket::SendCompletion completion;
    };

    Stream makeStream()
    {
        if constexpr (Tls) {
            return Stream(io_, tls_->context);
        } else {
            return Stream(io_);
        }
    }

    // --- Handlers -------------------------------------------------------------------------

    template <class Function, class... Args> void notify(const Function& function, Args&&... args)
    {
        if (function && !destroyed_) {
            function(std::forward<Args>(args)...);
        }
    }

    void complete(WebSocket::SendCompletion& completion, std::optional<WebSocketError> error)
    {
        auto taken = std::exchange(completion, {});
        notify(taken, std::move(error));
    }

    // --- Opening --------------------------------------------------------------------------

    void startOnThread(WebSocket::Handlers handlers)
    {
        handlers_ = std::move(handlers);
        started_ = true;
        if (phase_ == Phase::closed) {
            // Closed before it was started.
            deliverClose();
            return;
        }
        phase_ = Phase::connecting;
        openTimer_.expires_after(request_.timeout);
        openTimer_.async_wait([this](boost::system::error_code ec) {
            if (!ec && phase_ == Phase::connecting) {
                timedOut_ = true;
                abortConnection();
            }
        });
        const auto port = request_.url.effectivePort().value_or(Tls ? 443 : 80);
        resolver_.async_resolve(request_.url.host(), std::to_string(port),
            [this](boost::system::error_code ec, const tcp::resolver::results_type& results) {
                if (ec || openingAbandoned()) {
                    failOpening(Stage::resolve, ec);
                    return;
                }
                beast::get_lowest_layer(ws_).async_connect(
                    results, [this](boost::system::error_code ec, const tcp::endpoint&) { connected(ec); });
            });
    }

    bool openingAbandoned() const { return timedOut_ || cancelled_; }

    void connected(boost::system::error_code ec)
    {
        if (ec || openingAbandoned()) {
            failOpening(Stage::connect, ec);
            return;
        }
        // Frames are small and wanted at once (a session update, then audio, a rewrite
        // request): none waits for the acknowledgement of the one before.
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        if constexpr (Tls) {
            auto& tls = ws_.next_layer();
            const auto& host = request_.url.host();
            // SNI names a host, never an address (RFC 6066).
            if (!isIpAddress(host) && !SSL_set_tlsext_host_name(tls.native_handle(), host.c_str())) {
                failOpening(Stage::tls, {});
                return;
            }
            tls.set_verify_mode(asio::ssl::verify_peer);
            tls.set_verify_callback([this, matchesHost = asio::ssl::host_name_verification(host)](
                                        bool preverified, asio::ssl::verify_context& context) mutable {
                const bool accepted = matchesHost(preverified, context);
                if (preverified && !accepted) {
                    // A trusted chain for another name: say so, rather than OpenSSL's "unspecified".
                    hostMismatch_ = true;
                    X509_STORE_CTX_set_error(context.native_handle(), X509_V_ERR_HOSTNAME_MISMATCH);
                }
                return accepted;
            });
            tls.async_handshake(asio::ssl::stream_base::client, [this](boost::system::error_code ec) {
                if (ec || openingAbandoned()) {
                    failOpening(Stage::tls, ec);
                    return;
                }
                upgrade();
            });
        } else {
            upgrade();
        }
    }

    void upgrade()
    {
        ws_.read_message_max(request_.maxMessageBytes);
        ws_.set_option(
            websocket::stream_base::decorator([headers = request_.headers](websocket::request_type& upgrade) {
                for (const auto& [name, value] : headers) {
                    if (!isUpgradeField(name)) {
                        upgrade.insert(name, value);
                    }
                }
            }));
        ws_.async_handshake(response_, hostField(), request_.url.requestTarget(), [this](boost::system::error_code ec) {
            if (ec || openingAbandoned()) {
                failOpening(Stage::upgrade, ec);
                return;
            }
            opened();
        });
    }

    std::string hostField() const
    {
        const auto& url = request_.url;
        std::string host = url.host().find(':') != std::string::npos ? "[" + url.host() + "]" : url.host();
        if (url.port() && *url.port() != (Tls ? 443 : 80)) {
            host += ":" + std::to_string(*url.port());
        }
        return host;
    }

    void opened()
    {
        openTimer_.cancel();
        phase_ = Phase::open;
        notify(handlers_.onOpen);
        if (phase_ != Phase::open || destroyed_) {
            return;
        }
        // Runs inside the read: pings of the peer are answered by the stream itself.
        ws_.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::pong && phase_ != Phase::closed) {
                notify(handlers_.onPong, std::string(payload.data(), payload.size()));
            }
        });
        read();
        pumpWrites();
    }

    void failOpening(Stage stage, boost::system::error_code ec)
    {
        if (phase_ == Phase::closed) {
            return;
        }
        finish(WebSocketClosure {
            .code = WebSocketCloseCode::abnormalClosure, .reason = {}, .error = openingError(stage, ec) });
    }

    WebSocketError openingError(Stage stage, boost::system::error_code ec)
    {
        if (timedOut_) {
            return WebSocketError(HttpErrorCode::timedOut);
        }
        if (cancelled_) {
            return WebSocketError(HttpErrorCode::cancelled);
        }
        switch (stage) {
        case Stage::resolve:
            return WebSocketError(HttpErrorCode::cannotFindHost);
        case Stage::connect:
            return WebSocketError(HttpErrorCode::cannotConnectToHost);
        case Stage::tls:
            return tlsError();
        case Stage::upgrade:
            if (ec == websocket::error::upgrade_declined) {
                const int status = static_cast<int>(response_.result_int());
                return WebSocketError(HttpErrorCode::badServerResponse,
                    fmt::format("The server declined the websocket upgrade (HTTP {}).", status), status);
            }
            return WebSocketError(HttpErrorCode::badServerResponse);
        }
        return WebSocketError(HttpErrorCode::unknown);
    }

    WebSocketError tlsError()
    {
        if constexpr (Tls) {
            if (hostMismatch_) {
                return WebSocketError(
                    HttpErrorCode::secureConnectionFailed, "The server's certificate does not match its host name.");
            }
            const long verification = SSL_get_verify_result(ws_.next_layer().native_handle());
            if (verification != X509_V_OK) {
                return WebSocketError(HttpErrorCode::secureConnectionFailed,
                    fmt::format(
                        "The server's certificate is not trusted ({}).", X509_verify_cert_error_string(verification)));
            }
        }
        return WebSocketError(HttpErrorCode::secureConnectionFailed);
    }

    // --- Reading --------------------------------------------------------------------------

    void read()
    {
        ws_.async_read(buffer_, [this](boost::system::error_code ec, std::size_t) {
            if (ec) {
                readEnded(ec);
                return;
            }
            WebSocketMessage message {
                .kind = ws_.got_text() ? WebSocketMessage::Kind::text : WebSocketMessage::Kind::binary,
                .data = beast::buffers_to_string(buffer_.data()),
            };
            buffer_.consume(buffer_.size());
            if (phase_ == Phase::closed) {
                return;
            }
            notify(handlers_.onMessage, std::move(message));
            if (phase_ != Phase::closed && !destroyed_) {
                read();
            }
        });
    }

    void readEnded(boost::system::error_code ec)
    {
        if (phase_ == Phase::closed) {
            return;
        }
        if (ec == websocket::error::closed) {
            finishWithPeerReason();
            return;
        }
        if (ec == websocket::error::message_too_big) {
            finish(WebSocketClosure { .code = WebSocketCloseCode::messageTooBig,
                .reason = {},
                .error = WebSocketError(
                    HttpErrorCode::dataLengthExceedsMaximum, "A message was longer than the connection accepts.") });
            return;
        }
        if (abortedLocally_) {
            finish(
                WebSocketClosure { .code = WebSocketCloseCode::abnormalClosure, .reason = {}, .error = std::nullopt });
            return;
        }
        finish(WebSocketClosure { .code = WebSocketCloseCode::abnormalClosure,
            .reason = {},
            .error = WebSocketError(HttpErrorCode::networkConnectionLost) });
    }

    void finishWithPeerReason()
    {
        const auto& reason = ws_.reason();
        const int code = reason.code == websocket::close_code::none ? WebSocketCloseCode::noStatusReceived
                                                                    : static_cast<int>(reason.code);
        finish(WebSocketClosure {
            .code = code, .reason = std::string(reason.reason.data(), reason.reason.size()), .error = std::nullopt });
    }

    // --- Writing and closing --------------------------------------------------------------

    void sendOnThread(WebSocketMessage message, WebSocket::SendCompletion completion)
    {
        if (closeRequested_ || phase_ == Phase::closed) {
            complete(completion, socketClosedError());
            return;
        }
        outgoing_.push_back(Outgoing {
            .kind = message.kind == WebSocketMessage::Kind::text ? Outgoing::Kind::text : Outgoing::Kind::binary,
            .data = std::move(message.data),
            .code = 0,
            .completion = std::move(completion),
        });
        pumpWrites();
    }

    void pingOnThread(std::string payload, WebSocket::SendCompletion completion)
    {
        if (closeRequested_ || phase_ == Phase::closed) {
            complete(completion, socketClosedError());
            return;
        }
        constexpr std::size_t pingPayloadLimit = 125;
        if (payload.size() > pingPayloadLimit) {
            payload.resize(pingPayloadLimit);
        }
        outgoing_.push_back(Outgoing {
            .kind = Outgoing::Kind::ping,
            .data = std::move(payload),
            .code = 0,
            .completion = std::move(completion),
        });
        pumpWrites();
    }

    void closeOnThread(int code, std::string reason)
    {
        if (closeRequested_ || phase_ == Phase::closed) {
            return;
        }
        closeRequested_ = true;
        switch (phase_) {
        case Phase::created:
            finish(WebSocketClosure { .code = WebSocketCloseCode::abnormalClosure,
                .reason = {},
                .error = WebSocketError(HttpErrorCode::cancelled) });
            return;
        case Phase::connecting:
            cancelled_ = true;
            abortConnection();
            return;
        case Phase::open:
            outgoing_.push_back(Outgoing { .kind = Outgoing::Kind::close,
                .data = fittingCloseReason(std::move(reason)),
                .code = code,
                .completion = {} });
            pumpWrites();
            return;
        case Phase::closing:
        case Phase::closed:
            return;
        }
    }

    void pumpWrites()
    {
        if (phase_ != Phase::open || inFlight_ || outgoing_.empty()) {
            return;
        }
        inFlight_ = std::move(outgoing_.front());
        outgoing_.pop_front();
        if (inFlight_->kind == Outgoing::Kind::close) {
            startClosing();
            return;
        }
        if (inFlight_->kind == Outgoing::Kind::ping) {
            ws_.async_ping(websocket::ping_data(inFlight_->data.data(), inFlight_->data.size()),
                [this](boost::system::error_code ec) { written(ec); });
            return;
        }
        ws_.text(inFlight_->kind == Outgoing::Kind::text);
        ws_.async_write(
            asio::buffer(inFlight_->data), [this](boost::system::error_code ec, std::size_t) { written(ec); });
    }

    // The frame in flight has been written, or its write failed.
    void written(boost::system::error_code ec)
    {
        auto completion = std::exchange(inFlight_->completion, {});
        inFlight_.reset();
        if (ec) {
            auto error = WebSocketError(HttpErrorCode::networkConnectionLost);
            complete(completion, error);
            if (phase_ != Phase::closed && !abortedLocally_) {
                finish(WebSocketClosure { .code = WebSocketCloseCode::abnormalClosure, .reason = {}, .error = error });
            }
            return;
        }
        complete(completion, std::nullopt);
        pumpWrites();
    }

    void startClosing()
    {
        phase_ = Phase::closing;
        const int code = inFlight_->code;
        if (!isSendableCloseCode(code)) {
            inFlight_.reset();
            abortedLocally_ = true;
            abortConnection();
            return;
        }
        closeTimer_.expires_after(closeTimeout_);
        // Also bounds the teardown that may follow the handshake (a TLS shutdown the peer ignores).
        closeTimer_.async_wait([this](boost::system::error_code ec) {
            if (!ec) {
                abortedLocally_ = true;
                abortConnection();
            }
        });
        websocket::close_reason reason(static_cast<websocket::close_code>(code), inFlight_->data);
        ws_.async_close(reason, [this](boost::system::error_code ec) {
            inFlight_.reset();
            closeTimer_.cancel();
            if (phase_ == Phase::closed) {
                return;
            }
            if (ec) {
                abortedLocally_ = true;
                abortConnection();
                return;
            }
            finishWithPeerReason();
        });
    }

    void abortConnection()
    {
        resolver_.cancel();
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    // --- The end --------------------------------------------------------------------------

    void finish(WebSocketClosure closure)
    {
        if (phase_ == Phase::closed) {
            return;
        }
        phase_ = Phase::closed;
        openTimer_.cancel();
        if (closure.error) {
            abortConnection();
        }
        const WebSocketError unsent = closure.error ? *closure.error : socketClosedError();
        pendingClosure_ = std::move(closure);
        // The write in flight keeps its bytes until its operation ends; its caller hears now,
        // so that every completion comes before onClose.
        if (inFlight_) {
            complete(inFlight_->completion, unsent);
        }
        auto queued = std::exchange(outgoing_, {});
        for (auto& item : queued) {
            complete(item.completion, unsent);
        }
        if (started_) {
            deliverClose();
        }
    }

    void deliverClose()
    {
        {
            std::lock_guard lock(closureMutex_);
            closure_ = pendingClosure_;
        }
        notify(handlers_.onClose, *pendingClosure_);
    }

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    WebSocketRequest request_;
    std::chrono::milliseconds closeTimeout_;
    std::shared_ptr<BeastWebSocket::TlsConfiguration> tls_;
    tcp::resolver resolver_;
    Stream ws_;
    asio::steady_timer openTimer_;
    asio::steady_timer closeTimer_;
    beast::flat_buffer buffer_;
    websocket::response_type response_;

    WebSocket::Handlers handlers_;
    Phase phase_ = Phase::created;
    bool started_ = false;
    bool timedOut_ = false;
    bool cancelled_ = false;
    bool closeRequested_ = false;
    bool abortedLocally_ = false;
    bool hostMismatch_ = false;
    std::deque<Outgoing> outgoing_;
    std::optional<Outgoing> inFlight_;
    std::optional<WebSocketClosure> pendingClosure_;
    std::atomic<bool> destroyed_ { false };

    mutable std::mutex closureMutex_;
    std::optional<WebSocketClosure> closure_;
};

void validate(const WebSocketRequest& request)
{
    const auto& url = request.url;
    if (url.empty() || !url.hasAuthority() || url.host().empty()) {
        throw WebSocketError(HttpErrorCode::badURL);
    }
    if (url.scheme() != "ws" && url.scheme() != "wss") {
        throw WebSocketError(HttpErrorCode::unsupportedURL);
    }
    if (url.scheme() == "ws" && request.headers.contains("Authorization") && !isLoopbackHost(url.host())) {
        throw WebSocketError(WebSocketErrorCode::insecureConnection);
    }
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || hasLineBreakOrNul(name) || hasLineBreakOrNul(value)) {
            throw std::invalid_argument("websocket header field with a line break");
        }
    }
}

std::shared_ptr<BeastWebSocket::Session> makeSession(const WebSocketRequest& request,
    const BeastWebSocket::Options& options, std::shared_ptr<BeastWebSocket::TlsConfiguration> tls)
{
    validate(request);
    if (request.url.scheme() == "wss") {
        if (!tls) {
            tls = makeTlsConfiguration(options);
        }
        return std::make_shared<StreamSession<true>>(request, options, std::move(tls));
    }
    return std::make_shared<StreamSession<false>>(request, options, nullptr);
}

} // namespace

BeastWebSocket::BeastWebSocket(std::shared_ptr<Session> session)
    : session_(std::move(session))
{
}

std::shared_ptr<BeastWebSocket> BeastWebSocket::create(const WebSocketRequest& request, const Options& options)
{
    return std::shared_ptr<BeastWebSocket>(new BeastWebSocket(makeSession(request, options, nullptr)));
}

std::shared_ptr<BeastWebSocket> BeastWebSocket::create(const WebSocketRequest& request)
{
    return create(request, Options {});
}

WebSocketFactory BeastWebSocket::factory(Options options)
{
    // Reading the system's authorities takes tens of milliseconds: done for the first wss socket
    // (made off the UI thread), not when the factory is made.
    struct SharedTls {
        std::mutex mutex;
        std::shared_ptr<TlsConfiguration> configuration;
    };
    auto shared = std::make_shared<SharedTls>();
    return [options = std::move(options), shared](const WebSocketRequest& request) {
        std::shared_ptr<TlsConfiguration> tls;
        if (request.url.scheme() == "wss") {
            std::lock_guard lock(shared->mutex);
            if (!shared->configuration) {
                shared->configuration = makeTlsConfiguration(options);
            }
            tls = shared->configuration;
        }
        return std::shared_ptr<WebSocket>(new BeastWebSocket(makeSession(request, options, std::move(tls))));
    };
}

WebSocketFactory BeastWebSocket::factory()
{
    return factory(Options {});
}

BeastWebSocket::~BeastWebSocket()
{
    session_->shutdown();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            // Released from inside one of its own handlers: the thread holds the session and
            // ends by itself once that handler returns.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void BeastWebSocket::start(Handlers handlers)
{
    if (started_.exchange(true)) {
        return;
    }
    session_->start(std::move(handlers));
    thread_ = std::thread([session = session_] { session->run(); });
}

void BeastWebSocket::sendText(std::string text, SendCompletion completion)
{
    session_->send(
        WebSocketMessage { .kind = WebSocketMessage::Kind::text, .data = std::move(text) }, std::move(completion));
}

void BeastWebSocket::sendBinary(std::string bytes, SendCompletion completion)
{
    session_->send(
        WebSocketMessage { .kind = WebSocketMessage::Kind::binary, .data = std::move(bytes) }, std::move(completion));
}

void BeastWebSocket::ping(std::string payload, SendCompletion completion)
{
    session_->ping(std::move(payload), std::move(completion));
}

void BeastWebSocket::close(int code, std::string reason)
{
    session_->close(code, std::move(reason));
}

std::optional<WebSocketClosure> BeastWebSocket::closure() const
{
    return session_->closure();
}

} // namespace Support
