#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

// Starts `arguments[0]` with `arguments` and this process's environment plus `extraEnvironment`
// ("NAME=value" entries, later ones winning); `redirect` sets up the child's descriptors. With
// `searchPath`, a bare program name is looked up on PATH. Returns the child's pid, or -1.
template <class Redirect>
pid_t spawnChild(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
    Redirect&& redirect, bool searchPath = false)
{
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A name given twice keeps only its last value: a child reading its environment takes the
    // first entry of a name, so an appended PATH would otherwise never be seen.
    std::vector<std::string> environment;
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    const auto add = [&](const std::string& entry) {
        const auto name = nameOf(entry);
        std::erase_if(environment, [&](const std::string& earlier) { return nameOf(earlier) == name; });
        environment.push_back(entry);
    };
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    for (const auto& entry : extraEnvironment)
        add(entry);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    redirect(actions);
    pid_t pid = -1;
    const int spawned = searchPath ? ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                                   : ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (spawned != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts `arguments[0]` as `spawnChild` does, standard error written to `log` (truncated or
// appended) and, when asked, standard output discarded. Returns the child's pid, or -1.
enum class LogWrite { truncate, append };
enum class StandardOutput { inherit, discard };

inline pid_t spawnWithLog(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
    const std::filesystem::path& log, LogWrite logWrite, StandardOutput output)
{
    return spawnChild(std::move(arguments), extraEnvironment, [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(
            &actions, 2, log.c_str(), O_WRONLY | O_CREAT | (logWrite == LogWrite::append ? O_APPEND : O_TRUNC), 0600);
        if (output == StandardOutput::discard)
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    });
}
