#pragma once

#include <optional>

namespace CallCapture {

// Notices that the user's microphone has stayed silent while the other side kept talking (a
// muted or wrong microphone): fires once when the microphone has been silent for the whole
// window and the system side was heard at some moment since that silence began; recovers once
// the microphone has been heard for `recoverySeconds` without a silent chunk in between.
//
// Energies are mean absolute PCM16 sample values (`CaptureKit::PCM16Energy::meanAbs`); times are
// seconds on a clock that only moves forward (the application uses seconds since the call
// started). A plain value without threads or clocks.
class MicSilenceDetector {
public:
    enum class Verdict { fire, recovered };

    MicSilenceDetector(
        double micSilenceFloor, double systemActivityFloor, double windowSeconds, double recoverySeconds);

    std::optional<Verdict> micChunk(double energy, double at);
    // Records system activity only.
    void systemChunk(double energy, double at);
    // Forgets the running stretches (silence, activity, recovery); keeps `hasFired` and the
    // awaiting-recovery state.
    void resetRun();

    // Set by the first `fire`; never cleared.
    bool hasFired() const { return hasFired_; }

private:
    double micSilenceFloor_;
    double systemActivityFloor_;
    double windowSeconds_;
    double recoverySeconds_;
    std::optional<double> silenceStart_;
    std::optional<double> lastSystemActivity_;
    bool hasFired_ = false;
    bool awaitingRecovery_ = false;
    std::optional<double> recoveryStart_;
};

} // namespace CallCapture
