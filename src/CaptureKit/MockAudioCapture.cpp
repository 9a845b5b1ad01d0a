#include "CaptureKit/MockAudioCapture.h"

#include <algorithm>
#include <utility>

namespace CaptureKit {

namespace {

constexpr double levels[] = { 0.2, 0.6, 0.8, 0.5, 0.7, 0.3 };
constexpr std::size_t chunkBytes = 320;

} // namespace

MockAudioCapture::MockAudioCapture(CaptureMode mode)
    : mode_(mode)
{
}

void MockAudioCapture::start(ChunkHandler onChunk)
{
    for (const double level : levels) {
        const auto value = static_cast<std::uint8_t>(level * 200);
        AudioChunk chunk(Bytes(chunkBytes, value), std::clamp(level, 0.0, 1.0));
        buffer_.insert(buffer_.end(), chunk.samples.begin(), chunk.samples.end());
        if (onChunk) {
            onChunk(chunk);
        }
    }
}

CaptureResult MockAudioCapture::stop()
{
    return { std::exchange(buffer_, {}), 0.9 };
}

} // namespace CaptureKit
