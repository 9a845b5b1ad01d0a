#include "Platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QObject>

#include <fmt/format.h>

#include "Support/Log.h"

namespace Platform {

namespace {

constexpr int handOffTimeoutMs = 2000;

// Whether others may add to or rename entries of the folder (the sticky /tmp included): a folder
// of ours found there may have been made, or filled, by someone else.
bool isSharedFolder(const std::filesystem::path& folder)
{
    struct stat info { };
    return ::stat(folder.c_str(), &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0;
}

} // namespace

std::optional<std::string> SingleInstance::prepareFolder(const std::filesystem::path& socket)
{
    const auto folder = socket.parent_path();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return fmt::format("cannot make it: {}", std::strerror(errno));
    }
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0) {
        return fmt::format("cannot read it: {}", std::strerror(errno));
    }
    if (S_ISLNK(info.st_mode)) {
        return "it is a symbolic link";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "it is not a folder";
    }
    if (info.st_uid != ::geteuid()) {
        return fmt::format("it belongs to another user (uid {})", info.st_uid);
    }
    if ((info.st_mode & 077) == 0) {
        return std::nullopt;
    }
    // Inside a folder only this user can change (the runtime folder), a folder of ours that is
    // open to others can only be our own doing: closing it is enough. In a shared one it may hold
    // what others put there while it was open.
    if (isSharedFolder(folder.parent_path())) {
        return fmt::format("others may read or write it (mode {:04o})", info.st_mode & 07777);
    }
    if (::chmod(folder.c_str(), 0700) != 0) {
        return fmt::format("cannot close it to others: {}", std::strerror(errno));
    }
    return std::nullopt;
}

std::string SingleInstance::unfitFolderMessage(const std::filesystem::path& socket, const std::string& problem)
{
    return fmt::format("Corvelle instance: the instance socket's folder is not a private folder of this user — "
                       "not starting: {} path={} (remove it, or set XDG_RUNTIME_DIR to a private folder of yours)",
        problem, socket.parent_path().string());
}

bool SingleInstance::fitsSocketAddress(const std::filesystem::path& socket)
{
    return socket.native().size() < sizeof(sockaddr_un::sun_path);
}

namespace {

bool fillAddress(const std::filesystem::path& socket, sockaddr_un& address)
{
    if (!SingleInstance::fitsSocketAddress(socket)) {
        return false;
    }
    const auto text = socket.string();
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool peerIsThisUser(int descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
        && credentials.uid == ::geteuid();
}

bool waitFor(int descriptor, short events, int timeoutMs)
{
    pollfd entry { descriptor, events, 0 };
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0 && (entry.revents & (events | POLLHUP)) != 0;
}

bool sendAll(int descriptor, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const auto count = ::send(descriptor, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN && waitFor(descriptor, POLLOUT, handOffTimeoutMs)) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

std::filesystem::path SingleInstance::defaultSocketPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime) / "corvelle" / "instance.socket";
    }
    return std::filesystem::path("/tmp") / ("corvelle-" + std::to_string(::geteuid())) / "instance.socket";
}

SingleInstance::HandOff SingleInstance::handOff(
    const std::filesystem::path& socket, const std::vector<std::string>& requests)
{
    sockaddr_un address {};
    if (!fillAddress(socket, address)) {
        return HandOff::refused;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return HandOff::refused;
    }
    const auto close = [&](HandOff outcome) {
        ::close(descriptor);
        return outcome;
    };
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return close(errno == ENOENT || errno == ECONNREFUSED ? HandOff::noInstance : HandOff::refused);
    }
    if (!peerIsThisUser(descriptor)) {
        Support::Log::error("Corvelle instance: the socket's owner is another user — not handing off");
        return close(HandOff::refused);
    }
    std::string text;
    for (const auto& request : requests) {
        if (request.size() > maxRequestBytes || request.find('\n') != std::string::npos) {
            continue;
        }
        text += request + "\n";
    }
    if (!sendAll(descriptor, text) || ::shutdown(descriptor, SHUT_WR) != 0) {
        return close(HandOff::refused);
    }
    std::string answer;
    char buffer[16];
    while (answer.size() < 3 && waitFor(descriptor, POLLIN, handOffTimeoutMs)) {
        const auto count = ::recv(descriptor, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    return close(answer.rfind("ok\n", 0) == 0 ? HandOff::delivered : HandOff::refused);
}

std::unique_ptr<SingleInstance> SingleInstance::listen(
    const std::filesystem::path& socket, std::function<void(const std::string&)> onRequest)
{
    sockaddr_un address {};
    if (!fillAddress(socket, address)) {
        Support::Log::error("Corvelle instance: the instance socket's path is too long path={}", socket.string());
        return nullptr;
    }
    if (const auto problem = prepareFolder(socket)) {
        Support::Log::error("{}", unfitFolderMessage(socket, *problem));
        return nullptr;
    }
    const auto lockPath = socket.parent_path() / "instance.lock";
    const int lockDescriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockDescriptor < 0) {
        return nullptr;
    }
    if (::flock(lockDescriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockDescriptor);
        return nullptr;
    }
    // Holding the lock, any socket file left here belongs to a copy that has ended.
    ::unlink(socket.c_str());
    const int listenDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t previousMask = ::umask(077);
    const bool bound = listenDescriptor >= 0
        && ::bind(listenDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(listenDescriptor, 8) == 0;
    ::umask(previousMask);
    if (!bound) {
        Support::Log::error(
            "Corvelle instance: cannot listen path={} reason={}", socket.string(), std::strerror(errno));
        if (listenDescriptor >= 0) {
            ::close(listenDescriptor);
        }
        ::close(lockDescriptor);
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(socket, lockDescriptor, listenDescriptor, std::move(onRequest)));
}

SingleInstance::SingleInstance(std::filesystem::path socket, int lockDescriptor, int listenDescriptor,
    std::function<void(const std::string&)> onRequest)
    : socket_(std::move(socket))
    , lockDescriptor_(lockDescriptor)
    , listenDescriptor_(listenDescriptor)
    , onRequest_(std::move(onRequest))
    , uiThread_(std::make_unique<QObject>())
{
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_[0] = wake_[1] = -1;
    }
    listener_ = std::jthread([this] { serve(); });
}

