#include "Platform/DesktopHandlerLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

constexpr std::size_t maxOutput = 64 * 1024;

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

void drain(int fd, std::string& output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return;
        }
        const std::size_t room = maxOutput - std::min(maxOutput, output.size());
        output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
    }
}

} // namespace

DesktopHandlerLauncher::DesktopHandlerLauncher(std::chrono::milliseconds limit)
    : limit_(limit)
{
}

DesktopHandlerLauncher::Result DesktopHandlerLauncher::run(
    const std::string& program, const std::vector<std::string>& arguments, Output output) const
{
    Result result;
    // A name with a slash would be taken as a path, not looked up: only bare handler names.
    if (program.empty() || program.find('/') != std::string::npos) {
        result.status = Status::notFound;
        return result;
    }

    int pipeEnds[2] = { -1, -1 };
    if (output == Output::capture && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return result;
    }
    Fd readEnd(pipeEnds[0]);
    Fd writeEnd(pipeEnds[1]);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == Output::capture) {
        posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (the instance socket, the database) reaches the handler.
    posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.data(), environ);
    writeEnd.reset();
    if (spawned != 0) {
        result.status
            = (spawned == ENOENT || spawned == EACCES || spawned == ENOTDIR) ? Status::notFound : Status::failedToStart;
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit_;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (readEnd.get() >= 0) {
                drain(readEnd.get(), result.output);
            }
            if (WIFEXITED(status)) {
                result.status = Status::exited;
                result.exitCode = WEXITSTATUS(status);
            } else {
                result.status = Status::signalled;
            }
            return result;
        }
        if (done < 0 && errno != EINTR) {
            result.status = Status::failedToStart;
            return result;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        const auto wait = std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(10), std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        if (readEnd.get() >= 0) {
            pollfd polled { .fd = readEnd.get(), .events = POLLIN, .revents = 0 };
            if (::poll(&polled, 1, static_cast<int>(wait.count())) > 0) {
                drain(readEnd.get(), result.output);
            }
        } else {
            std::this_thread::sleep_for(wait);
        }
    }

    result.status = Status::stillRunning;
    // The handler goes on with its application; its exit is collected whenever it comes.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return result;
}

} // namespace Platform
