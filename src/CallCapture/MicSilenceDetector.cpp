#include "CallCapture/MicSilenceDetector.h"

namespace CallCapture {

MicSilenceDetector::MicSilenceDetector(
    double micSilenceFloor, double systemActivityFloor, double windowSeconds, double recoverySeconds)
    : micSilenceFloor_(micSilenceFloor)
    , systemActivityFloor_(systemActivityFloor)
    , windowSeconds_(windowSeconds)
    , recoverySeconds_(recoverySeconds)
{
}

void MicSilenceDetector::systemChunk(double energy, double at)
{
    if (energy >= systemActivityFloor_) {
        lastSystemActivity_ = at;
    }
}

std::optional<MicSilenceDetector::Verdict> MicSilenceDetector::micChunk(double energy, double at)
{
    if (energy >= micSilenceFloor_) {
        silenceStart_.reset();
        if (!awaitingRecovery_) {
            return std::nullopt;
        }
        const double start = recoveryStart_.value_or(at);
        recoveryStart_ = start;
        if (at - start >= recoverySeconds_) {
            awaitingRecovery_ = false;
            recoveryStart_.reset();
            return Verdict::recovered;
        }
        return std::nullopt;
    }
    recoveryStart_.reset();
    const double start = silenceStart_.value_or(at);
    silenceStart_ = start;
    if (hasFired_ || at - start < windowSeconds_) {
        return std::nullopt;
    }
    if (!lastSystemActivity_ || *lastSystemActivity_ < start) {
        return std::nullopt;
    }
    hasFired_ = true;
    awaitingRecovery_ = true;
    return Verdict::fire;
}

void MicSilenceDetector::resetRun()
{
    silenceStart_.reset();
    lastSystemActivity_.reset();
    recoveryStart_.reset();
}

} // namespace CallCapture
