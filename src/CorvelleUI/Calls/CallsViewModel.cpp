#include "CorvelleUI/Calls/CallsViewModel.h"

#include <fmt/format.h>

namespace CorvelleUI {

void CallsViewModel::setRecording(int seconds, const std::optional<std::string>& callID)
{
    phase_ = Phase::recording;
    seconds_ = seconds;
    text_.clear();
    if (callID)
        liveCallID_ = callID;
    changed();
}

void CallsViewModel::setProcessing(const std::string& label)
{
    phase_ = Phase::processing;
    text_ = label;
    changed();
}

void CallsViewModel::setFailed(const std::string& message, const std::optional<std::string>& callID)
{
    phase_ = Phase::failedNotice;
    text_ = message;
    clearLiveCall(callID);
    changed();
}

void CallsViewModel::setIdle(const std::optional<std::string>& callID)
{
    phase_ = Phase::idle;
    text_.clear();
    clearLiveCall(callID);
    changed();
}

void CallsViewModel::reload()
{
    ++reloads_;
    changed();
}

std::string CallsViewModel::statusLine() const
{
    switch (phase_) {
    case Phase::recording:
        return fmt::format("Recording {}:{:02d}", seconds_ / 60, seconds_ % 60);
    case Phase::processing:
    case Phase::failedNotice:
        return text_;
    case Phase::idle:
        break;
    }
    return {};
}

void CallsViewModel::changed()
{
    if (onChange)
        onChange();
}

void CallsViewModel::clearLiveCall(const std::optional<std::string>& callID)
{
    if (!callID || liveCallID_ == callID)
        liveCallID_.reset();
}

} // namespace CorvelleUI
