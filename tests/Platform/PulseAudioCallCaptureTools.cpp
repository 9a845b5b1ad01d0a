#include "Platform/PulseAudioCallCaptureTools.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "CaptureKit/AudioChunk.h"
#include "CaptureKit/WAV.h"
#include "SpawnWithLog.h"

namespace PlatformTests {

BackgroundProcess::BackgroundProcess(
    const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    pid_ = spawnChild(
        arguments, environment,
        [](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        },
        true);
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + arguments.front());
    }
}

BackgroundProcess::~BackgroundProcess()
{
    if (pid_ <= 0 || exited_) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!waitForExit(std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool BackgroundProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (exited_) {
        return true;
    }
    return pollUntil(
        [&] {
            exited_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
            return exited_;
        },
        timeout);
}

std::string writeWAV(const std::string& name, const std::vector<float>& samples)
{
    const char* folder = std::getenv("CORVELLE_TEST_SERVICES_DIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
    const auto file = CaptureKit::WAV::wrap(CaptureKit::PCM16::fromFloat(samples), 16000);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::vector<float> floatsOf(const CaptureKit::Bytes& pcm16)
{
    std::vector<float> samples;
    samples.reserve(pcm16.size() / 2);
    for (std::size_t n = 0; n + 1 < pcm16.size(); n += 2) {
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm16[n] | (pcm16[n + 1] << 8)));
        samples.push_back(float(value) / 32767.0f);
    }
    return samples;
}

bool pollUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace PlatformTests
