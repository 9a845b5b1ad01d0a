#pragma once

#include <functional>
#include <optional>
#include <string>

namespace CorvelleUI {

// The calls page's status: recording with its seconds, processing with a label, a failure
// notice, or idle; and the id of the call being recorded. The page binds it when it exists;
// until then its text is the status icon's tooltip. UI thread only.
class CallsViewModel {
public:
    enum class Phase { idle, recording, processing, failedNotice };

    void setRecording(int seconds, const std::optional<std::string>& callID = std::nullopt);
    void setProcessing(const std::string& label);
    // Clears the live call id when none is given or it is that call's.
    void setFailed(const std::string& message, const std::optional<std::string>& callID);
    void setIdle(const std::optional<std::string>& callID);
    // Rebuilds the list from the store (the page's); here it counts, and tells the listener.
    void reload();

    Phase phase() const { return phase_; }
    int seconds() const { return seconds_; }
    // The processing label or the failure message; empty otherwise.
    const std::string& text() const { return text_; }
    const std::optional<std::string>& liveCallID() const { return liveCallID_; }
    int reloadCount() const { return reloads_; }
    // One line for the status icon: "Recording 1:05", the label, the notice, or "".
    std::string statusLine() const;

    // Called after every change.
    std::function<void()> onChange;

private:
    void changed();
    void clearLiveCall(const std::optional<std::string>& callID);

    Phase phase_ = Phase::idle;
    int seconds_ = 0;
    std::string text_;
    std::optional<std::string> liveCallID_;
    int reloads_ = 0;
};

} // namespace CorvelleUI
