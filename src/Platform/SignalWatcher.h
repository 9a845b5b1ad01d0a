#pragma once

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace Platform {

// Delivers Unix signals to the UI thread: the signals are blocked for the whole process and read
// from a signalfd watched by the Qt event loop, so a handler may do anything the UI thread does.
//
// `blockInThisThread` must run on the main thread before any other thread starts, so that every
// thread inherits the blocked mask and no thread receives these signals the old way.
class SignalWatcher {
public:
    static void blockInThisThread(const std::vector<int>& signals);

    // Null when the signalfd cannot be made. `onSignal` runs on the UI thread with the number.
    static std::unique_ptr<SignalWatcher> create(const std::vector<int>& signals, std::function<void(int)> onSignal);

    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
    SignalWatcher(int descriptor, std::function<void(int)> onSignal);
    void drain();

    int descriptor_ = -1;
    std::function<void(int)> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace Platform
