#include "Platform/PulseAudioTestTools.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

namespace PlatformTests {

std::string runCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run: " + command);
    }
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(fmt::format("`{}` failed (status {}): {}", command, status, output));
    }
    return output;
}

int loadModule(const std::string& arguments)
{
    return std::stoi(runCommand("pactl load-module " + arguments));
}

void unloadModule(int index)
{
    runCommand(fmt::format("pactl unload-module {}", index));
}

void play(const std::string& sink, const std::vector<float>& samples, int rate, int channels)
{
    const char* folder = std::getenv("CORVELLE_TEST_SERVICES_DIR");
    const std::string path = fmt::format("{}/play-{}.raw", folder != nullptr ? folder : "/tmp", ::getpid());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
        if (!file) {
            throw std::runtime_error("cannot write " + path);
        }
    }
    // A buffer longer than any test signal: the server holds the whole signal before it plays,
    // so a player starved of CPU under load cannot leave gaps in it.
    const auto command = fmt::format("timeout 10 pacat --playback --raw --device={} --format=float32le --rate={} "
                                     "--channels={} --latency-msec=1000 '{}' 2>&1",
        sink, rate, channels, path);
    try {
        runCommand(command);
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    std::remove(path.c_str());
}

std::vector<float> toneWithSilence(
    int rate, double frequency, double amplitude, double leadingSeconds, double toneSeconds, double trailingSeconds)
{
    const auto leading = static_cast<std::size_t>(leadingSeconds * rate);
    const auto tone = static_cast<std::size_t>(toneSeconds * rate);
    const auto trailing = static_cast<std::size_t>(trailingSeconds * rate);
    std::vector<float> samples(leading + tone + trailing, 0.0f);
    for (std::size_t n = 0; n < tone; ++n) {
        samples[leading + n]
            = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * double(n) / rate));
    }
    return samples;
}

std::size_t onset(const std::vector<float>& samples, float threshold)
{
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (std::fabs(samples[n]) >= threshold) {
            return n;
        }
    }
    return samples.size();
}

std::size_t offset(const std::vector<float>& samples, float threshold)
{
    for (std::size_t n = samples.size(); n > 0; --n) {
        if (std::fabs(samples[n - 1]) >= threshold) {
            return n;
        }
    }
    return 0;
}

double zeroCrossingFrequency(const std::vector<float>& samples, std::size_t begin, std::size_t end, int rate)
{
    int crossings = 0;
    for (std::size_t n = begin + 1; n < end; ++n) {
        if (samples[n - 1] < 0 && samples[n] >= 0) {
            ++crossings;
        }
    }
    return end > begin ? crossings * double(rate) / double(end - begin) : 0;
}

void TapRecorder::append(std::vector<float> buffer)
{
    std::lock_guard lock(mutex_);
    bufferSizes_.push_back(buffer.size());
    samples_.insert(samples_.end(), buffer.begin(), buffer.end());
    appended_.notify_all();
}

bool TapRecorder::waitUntil(
    const std::function<bool(const std::vector<float>&)>& ready, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return appended_.wait_for(lock, timeout, [&] { return ready(samples_); });
}

std::vector<float> TapRecorder::samples() const
{
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<std::size_t> TapRecorder::bufferSizes() const
{
    std::lock_guard lock(mutex_);
    return bufferSizes_;
}

} // namespace PlatformTests
