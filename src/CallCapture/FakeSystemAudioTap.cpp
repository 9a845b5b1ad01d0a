#include "CallCapture/FakeSystemAudioTap.h"

namespace CallCapture {

void FakeSystemAudioTap::setScope(std::optional<std::vector<std::uint32_t>> scope)
{
    std::lock_guard lock(mutex_);
    scope_ = std::move(scope);
}

void FakeSystemAudioTap::start(ChunkHandler onChunk)
{
    std::lock_guard lock(mutex_);
    if (nextStartError_) {
        auto error = *nextStartError_;
        nextStartError_.reset();
        throw error;
    }
    handler_ = std::move(onChunk);
    startedScope_ = scope_;
    running_ = true;
    ++starts_;
}

void FakeSystemAudioTap::stop()
{
    std::lock_guard lock(mutex_);
    handler_ = nullptr;
    running_ = false;
    ++stops_;
}

void FakeSystemAudioTap::failNextStart(TapError error)
{
    std::lock_guard lock(mutex_);
    nextStartError_ = error;
}

bool FakeSystemAudioTap::emit(const CaptureKit::Bytes& pcm16)
{
    ChunkHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (!running_) {
            return false;
        }
        handler = handler_;
    }
    handler(pcm16);
    return true;
}

bool FakeSystemAudioTap::isRunning() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

std::optional<std::vector<std::uint32_t>> FakeSystemAudioTap::startedScope() const
{
    std::lock_guard lock(mutex_);
    return startedScope_;
}

int FakeSystemAudioTap::startCount() const
{
    std::lock_guard lock(mutex_);
    return starts_;
}

int FakeSystemAudioTap::stopCount() const
{
    std::lock_guard lock(mutex_);
    return stops_;
}

} // namespace CallCapture
