#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "CaptureKit/Bytes.h"

namespace CallCapture {

// Mixes several PCM16 mono streams of one rate, each delivered at its own pace, into one.
// Samples are summed and clipped to the 16-bit range. A block comes out as soon as every input
// has samples for it; an input that falls `maxLagFrames` behind the fullest one (a paused or
// stalled stream) counts as silence for what it is missing, so it never holds the others back.
// With one input, its samples come out as they arrive. Not synchronised.
class PCM16Mixer {
public:
    explicit PCM16Mixer(std::size_t maxLagFrames);

    void addInput(std::uint32_t input);
    // Whatever the input still held is mixed out with the next block.
    void removeInput(std::uint32_t input);
    bool hasInput(std::uint32_t input) const { return inputs_.contains(input); }
    std::size_t inputCount() const { return inputs_.size(); }

    // Appends samples of one input (an odd trailing byte waits for the next call) and returns
    // the mixed PCM16 bytes now ready; empty when none are.
    CaptureKit::Bytes push(std::uint32_t input, std::span<const std::uint8_t> pcm16);

private:
    struct Input {
        std::deque<std::int16_t> samples;
        std::optional<std::uint8_t> pendingByte;
    };
    CaptureKit::Bytes mixOut(std::size_t frames);

    std::size_t maxLagFrames_;
    std::map<std::uint32_t, Input> inputs_;
    // Samples of removed inputs not yet mixed out.
    std::deque<std::int16_t> orphaned_;
};

} // namespace CallCapture
