// The only translation unit that includes Asio: its headers cost seconds per file.
#include "GoogleKit/LoopbackRedirectServer.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "GoogleKit/GoogleAuthError.h"

namespace GoogleKit {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t chunkLimit = 8192;
constexpr std::size_t headLimit = 16384;

struct Connection {
    explicit Connection(asio::io_context& context)
        : socket(context)
    {
    }
    tcp::socket socket;
    std::string buffer;
    std::array<char, chunkLimit> chunk {};
};

} // namespace

class LoopbackRedirectServer::Impl : public std::enable_shared_from_this<Impl> {
public:
    Impl(std::string expectedState, std::shared_ptr<Support::Clock> clock, std::uint16_t port)
        : expectedState_(std::move(expectedState))
        , clock_(std::move(clock))
        , port_(port)
        , acceptor_(context_)
    {
    }

    std::uint16_t start()
    {
        {
            std::lock_guard guard(mutex_);
            if (stopped_)
                throw GoogleAuthError::network("listener_cancelled");
        }
        boost::system::error_code error;
        const tcp::endpoint loopback(asio::ip::address_v4::loopback(), port_);
        acceptor_.open(loopback.protocol(), error);
        if (!error)
            acceptor_.bind(loopback, error);
        if (!error)
            acceptor_.listen(asio::socket_base::max_listen_connections, error);
        if (error) {
            acceptor_.close(error);
            throw GoogleAuthError::network("listener_failed");
        }
        const auto port = acceptor_.local_endpoint(error).port();
        accept();
        std::lock_guard guard(mutex_);
        if (stopped_) {
            acceptor_.close(error);
            throw GoogleAuthError::network("listener_cancelled");
        }
        thread_ = std::thread([self = shared_from_this()] { self->context_.run(); });
        return port;
    }

    LoopbackOutcome waitForCallback(double timeoutSeconds, std::stop_token stop)
    {
        const auto deadline = clock_->monotonicNow()
            + std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(timeoutSeconds));
        auto jumps = clock_->observeJumps([this] {
            std::lock_guard guard(mutex_);
            woken_.notify_all();
        });
        std::stop_callback onStop(stop, [this] {
            std::lock_guard guard(mutex_);
            woken_.notify_all();
        });

        std::unique_lock lock(mutex_);
        if (pending_)
            return *std::exchange(pending_, std::nullopt);
        if (stopped_)
            throw GoogleOperationCancelled();
        waiting_ = true;
        while (true) {
            if (handedOver_) {
                waiting_ = false;
                return *std::exchange(handedOver_, std::nullopt);
            }
            if (stopped_ || stop.stop_requested()) {
                waiting_ = false;
                throw GoogleOperationCancelled();
            }
            if (clock_->monotonicNow() >= deadline) {
                waiting_ = false;
                throw GoogleAuthError::network("timeout");
            }
            clock_->waitForDeadline(woken_, lock, deadline);
        }
    }

    void stop()
    {
        std::vector<std::shared_ptr<Connection>> open;
        {
            std::lock_guard guard(mutex_);
            if (stopped_)
                return;
            stopped_ = true;
            open.swap(connections_);
        }
        woken_.notify_all();
        if (thread_.joinable()) {
            asio::post(context_, [this, open] {
                boost::system::error_code ignored;
                for (const auto& connection : open)
                    connection->socket.close(ignored);
                acceptor_.close(ignored);
                context_.stop();
            });
            thread_.join();
        } else {
            boost::system::error_code ignored;
            acceptor_.close(ignored);
        }
    }

private:
    void accept()
    {
        auto connection = std::make_shared<Connection>(context_);
        acceptor_.async_accept(
            connection->socket, [weak = weak_from_this(), connection](const boost::system::error_code& error) {
                auto self = weak.lock();
                if (!self || error)
                    return;
                {
                    std::lock_guard guard(self->mutex_);
                    if (self->stopped_)
                        return;
                    self->connections_.push_back(connection);
                }
                self->receive(connection);
                self->accept();
            });
    }

    void receive(const std::shared_ptr<Connection>& connection)
    {
        connection->socket.async_read_some(asio::buffer(connection->chunk),
            [weak = weak_from_this(), connection](const boost::system::error_code& error, std::size_t size) {
                auto self = weak.lock();
                if (!self)
                    return;
                connection->buffer.append(connection->chunk.data(), size);
                // An error or the peer's early close drops the connection without a reply, even
                // when the head is complete.
                if (error) {
                    self->close(connection);
                    return;
                }
                if (connection->buffer.find("\r\n\r\n") != std::string::npos) {
                    self->handle(connection);
                    return;
                }
                if (connection->buffer.size() > headLimit) {
                    self->close(connection);
                    return;
                }
                self->receive(connection);
            });
    }

    void handle(const std::shared_ptr<Connection>& connection)
    {
        const auto& buffer = connection->buffer;
        const auto lineEnd = buffer.find("\r\n");
        const auto line = std::string_view(buffer).substr(0, lineEnd);
        auto reply = LoopbackReplies::respond(LoopbackCallbackParse::parse(line), expectedState_);
        auto bytes = std::make_shared<std::string>(std::move(reply.bytes));
        asio::async_write(connection->socket, asio::buffer(*bytes),
            [weak = weak_from_this(), connection, bytes](const boost::system::error_code&, std::size_t) {
                if (auto self = weak.lock())
                    self->close(connection);
            });
        if (reply.delivered)
            deliver(std::move(*reply.delivered));
    }

    void close(const std::shared_ptr<Connection>& connection)
    {
        boost::system::error_code ignored;
        connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
        connection->socket.close(ignored);
        std::lock_guard guard(mutex_);
        std::erase(connections_, connection);
    }

    void deliver(LoopbackOutcome outcome)
    {
        {
            std::lock_guard guard(mutex_);
            if (stopped_)
                return;
            if (waiting_ && !handedOver_) {
                handedOver_ = std::move(outcome);
            } else {
                if (!pending_ && !handedOver_)
                    pending_ = std::move(outcome);
                return;
            }
        }
        woken_.notify_all();
    }

    const std::string expectedState_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::uint16_t port_;
    asio::io_context context_;
    tcp::acceptor acceptor_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable woken_;
    // The hand-over's three states: nothing yet; `pending_` (nobody waiting yet); `waiting_`
    // (a waiter registered, to which `handedOver_` passes the outcome).
    std::optional<LoopbackOutcome> pending_;
    bool waiting_ = false;
    std::optional<LoopbackOutcome> handedOver_;
    std::vector<std::shared_ptr<Connection>> connections_;
    bool stopped_ = false;
};

LoopbackRedirectServer::LoopbackRedirectServer(
    std::string expectedState, std::shared_ptr<Support::Clock> clock, std::uint16_t port)
    : impl_(std::make_shared<Impl>(std::move(expectedState), std::move(clock), port))
{
}

LoopbackRedirectServer::~LoopbackRedirectServer()
{
    impl_->stop();
}

std::uint16_t LoopbackRedirectServer::start()
{
    return impl_->start();
}

LoopbackOutcome LoopbackRedirectServer::waitForCallback(double timeoutSeconds, std::stop_token stop)
{
    return impl_->waitForCallback(timeoutSeconds, std::move(stop));
}

void LoopbackRedirectServer::stop()
{
    impl_->stop();
}

} // namespace GoogleKit
