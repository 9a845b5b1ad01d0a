#include <Support/LocalHttpServer.h>

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace TestPeers {

std::unique_ptr<httplib::Server> makeHttpsServer(const TestCertificate& certificate)
{
    const auto read = [](const std::string& pem, auto reader) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(
            BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
        return reader(bio.get(), nullptr, nullptr, nullptr);
    };
    std::unique_ptr<X509, decltype(&X509_free)> x509(read(certificate.certificatePem, PEM_read_bio_X509), X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        read(certificate.privateKeyPem, PEM_read_bio_PrivateKey), EVP_PKEY_free);
    if (!x509 || !key) {
        throw std::runtime_error("LocalHttpServer: the certificate or its key cannot be read");
    }
    // The server's context takes references of its own.
    auto server = std::make_unique<httplib::SSLServer>(x509.get(), key.get());
    if (!server->is_valid()) {
        throw std::runtime_error("LocalHttpServer: the certificate does not fit its key");
    }
    return server;
}

class LocalHttpServer::Impl {
public:
    explicit Impl(std::unique_ptr<httplib::Server> made)
        : owned(std::move(made))
        , server(*owned)
    {
    }

    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    std::thread thread;
    std::map<std::pair<std::string, std::string>, Handler> handlers;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Request> requests;
    bool released = false;

    void serve(const httplib::Request& incoming, httplib::Response& outgoing)
    {
        Request request;
        request.method = incoming.method;
        request.path = incoming.path;
        request.target = incoming.target;
        request.body = incoming.body;
        request.remotePort = incoming.remote_port;
        for (const auto& [name, value] : incoming.headers) {
            // Bookkeeping entries that httplib adds to the received fields.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") {
                continue;
            }
            request.headers.add(name, value);
        }
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        changed.notify_all();

        auto handler = handlers.find({ request.method, request.path });
        if (handler == handlers.end() && request.method == "HEAD") {
            handler = handlers.find({ "GET", request.path });
        }
        if (handler == handlers.end()) {
            outgoing.status = 404;
            return;
        }
        write(handler->second(request), outgoing);
    }

    static void write(Reply reply, httplib::Response& outgoing)
    {
        outgoing.status = reply.status;
        std::string contentType = reply.headers.value("Content-Type").value_or("text/plain");
        Support::HttpHeaders others = reply.headers;
        others.remove("Content-Type");
        for (const auto& [name, value] : others) {
            outgoing.headers.emplace(name, value);
        }
        if (!reply.chunks.empty()) {
            auto shared = std::make_shared<Reply>(std::move(reply));
            auto next = std::make_shared<std::size_t>(0);
            outgoing.set_chunked_content_provider(contentType, [shared, next](std::size_t, httplib::DataSink& sink) {
                while (*next < shared->chunks.size() && shared->chunks[*next].empty()) {
                    ++*next;
                }
                if (*next < shared->chunks.size()) {
                    const std::size_t index = (*next)++;
                    if (shared->beforeChunk) {
                        shared->beforeChunk(index);
                    }
                    sink.write(shared->chunks[index].data(), shared->chunks[index].size());
                    return true;
                }
                if (shared->ending == Ending::dropConnection) {
                    return false;
                }
                sink.done();
                return true;
            });
            return;
        }
        if (reply.endsWithClose) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            outgoing.set_content_provider(contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    // Refusing to go on closes the connection, which ends a body without a length.
                    return false;
                }
                sink.write(body->data() + offset, std::min<std::size_t>(body->size() - offset, 16 * 1024));
                return true;
            });
            return;
        }
        if (reply.ending == Ending::dropConnection) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            outgoing.set_content_provider(
                body->size(), contentType, [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        sink.write(body->data(), body->size() / 2);
                    }
                    return false;
                });
            return;
        }
        if (!reply.body.empty() || reply.headers.contains("Content-Type")) {
            outgoing.set_content(reply.body, contentType);
        }
    }
};

LocalHttpServer::LocalHttpServer()
    : LocalHttpServer(std::make_unique<httplib::Server>(), false)
{
}

LocalHttpServer::LocalHttpServer(const TestCertificate& certificate)
    : LocalHttpServer(makeHttpsServer(certificate), true)
{
}

LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server, bool https)
    : impl_(std::make_unique<Impl>(std::move(server)))
    , https_(https)
{
    impl_->server.set_keep_alive_max_count(1000);
    impl_->server.set_keep_alive_timeout(2);
    // Replies go out in several writes; without this, delayed acknowledgements add ~40 ms each.
    impl_->server.set_tcp_nodelay(true);
    auto serve = [impl = impl_.get()](
                     const httplib::Request& request, httplib::Response& response) { impl->serve(request, response); };
    impl_->server.Get(".*", serve);
    impl_->server.Post(".*", serve);
    impl_->server.Put(".*", serve);
    impl_->server.Patch(".*", serve);
    impl_->server.Delete(".*", serve);
    impl_->server.Options(".*", serve);
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

void LocalHttpServer::on(std::string method, std::string path, Handler handler)
{
    impl_->handlers[{ std::move(method), std::move(path) }] = std::move(handler);
}

void LocalHttpServer::start()
{
    const int port = impl_->server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        throw std::runtime_error("LocalHttpServer could not bind 127.0.0.1");
    }
    port_ = static_cast<std::uint16_t>(port);
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; connections made before that wait in
    // the listen backlog.
    while (!impl_->server.is_running()) {
        std::this_thread::yield();
    }
}

void LocalHttpServer::stop()
{
    if (!impl_->thread.joinable()) {
        return;
    }
    release();
    impl_->server.stop();
    impl_->thread.join();
}

Support::Url LocalHttpServer::url(std::string_view pathAndQuery) const
{
    auto url = Support::Url::parse(
        std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery));
    if (!url) {
        throw std::invalid_argument("LocalHttpServer::url: not a path");
    }
    return *url;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t LocalHttpServer::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

bool LocalHttpServer::waitUntilReleased(std::chrono::milliseconds limit)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->released; });
}

void LocalHttpServer::release()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->released = true;
    }
    impl_->changed.notify_all();
}

bool LocalHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->requests.size() >= count; });
}

} // namespace TestPeers
