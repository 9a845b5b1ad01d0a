#include "DictationCoordinator/TakeEnergyMeter.h"

#include "CaptureKit/VAD.h"

namespace DictationCoordinator {

void TakeEnergyMeter::add(std::span<const std::uint8_t> pcm16)
{
    const auto count = static_cast<std::int64_t>(pcm16.size() / 2);
    if (count < 1) {
        return;
    }
    const double mean = CaptureKit::PCM16Energy::meanAbs(pcm16);
    std::lock_guard lock(lock_);
    absSum_ += mean * static_cast<double>(count);
    samples_ += count;
}

void TakeEnergyMeter::reset()
{
    std::lock_guard lock(lock_);
    absSum_ = 0;
    samples_ = 0;
}

double TakeEnergyMeter::meanEnergy() const
{
    std::lock_guard lock(lock_);
    return samples_ < 1 ? 0.0 : absSum_ / static_cast<double>(samples_);
}

} // namespace DictationCoordinator
