#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace CallCapture {

// Notices that the system-audio track has stayed silent while the user kept talking (a
// system-audio capture that delivers nothing): fires once when the system side has been silent
// for the whole window and the microphone was heard at some moment since that silence began;
// recovers on the first loud system chunk. Energies and times as for `MicSilenceDetector`. A
// plain value without threads or clocks.
class SystemAudioWatchdog {
public:
    enum class Verdict { fire, recovered };

    SystemAudioWatchdog(double systemSilenceFloor, double micActivityFloor, double windowSeconds);

    std::optional<Verdict> systemChunk(double energy, double at);
    // Records microphone activity only.
    void micChunk(double energy, double at);
    // Forgets the running stretches; keeps `hasFired` and the awaiting-recovery state.
    void resetRun();

    // The energy of a block: its mean absolute PCM16 sample value.
    static double chunkEnergy(std::span<const std::uint8_t> pcm16);

    bool hasFired() const { return hasFired_; }

private:
    double systemSilenceFloor_;
    double micActivityFloor_;
    double windowSeconds_;
    std::optional<double> silenceStart_;
    std::optional<double> lastMicActivity_;
    bool hasFired_ = false;
    bool awaitingRecovery_ = false;
};

} // namespace CallCapture
