#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Support {

// Sample-rate conversion of one mono audio stream to PCM16 (signed 16-bit, least significant
// byte first): a stateful, band-limited resampler (libsoxr, high quality). Keep one per stream
// and hand it every piece in order: its filter state carries across calls, so converting a
// stream chunk by chunk gives the same samples as converting it whole, with no seam at chunk
// boundaries. Call `flush()` once at the end of the stream for the samples still inside the
// filter; the total output then has the length of the input times the rate ratio (± 1 sample).
//
// Conversion to PCM16: float input is in -1...1 and becomes clamp(x, -1, 1) × 32767 truncated
// toward zero, as captured audio does everywhere in the system; PCM16 input is scaled by 1/32768
// and comes back rounded to the nearest value. At equal rates the samples pass through without
// filtering.
//
// Not synchronised: one thread at a time. Move-only.
class Resampler {
public:
    // Throws std::invalid_argument unless both rates are positive and finite, and
    // std::runtime_error when the converter cannot be created.
    Resampler(double inputRate, double outputRate);
    ~Resampler();
    Resampler(Resampler&&) noexcept;
    Resampler& operator=(Resampler&&) noexcept;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }

    // Converts the next float samples of the stream; returns the PCM16 bytes ready so far.
    std::vector<std::uint8_t> process(std::span<const float> samples);
    // Converts the next PCM16 bytes of the stream; an odd trailing byte waits for the next call.
    std::vector<std::uint8_t> processPCM16(std::span<const std::uint8_t> pcm);
    // Ends the stream: returns what is left in the filter. Feeding more afterwards starts a new
    // stream with a fresh filter.
    std::vector<std::uint8_t> flush();

private:
    enum class Scale { floatInput, pcm16Input };
    std::vector<std::uint8_t> run(std::span<const float> samples, Scale scale, bool end);

    struct Converter;
    double inputRate_;
    double outputRate_;
    std::unique_ptr<Converter> converter_;
    std::optional<std::uint8_t> pendingByte_;
    Scale lastScale_ = Scale::floatInput;
};

} // namespace Support
