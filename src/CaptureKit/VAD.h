#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace CaptureKit {

// A voice-activity detector over float capture buffers with an adaptive noise floor. The
// microphone source runs one (margin 6 dB) over a finished take to cut the silence before the
// first and after the last voiced buffer, and takes the take's signal-to-noise estimate from it.
// A value type; not synchronised.
class VAD {
public:
    explicit VAD(double marginDB);

    // Root mean square of the samples in double precision; 0 for an empty buffer.
    static double rms(std::span<const float> samples);

    // Whether the buffer is voiced: its RMS is above 0.01 and above the noise floor raised by
    // the margin (both strict). A voiced buffer adds to the speech statistics; any other moves
    // the floor 5 % of the way toward its RMS (never below 0.000001).
    bool observe(std::span<const float> buffer);

    // Observes every buffer in order and returns those from the first voiced one through the
    // last voiced one (unvoiced buffers between them kept); none when none was voiced.
    std::vector<std::vector<float>> trimSilence(const std::vector<std::vector<float>>& buffers);
    // The same, as the half-open index range [first, last) of the kept buffers; (0, 0) when
    // none was voiced. Lets a caller keep its buffers without copying them.
    std::pair<std::size_t, std::size_t> trimmedRange(const std::vector<std::vector<float>>& buffers);

    // log10(mean voiced RMS / noise floor) / 3, clamped to 0...1; 0 before any voiced buffer.
    double snrEstimate() const;

    double noiseFloor() const { return noiseFloor_; }
    double marginDB() const { return marginDB_; }

private:
    double noiseFloor_ = 0.0005;
    double speechAccum_ = 0;
    int speechCount_ = 0;
    double marginDB_;
    double marginFactor_;
};

// How loud a block of PCM16 bytes is.
namespace PCM16Energy {

// The mean absolute sample value (0...32768, in sample units) of the little-endian signed
// 16-bit samples; a trailing odd byte is ignored; 0 for fewer than two bytes.
double meanAbs(std::span<const std::uint8_t> data);

} // namespace PCM16Energy

} // namespace CaptureKit