SingleInstance::~SingleInstance()
{
    stopping_ = true;
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
    }
    listener_ = {};
    // A request read but not yet delivered goes with its receiver.
    uiThread_.reset();
    for (const int descriptor : wake_) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    ::unlink(socket_.c_str());
    ::close(listenDescriptor_);
    ::close(lockDescriptor_);
}

// The listener's own thread: it reads each connection to its end and answers at once, so a later
// start is answered within its wait even while the UI thread is busy (a first window being made,
// a slow machine); the requests then reach the UI thread in the order they were written.
void SingleInstance::serve()
{
    std::map<int, std::string> connections;
    while (!stopping_) {
        std::vector<pollfd> watched;
        watched.push_back({ .fd = listenDescriptor_, .events = POLLIN, .revents = 0 });
        watched.push_back({ .fd = wake_[0], .events = POLLIN, .revents = 0 });
        for (const auto& [descriptor, received] : connections) {
            watched.push_back({ .fd = descriptor, .events = POLLIN, .revents = 0 });
        }
        const int timeoutMs = wake_[0] >= 0 ? -1 : 200;
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR) {
            Support::Log::error("Corvelle instance: the socket cannot be watched reason={}", std::strerror(errno));
            break;
        }
        if (stopping_) {
            break;
        }
        for (std::size_t index = 2; index < watched.size(); ++index) {
            if (watched[index].revents != 0) {
                read(watched[index].fd, connections);
            }
        }
        if ((watched[0].revents & POLLIN) != 0) {
            accept(connections);
        }
    }
    for (const auto& [descriptor, received] : connections) {
        ::close(descriptor);
    }
}

void SingleInstance::accept(std::map<int, std::string>& connections)
{
    for (;;) {
        const int descriptor = ::accept4(listenDescriptor_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            return;
        }
        if (!peerIsThisUser(descriptor)) {
            Support::Log::error("Corvelle instance: a request from another user was refused");
            ::close(descriptor);
            continue;
        }
        connections[descriptor];
    }
}

void SingleInstance::read(int descriptor, std::map<int, std::string>& connections)
{
    const auto found = connections.find(descriptor);
    if (found == connections.end()) {
        return;
    }
    auto& received = found->second;
    const auto finish = [&] {
        connections.erase(found);
        ::close(descriptor);
    };
    char buffer[4096];
    for (;;) {
        const auto count = ::recv(descriptor, buffer, sizeof(buffer), 0);
        if (count > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
            if (received.size() > maxConnectionBytes) {
                finish();
                return;
            }
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        break; // end of the requests (or a broken connection)
    }
    std::vector<std::string> requests;
    std::size_t start = 0;
    for (auto end = received.find('\n'); end != std::string::npos; start = end + 1, end = received.find('\n', start)) {
        if (end - start <= maxRequestBytes) {
            requests.push_back(received.substr(start, end - start));
        }
    }
    // Queued before the answer, so a start that hears "ok" finds its requests on their way.
    if (!requests.empty()) {
        QMetaObject::invokeMethod(
            uiThread_.get(),
            [this, requests = std::move(requests)] {
                for (const auto& request : requests) {
                    if (onRequest_) {
                        onRequest_(request);
                    }
                }
            },
            Qt::QueuedConnection);
    }
    ::send(descriptor, "ok\n", 3, MSG_NOSIGNAL);
    finish();
}

} // namespace Platform
