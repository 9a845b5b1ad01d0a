#pragma once

#include <cstdint>
#include <mutex>
#include <span>

namespace DictationCoordinator {

// The energy of the live take: the sum of its absolute sample values and their count, never the
// audio. `add` runs on the capture thread, `reset` and `meanEnergy` on the UI thread; each takes
// the meter's own short lock.
class TakeEnergyMeter {
public:
    // One chunk of PCM16 little-endian mono bytes; fewer than 2 bytes change nothing, an odd last
    // byte is no sample.
    void add(std::span<const std::uint8_t> pcm16);
    void reset();
    // The mean absolute sample value of the take (PCM16 units); 0 without samples.
    double meanEnergy() const;

private:
    mutable std::mutex lock_;
    double absSum_ = 0;
    std::int64_t samples_ = 0;
};

} // namespace DictationCoordinator
