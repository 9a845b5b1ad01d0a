#include "CallCapture/SystemAudioWatchdog.h"

#include "CaptureKit/VAD.h"

namespace CallCapture {

SystemAudioWatchdog::SystemAudioWatchdog(double systemSilenceFloor, double micActivityFloor, double windowSeconds)
    : systemSilenceFloor_(systemSilenceFloor)
    , micActivityFloor_(micActivityFloor)
    , windowSeconds_(windowSeconds)
{
}

void SystemAudioWatchdog::micChunk(double energy, double at)
{
    if (energy >= micActivityFloor_) {
        lastMicActivity_ = at;
    }
}

std::optional<SystemAudioWatchdog::Verdict> SystemAudioWatchdog::systemChunk(double energy, double at)
{
    if (energy >= systemSilenceFloor_) {
        silenceStart_.reset();
        if (awaitingRecovery_) {
            awaitingRecovery_ = false;
            return Verdict::recovered;
        }
        return std::nullopt;
    }
    const double start = silenceStart_.value_or(at);
    silenceStart_ = start;
    if (hasFired_ || at - start < windowSeconds_) {
        return std::nullopt;
    }
    if (!lastMicActivity_ || *lastMicActivity_ < start) {
        return std::nullopt;
    }
    hasFired_ = true;
    awaitingRecovery_ = true;
    return Verdict::fire;
}

void SystemAudioWatchdog::resetRun()
{
    silenceStart_.reset();
    lastMicActivity_.reset();
}

double SystemAudioWatchdog::chunkEnergy(std::span<const std::uint8_t> pcm16)
{
    return CaptureKit::PCM16Energy::meanAbs(pcm16);
}

} // namespace CallCapture
