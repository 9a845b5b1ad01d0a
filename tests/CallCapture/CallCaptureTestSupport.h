#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "CaptureKit/AudioCapturing.h"
#include "TestSupport/ScratchFolder.h"

namespace CallCaptureTests {

// A microphone driven by the test: chunks go to the recorder on the test's thread.
class ScriptedMic final : public CaptureKit::AudioCapturing {
public:
    explicit ScriptedMic(double sampleRate = 16000)
        : sampleRate_(sampleRate)
    {
    }

    CaptureKit::CaptureMode mode() const override { return CaptureKit::CaptureMode::call; }
    double bytesPerSecond() const override
    {
        std::lock_guard lock(mutex_);
        return sampleRate_ * 2;
    }
    void start(ChunkHandler onChunk) override
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(onChunk);
        running_ = true;
        ++starts_;
    }
    CaptureKit::CaptureResult stop() override
    {
        std::lock_guard lock(mutex_);
        handler_ = nullptr;
        running_ = false;
        ++stops_;
        return {};
    }

    void emit(const CaptureKit::Bytes& samples)
    {
        ChunkHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = handler_;
        }
        if (handler) {
            handler(CaptureKit::AudioChunk(samples, 0.5));
        }
    }

    int starts() const
    {
        std::lock_guard lock(mutex_);
        return starts_;
    }
    int stops() const
    {
        std::lock_guard lock(mutex_);
        return stops_;
    }
    bool running() const
    {
        std::lock_guard lock(mutex_);
        return running_;
    }

private:
    mutable std::mutex mutex_;
    double sampleRate_;
    ChunkHandler handler_;
    bool running_ = false;
    int starts_ = 0;
    int stops_ = 0;
};

inline CaptureKit::Bytes pcm16(const std::vector<std::int16_t>& samples)
{
    CaptureKit::Bytes bytes;
    for (auto sample : samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

inline std::vector<std::int16_t> samplesOf(const CaptureKit::Bytes& bytes)
{
    std::vector<std::int16_t> samples;
    for (std::size_t n = 0; n + 1 < bytes.size(); n += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[n] | (bytes[n + 1] << 8))));
    }
    return samples;
}

inline CaptureKit::Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return CaptureKit::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::uint32_t littleEndian32(const CaptureKit::Bytes& bytes, std::size_t offset)
{
    return std::uint32_t(bytes.at(offset)) | std::uint32_t(bytes.at(offset + 1)) << 8
        | std::uint32_t(bytes.at(offset + 2)) << 16 | std::uint32_t(bytes.at(offset + 3)) << 24;
}

using TestSupport::ScratchFolder;

} // namespace CallCaptureTests
