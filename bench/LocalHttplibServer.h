#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <httplib.h>

// A cpp-httplib server on 127.0.0.1 and a free port, serving on a thread of its own from
// construction until destruction, with the routes `routes` sets up; plain http, or https through
// an httplib::SSLServer (TestPeers::makeHttpsServer).
class LocalHttplibServer {
public:
    explicit LocalHttplibServer(const std::function<void(httplib::Server&)>& routes)
        : server_(std::make_unique<httplib::Server>())
    {
        serve(routes);
    }
    // Serves through `server`: an httplib::SSLServer serves https.
    LocalHttplibServer(std::unique_ptr<httplib::Server> server, const std::function<void(httplib::Server&)>& routes)
        : server_(std::move(server))
        , scheme_(dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr ? "https" : "http")
    {
        serve(routes);
    }
    ~LocalHttplibServer()
    {
        server_->stop();
        thread_.join();
    }
    LocalHttplibServer(const LocalHttplibServer&) = delete;
    LocalHttplibServer& operator=(const LocalHttplibServer&) = delete;

    // "http://127.0.0.1:<port>" ("https://…" with a certificate) followed by `path`.
    std::string url(const std::string& path) const { return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve(const std::function<void(httplib::Server&)>& routes)
    {
        routes(*server_);
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            throw std::runtime_error("cannot bind 127.0.0.1");
        }
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) {
            std::this_thread::yield();
        }
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    std::thread thread_;
    int port_ = 0;
};
