#include "VoiceClient/RealtimeTextStream.h"

#include <utility>

namespace VoiceClient {

bool RealtimeTextStream::State::yield(std::string piece)
{
    return pieces_.push(std::move(piece));
}

bool RealtimeTextStream::State::finish(std::optional<RealtimeEnhanceError> error)
{
    std::lock_guard lock(mutex_);
    if (pieces_.isClosed())
        return false;
    error_ = std::move(error);
    onCancel_ = nullptr;
    pieces_.close();
    return true;
}

void RealtimeTextStream::State::setOnCancel(std::function<void()> onCancel)
{
    std::lock_guard lock(mutex_);
    if (!pieces_.isClosed())
        onCancel_ = std::move(onCancel);
}

RealtimeTextStream::RealtimeTextStream(std::shared_ptr<State> state)
    : state_(std::move(state))
{
}

RealtimeTextStream::~RealtimeTextStream()
{
    cancel();
}

std::optional<std::string> RealtimeTextStream::next(std::stop_token stop)
{
    if (auto piece = state_->pieces_.pop(stop))
        return piece;
    if (!state_->pieces_.isClosed()) {
        cancel();
        return std::nullopt;
    }
    std::lock_guard lock(state_->mutex_);
    if (state_->error_)
        throw *state_->error_;
    return std::nullopt;
}

std::string RealtimeTextStream::collect(std::stop_token stop)
{
    std::string text;
    while (auto piece = next(stop))
        text += *piece;
    return text;
}

void RealtimeTextStream::cancel()
{
    std::function<void()> onCancel;
    {
        std::lock_guard lock(state_->mutex_);
        if (!state_->pieces_.close())
            return;
        onCancel = std::exchange(state_->onCancel_, nullptr);
    }
    if (onCancel)
        onCancel();
}

} // namespace VoiceClient
