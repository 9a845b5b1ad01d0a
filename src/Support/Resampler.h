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

    // How a converted sample of a float stream becomes PCM16: clamp(x, -1, 1) × 32767 in double
    // precision, truncated toward zero. Any thread.
    static std::int16_t pcm16FromFloat(float sample)
    {
        // std::clamp, written on values so that the loops using it vectorise.
        double clamped = static_cast<double>(sample);
        clamped = clamped < -1.0 ? -1.0 : clamped;
        clamped = clamped > 1.0 ? 1.0 : clamped;
        return static_cast<std::int16_t>(clamped * 32767.0);
    }
    // How a converted sample of a PCM16 stream becomes PCM16 again: x × 32768 rounded to the
    // nearest integer, ties to even (as nearbyint in the default rounding mode), clamped to
    // -32768...32767. Any thread.
    static std::int16_t pcm16FromScaled(float sample)
    {
        // Scaling by a power of two is exact in float, and clamping to the integer bounds before
        // rounding gives what clamping after it would. Within the bounds, adding and taking away
        // 1.5 × 2^23 rounds a float to an integer, ties to even; unlike a call of nearbyint, the
        // compiler vectorises it.
        constexpr float rounder = 12582912.0F;
        float scaled = sample * 32768.0F;
        scaled = scaled < -32768.0F ? -32768.0F : scaled;
        scaled = scaled > 32767.0F ? 32767.0F : scaled;
        const float rounded = (scaled + rounder) - rounder;
        return static_cast<std::int16_t>(static_cast<std::int32_t>(rounded));
    }

private:
    enum class Scale { floatInput, pcm16Input };
    std::vector<std::uint8_t> run(std::span<const float> samples, Scale scale, bool end);

    struct Converter;
    double inputRate_;
    double outputRate_;
    std::unique_ptr<Converter> converter_;
    std::optional<std::uint8_t> pendingByte_;
    Scale lastScale_ = Scale::floatInput;
    // Kept from call to call so that a stream's chunks reuse them: PCM16 input as float, and
    // what soxr hands back.
    std::vector<float> input_;
    std::vector<float> output_;
};

} // namespace Support
