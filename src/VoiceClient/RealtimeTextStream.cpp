#include "VoiceClient/RealtimeTextStream.h"

#include <utility>

namespace VoiceClient {

bool RealtimeTextStream::State::yield(std::string piece)
{
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return false;
        pieces_.push_back(std::move(piece));
    }
    changed_.notify_all();
    return true;
}

bool RealtimeTextStream::State::finish(std::optional<RealtimeEnhanceError> error)
{
    {
        std::lock_guard lock(mutex_);
        if (ended_)
            return false;
        ended_ = true;
        error_ = std::move(error);
        onCancel_ = nullptr;
    }
    changed_.notify_all();
    return true;
}

void RealtimeTextStream::State::setOnCancel(std::function<void()> onCancel)
{
    std::lock_guard lock(mutex_);
    if (!ended_)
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
    std::unique_lock lock(state_->mutex_);
    state_->changed_.wait(lock, stop, [&] { return !state_->pieces_.empty() || state_->ended_; });
    if (!state_->pieces_.empty()) {
        auto piece = std::move(state_->pieces_.front());
        state_->pieces_.pop_front();
        return piece;
    }
    if (!state_->ended_) {
        lock.unlock();
        cancel();
        return std::nullopt;
    }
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
        if (state_->ended_)
            return;
        state_->ended_ = true;
        onCancel = std::exchange(state_->onCancel_, nullptr);
    }
    state_->changed_.notify_all();
    if (onCancel)
        onCancel();
}

} // namespace VoiceClient
