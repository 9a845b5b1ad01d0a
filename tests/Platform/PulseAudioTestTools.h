#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace PlatformTests {

// Runs a command through the shell (with the private server's environment) and returns its
// standard output; throws std::runtime_error when it exits non-zero.
std::string runCommand(const std::string& command);

// Loads a module into the private server and returns its index; `unloadModule` undoes it.
int loadModule(const std::string& arguments);
void unloadModule(int index);

// Plays interleaved float samples into a sink and returns once the server has played them
// (pacat drains before it exits); bounded by a timeout of its own.
void play(const std::string& sink, const std::vector<float>& samples, int rate, int channels);

// `leadingSeconds` of silence, then a sine of `frequency` Hz and peak `amplitude` starting at
// phase 0 for `toneSeconds`, then `trailingSeconds` of silence.
std::vector<float> toneWithSilence(
    int rate, double frequency, double amplitude, double leadingSeconds, double toneSeconds, double trailingSeconds);

// Index of the first sample whose magnitude reaches `threshold`; the size when none does.
std::size_t onset(const std::vector<float>& samples, float threshold);
// One past the last sample whose magnitude reaches `threshold`; 0 when none does.
std::size_t offset(const std::vector<float>& samples, float threshold);
// The frequency of a tone from its upward zero crossings over [begin, end).
double zeroCrossingFrequency(const std::vector<float>& samples, std::size_t begin, std::size_t end, int rate);

// Collects what a capture tap hands over, for a test thread to wait on.
class TapRecorder {
public:
    void append(std::vector<float> buffer);

    // Waits until `ready` holds for the samples so far, at most `timeout`; returns whether it did.
    bool waitUntil(const std::function<bool(const std::vector<float>&)>& ready, std::chrono::milliseconds timeout);

    std::vector<float> samples() const;
    std::vector<std::size_t> bufferSizes() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable appended_;
    std::vector<float> samples_;
    std::vector<std::size_t> bufferSizes_;
};

} // namespace PlatformTests
