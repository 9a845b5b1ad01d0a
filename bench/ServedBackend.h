// The benchmark's own binary run again as a local backend, so the backend's memory and time are
// not the client's: the child is started with one flag, writes its port on its first line, and
// answers one line per question written to its standard input; closing that input stops it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Bench {

class ServedBackend {
public:
    // Starts this program again with `flag` as its only argument.
    explicit ServedBackend(std::string flag)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        char* argv[] = { self.data(), flag.data(), nullptr };
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start the backend's process");
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        port_ = std::stoi(readLine());
    }
    ServedBackend(const ServedBackend&) = delete;
    ServedBackend& operator=(const ServedBackend&) = delete;
    ~ServedBackend()
    {
        fclose(in_);
        fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    std::string ask(const char* question)
    {
        std::fputs(question, in_);
        std::fputc('\n', in_);
        std::fflush(in_);
        return readLine();
    }
    // Time the backend's handlers have taken so far.
    std::chrono::nanoseconds handled() { return std::chrono::nanoseconds(std::stoll(ask("handled"))); }

private:
    std::string readLine()
    {
        char buffer[64];
        if (!std::fgets(buffer, sizeof buffer, out_))
            throw std::runtime_error("the backend's process ended");
        return buffer;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

} // namespace Bench
