#include "CallCapture/PCM16Mixer.h"

#include <algorithm>
#include <limits>

namespace CallCapture {

PCM16Mixer::PCM16Mixer(std::size_t maxLagFrames)
    : maxLagFrames_(maxLagFrames)
{
}

void PCM16Mixer::addInput(std::uint32_t input)
{
    inputs_.try_emplace(input);
}

void PCM16Mixer::removeInput(std::uint32_t input)
{
    auto found = inputs_.find(input);
    if (found == inputs_.end()) {
        return;
    }
    auto& samples = found->second.samples;
    if (orphaned_.size() < samples.size()) {
        orphaned_.resize(samples.size(), 0);
    }
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const int sum = orphaned_[n] + samples[n];
        orphaned_[n] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
    inputs_.erase(found);
}

CaptureKit::Bytes PCM16Mixer::push(std::uint32_t input, std::span<const std::uint8_t> pcm16)
{
    auto found = inputs_.find(input);
    if (found == inputs_.end()) {
        return {};
    }
    auto& state = found->second;
    std::size_t offset = 0;
    auto appendSample = [&](std::uint8_t low, std::uint8_t high) {
        state.samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8))));
    };
    if (state.pendingByte && !pcm16.empty()) {
        appendSample(*state.pendingByte, pcm16[0]);
        state.pendingByte.reset();
        offset = 1;
    }
    for (; offset + 1 < pcm16.size(); offset += 2) {
        appendSample(pcm16[offset], pcm16[offset + 1]);
    }
    if (offset < pcm16.size()) {
        state.pendingByte = pcm16[offset];
    }

    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    std::size_t most = orphaned_.size();
    for (const auto& [index, each] : inputs_) {
        fewest = std::min(fewest, each.samples.size());
        most = std::max(most, each.samples.size());
    }
    const std::size_t frames = most >= fewest + maxLagFrames_ && most > 0 ? most : fewest;
    return mixOut(frames);
}

CaptureKit::Bytes PCM16Mixer::mixOut(std::size_t frames)
{
    if (frames == 0) {
        return {};
    }
    std::vector<int> sums(frames, 0);
    auto drain = [&](std::deque<std::int16_t>& samples) {
        const std::size_t taken = std::min(frames, samples.size());
        for (std::size_t n = 0; n < taken; ++n) {
            sums[n] += samples[n];
        }
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(taken));
    };
    drain(orphaned_);
    for (auto& [index, input] : inputs_) {
        drain(input.samples);
    }
    CaptureKit::Bytes out;
    out.reserve(frames * 2);
    for (int sum : sums) {
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(sum, -32768, 32767)));
        out.push_back(static_cast<std::uint8_t>(sample & 0xff));
        out.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    return out;
}

} // namespace CallCapture
