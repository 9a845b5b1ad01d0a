#include "CorvelleUI/Calls/CallsStatus.h"

#include <utility>

#include <fmt/format.h>

namespace CorvelleUI {

void CallsStatus::setRecording(int seconds, const std::optional<std::string>& callID)
{
    const bool newCall = callID && liveCallID_ != callID;
    if (callID)
        liveCallID_ = callID;
    const bool changed = CallsPhase { Phase::recording, seconds, {} } != phase_;
    phaseSet({ Phase::recording, seconds, {} });
    // The same phase for another call: the page still learns which call records.
    if (newCall && !changed)
        Q_EMIT phaseChanged();
}

void CallsStatus::setProcessing(const std::string& label)
{
    phaseSet({ Phase::processing, 0, QString::fromStdString(label) });
}

void CallsStatus::setFailed(const std::string& message, const std::optional<std::string>& callID)
{
    clearLiveCall(callID);
    phaseSet({ Phase::failedNotice, 0, QString::fromStdString(message) });
}

void CallsStatus::setIdle(const std::optional<std::string>& callID)
{
    clearLiveCall(callID);
    phaseSet({ Phase::idle, 0, {} });
}

void CallsStatus::phaseSet(CallsPhase phase)
{
    const bool changed = phase != phase_;
    phase_ = std::move(phase);
    if (changed)
        Q_EMIT phaseChanged();
    if (onChange)
        onChange();
}

void CallsStatus::clearLiveCall(const std::optional<std::string>& callID)
{
    if (!callID || liveCallID_ == callID)
        liveCallID_.reset();
}

std::string CallsStatus::statusLine() const
{
    switch (phase_.kind) {
    case Phase::recording:
        return fmt::format("Recording {}:{:02d}", phase_.seconds / 60, phase_.seconds % 60);
    case Phase::processing:
    case Phase::failedNotice:
        return phase_.text.toStdString();
    case Phase::idle:
        break;
    }
    return {};
}

QString CallsStatus::recordingCallID() const
{
    return phase_.kind == Phase::recording && liveCallID_ ? QString::fromStdString(*liveCallID_) : QString();
}

QString CallsStatus::recordingLabel() const
{
    return phase_.kind == Phase::recording ? QString::fromStdString(statusLine()) : QString();
}

} // namespace CorvelleUI
