#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "CaptureKit/Bytes.h"

namespace PlatformTests {

// A program the test started in the background (a player or recorder posing as a call
// application), ended by its pid when the object goes.
class BackgroundProcess {
public:
    // `environment` entries ("NAME=value") are added to this process's environment.
    BackgroundProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Waits at most `timeout` for the program to exit on its own; returns whether it did.
    bool waitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Writes a 16 kHz mono PCM16 WAV file of the samples (in -1...1) into the private services'
// folder and returns its path.
std::string writeWAV(const std::string& name, const std::vector<float>& samples);

// The PCM16 bytes as floats in -1...1.
std::vector<float> floatsOf(const CaptureKit::Bytes& pcm16);

// Polls `ready` every 20 ms until it holds or `timeout` passes; returns whether it held.
bool pollUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout);

} // namespace PlatformTests
