#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// Starts `arguments[0]` with `arguments`, this process's environment plus `extraEnvironment`
// ("NAME=value" entries, later ones winning), standard error written to `log` (truncated or
// appended) and, when asked, standard output discarded. Returns the child's pid, or -1.
enum class LogWrite { truncate, append };
enum class StandardOutput { inherit, discard };

inline pid_t spawnWithLog(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
    const std::filesystem::path& log, LogWrite logWrite, StandardOutput output)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 2, log.c_str(), O_WRONLY | O_CREAT | (logWrite == LogWrite::append ? O_APPEND : O_TRUNC), 0600);
    if (output == StandardOutput::discard)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}
