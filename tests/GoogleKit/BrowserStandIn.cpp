#include "GoogleKit/BrowserStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace GoogleKitTests {

namespace {

int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit { 10, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

} // namespace

std::string exchangeWithListener(std::uint16_t port, const std::vector<std::string>& pieces, bool finishSending)
{
    const int fd = connectTo(port);
    if (fd < 0)
        throw std::runtime_error("the listener refused the connection");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::size_t sent = 0;
        while (sent < pieces[i].size()) {
            const auto n = ::send(fd, pieces[i].data() + sent, pieces[i].size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    }
    if (finishSending)
        ::shutdown(fd, SHUT_WR);
    std::string received;
    char buffer[4096];
    while (true) {
        const auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return received;
}

std::string getFromListener(std::uint16_t port, const std::string& target)
{
    return exchangeWithListener(port,
        { "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
            + "\r\nUser-Agent: stand-in\r\nAccept: text/html\r\n\r\n" });
}

bool somethingListensOn(std::uint16_t port)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int connectionErrorTo(const std::string& address, std::uint16_t port)
{
    sockaddr_storage storage {};
    socklen_t size = 0;
    const auto percent = address.find('%');
    const auto host = address.substr(0, percent);
    if (auto* v4 = reinterpret_cast<sockaddr_in*>(&storage); ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        size = sizeof *v4;
    } else if (auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
               ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        if (percent != std::string::npos)
            v6->sin6_scope_id = ::if_nametoindex(address.substr(percent + 1).c_str());
        size = sizeof *v6;
    } else {
        throw std::invalid_argument("not an address: " + address);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), size) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd wait { fd, POLLOUT, 0 };
            if (::poll(&wait, 1, 2000) == 1) {
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            } else {
                error = ETIMEDOUT;
            }
        }
    }
    ::close(fd);
    return error;
}

std::vector<std::pair<std::string, std::string>> otherAddressesOfThisMachine()
{
    std::vector<std::pair<std::string, std::string>> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        throw std::runtime_error("getifaddrs() failed");
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        std::string address;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (ntohl(v4->sin_addr.s_addr) == INADDR_LOOPBACK)
                continue;
            address = ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            address = ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            if (v6->sin6_scope_id != 0)
                address += std::string("%") + entry->ifa_name;
        } else {
            continue;
        }
        addresses.emplace_back(std::move(address), entry->ifa_name);
    }
    ::freeifaddrs(list);
    return addresses;
}

TakenPort::TakenPort()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("could not take a port");
    }
    port_ = ntohs(address.sin_port);
}

TakenPort::~TakenPort()
{
    ::close(fd_);
}

} // namespace GoogleKitTests
