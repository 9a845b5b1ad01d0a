#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include <soxr.h>

#include "Support/Resampler.h"

using Support::Resampler;

namespace {

std::vector<float> tone(double frequency, double amplitude, double rate, std::size_t frames)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    }
    return samples;
}

std::vector<double> decode(const std::vector<std::uint8_t>& pcm)
{
    std::vector<double> samples;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        samples.push_back(static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8)) / 32767.0);
    }
    return samples;
}

// The tone's frequency from its zero crossings, away from the edges of the stream.
double frequencyOf(const std::vector<double>& samples, double rate)
{
    const std::size_t from = samples.size() / 10;
    const std::size_t to = samples.size() - samples.size() / 10;
    std::size_t first = 0;
    std::size_t last = 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings == 0) {
                first = i;
            }
            last = i;
            ++crossings;
        }
    }
    return (crossings - 1) * rate / static_cast<double>(last - first);
}

std::vector<std::uint8_t> inChunks(Resampler& resampler, const std::vector<float>& input, std::size_t chunk)
{
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        const std::size_t count = std::min(chunk, input.size() - at);
        const auto piece = resampler.process(std::span<const float>(input.data() + at, count));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    const auto tail = resampler.flush();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

} // namespace

TEST(Resampler, KeepsAToneFrequencyAndScalesTheLength)
{
    struct Case {
        double from;
        double to;
    };
    for (const auto& c :
        { Case { 48000, 16000 }, Case { 48000, 24000 }, Case { 44100, 16000 }, Case { 16000, 24000 } }) {
        const auto samplesIn = tone(440, 0.5, c.from, static_cast<std::size_t>(c.from));
        Resampler resampler(c.from, c.to);
        const auto out = decode(inChunks(resampler, samplesIn, 1024));
        EXPECT_NEAR(static_cast<double>(out.size()), c.to, 1.0) << c.from << "->" << c.to;
        EXPECT_NEAR(frequencyOf(out, c.to), 440, 0.5) << c.from << "->" << c.to;
        // The amplitude survives: the peak of the middle stays near 0.5.
        double peak = 0;
        for (std::size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i) {
            peak = std::max(peak, std::abs(out[i]));
        }
        EXPECT_NEAR(peak, 0.5, 0.01);
    }
}

TEST(Resampler, ChunkedConversionMatchesOneShotConversion)
{
    const auto input = tone(1000, 0.6, 48000, 20000);
    Resampler oneShot(48000, 16000);
    const auto whole = inChunks(oneShot, input, input.size());
    for (const std::size_t chunk : { 1024U, 333U, 1U }) {
        Resampler chunked(48000, 16000);
        const auto pieces = decode(inChunks(chunked, input, chunk));
        const auto reference = decode(whole);
        ASSERT_EQ(pieces.size(), reference.size()) << chunk;
        double worst = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            worst = std::max(worst, std::abs(pieces[i] - reference[i]));
        }
        // Equal up to the PCM16 step: no seam at chunk boundaries.
        EXPECT_LE(worst, 2.0 / 32767) << chunk;
    }
}

TEST(Resampler, RemovesContentAboveTheNewNyquistFrequency)
{
    // 10 kHz cannot exist at 16 kHz: a band-limited converter drops it instead of folding it
    // down to 6 kHz.
    Resampler resampler(48000, 16000);
    const auto out = decode(inChunks(resampler, tone(10000, 0.5, 48000, 48000), 1024));
    double energy = 0;
    for (std::size_t i = out.size() / 10; i < out.size() * 9 / 10; ++i) {
        energy += out[i] * out[i];
    }
    EXPECT_LT(std::sqrt(energy / (out.size() * 0.8)), 0.005);
}

TEST(Resampler, AcceptsPCM16InputAcrossOddChunkBoundaries)
{
    const auto input = tone(300, 0.4, 48000, 4800);
    std::vector<std::uint8_t> pcm;
    for (const float sample : input) {
        const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767)));
        pcm.push_back(static_cast<std::uint8_t>(value & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    Resampler resampler(48000, 24000);
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < pcm.size(); at += 101) {
        const auto piece = resampler.processPCM16(
            std::span<const std::uint8_t>(pcm.data() + at, std::min<std::size_t>(101, pcm.size() - at)));
        out.insert(out.end(), piece.begin(), piece.end());
    }
    const auto tail = resampler.flush();
    out.insert(out.end(), tail.begin(), tail.end());
    const auto samples = decode(out);
    EXPECT_NEAR(static_cast<double>(samples.size()), 2400, 1);
    EXPECT_NEAR(frequencyOf(samples, 24000), 300, 1);
}

TEST(Resampler, PassesSamplesThroughAtEqualRatesWithTheCaptureConversion)
{
    Resampler resampler(16000, 16000);
    const std::vector<float> input { 1.5F, -1.5F, 0.99999F, 0.0F };
    EXPECT_EQ(resampler.process(input), (std::vector<std::uint8_t> { 0xFF, 0x7F, 0x01, 0x80, 0xFE, 0x7F, 0, 0 }));
    EXPECT_TRUE(resampler.flush().empty());
    const std::vector<std::uint8_t> pcm { 0x00, 0x80, 0x34, 0x12 };
    EXPECT_EQ(resampler.processPCM16(pcm), pcm);
}

TEST(Resampler, RefusesRatesThatAreNotPositive)
{
    EXPECT_THROW(Resampler(0, 16000), std::invalid_argument);
    EXPECT_THROW(Resampler(48000, -1), std::invalid_argument);
    EXPECT_THROW(Resampler(NAN, 16000), std::invalid_argument);
}

namespace {

// The conversions to PCM16, written the plain way.
std::int16_t plainFromFloat(float sample)
{
    return static_cast<std::int16_t>(std::clamp(static_cast<double>(sample), -1.0, 1.0) * 32767.0);
}

std::int16_t plainFromScaled(float sample)
{
    const double value = std::nearbyint(static_cast<double>(sample) * 32768.0);
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

// One stream converted the plain way: whole PCM16 samples scaled by 1/32768 (or floats taken as
// they are), libsoxr at the same quality with float input and output, every output sample
// converted by the plain functions above.
class PlainStream {
public:
    PlainStream(double inputRate, double outputRate)
        : ratio_(outputRate / inputRate)
    {
        if (inputRate == outputRate)
            return;
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        handle_ = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
        if (error || !handle_)
            throw std::runtime_error("soxr_create failed");
    }
    ~PlainStream()
    {
        if (handle_)
            soxr_delete(handle_);
    }
    PlainStream(const PlainStream&) = delete;
    PlainStream& operator=(const PlainStream&) = delete;

    std::vector<std::uint8_t> processPCM16(std::span<const std::uint8_t> bytes)
    {
        carried_.insert(carried_.end(), bytes.begin(), bytes.end());
        std::vector<float> samples;
        for (std::size_t i = 0; i + 1 < carried_.size(); i += 2) {
            const auto value
                = static_cast<std::int16_t>(static_cast<std::uint16_t>(carried_[i] | (carried_[i + 1] << 8)));
            samples.push_back(static_cast<float>(value / 32768.0));
        }
        carried_.erase(carried_.begin(), carried_.begin() + static_cast<std::ptrdiff_t>(samples.size() * 2));
        return run(samples, plainFromScaled, false);
    }
    std::vector<std::uint8_t> process(std::span<const float> samples) { return run(samples, plainFromFloat, false); }
    std::vector<std::uint8_t> flush(std::int16_t (*convert)(float))
    {
        carried_.clear();
        return run({}, convert, true);
    }

private:
    std::vector<std::uint8_t> run(std::span<const float> samples, std::int16_t (*convert)(float), bool end)
    {
        std::vector<std::uint8_t> out;
        const auto append = [&](float sample) {
            const auto bits = static_cast<std::uint16_t>(convert(sample));
            out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
        };
        if (samples.empty() && !end)
            return out;
        if (!handle_) {
            std::for_each(samples.begin(), samples.end(), append);
            return out;
        }
        std::vector<float> buffer(static_cast<std::size_t>(std::ceil(samples.size() * ratio_)) + 64);
        std::size_t consumed = 0;
        while (true) {
            std::size_t taken = 0;
            std::size_t produced = 0;
            if (end)
                soxr_process(handle_, nullptr, 0, nullptr, buffer.data(), buffer.size(), &produced);
            else
                soxr_process(handle_, samples.data() + consumed, samples.size() - consumed, &taken, buffer.data(),
                    buffer.size(), &produced);
            consumed += taken;
            std::for_each(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced), append);
            if (end ? produced == 0 : (consumed == samples.size() && produced < buffer.size()))
                break;
        }
        if (end)
            soxr_clear(handle_);
        return out;
    }

    double ratio_;
    soxr_t handle_ = nullptr;
    std::vector<std::uint8_t> carried_;
};

std::vector<std::uint8_t> pcm16Of(const std::vector<int>& values)
{
    std::vector<std::uint8_t> bytes;
    for (const int value : values) {
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return bytes;
}

// Full-scale square bursts (whose filtered form overshoots the 16-bit range), a tone and
// silence: every path of the conversion back to PCM16.
std::vector<int> testSignal(std::size_t samples)
{
    std::vector<int> values(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const std::size_t part = i / 3000 % 3;
        if (part == 0)
            values[i] = i / 40 % 2 ? 32767 : -32768;
        else if (part == 1)
            values[i] = static_cast<int>(std::lround(20000 * std::sin(static_cast<double>(i) * 0.05)));
        else
            values[i] = 0;
    }
    return values;
}

} // namespace

TEST(Resampler, ConvertsSamplesToPCM16AsThePlainRoundingAndTruncationDo)
{
    std::vector<float> values { 0.0F, -0.0F, std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(), 1.0F, -1.0F, std::nextafter(1.0F, 2.0F),
        std::nextafter(-1.0F, -2.0F), 2.0F, -2.0F, 1e30F, -1e30F, std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity() };
    // Every value, half-way value (ties to even, both parities) and quarter step of the 16-bit
    // range and a little beyond it on both sides.
    for (int k = -33000; k <= 33000; ++k) {
        for (const double fraction : { 0.0, 0.25, 0.5, 0.75 })
            values.push_back(static_cast<float>((k + fraction) / 32768.0));
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-1.2F, 1.2F);
    for (int i = 0; i < 100000; ++i)
        values.push_back(spread(random));

    std::vector<float> scaledMismatches;
    std::vector<float> floatMismatches;
    for (const float value : values) {
        if (Resampler::pcm16FromScaled(value) != plainFromScaled(value))
            scaledMismatches.push_back(value);
        if (Resampler::pcm16FromFloat(value) != plainFromFloat(value))
            floatMismatches.push_back(value);
    }
    EXPECT_EQ(scaledMismatches, std::vector<float> {});
    EXPECT_EQ(floatMismatches, std::vector<float> {});
    // Ties go to the even neighbour, away from the extremes the clamp holds.
    EXPECT_EQ(Resampler::pcm16FromScaled(2.5F / 32768), 2);
    EXPECT_EQ(Resampler::pcm16FromScaled(-3.5F / 32768), -4);
    EXPECT_EQ(Resampler::pcm16FromScaled(32767.5F / 32768), 32767);
    EXPECT_EQ(Resampler::pcm16FromScaled(-32768.5F / 32768), -32768);
}

TEST(Resampler, GivesThePlainConversionsSamplesWhateverTheChunksLengths)
{
    struct Case {
        double from;
        double to;
    };
    // Pieces of every kind: empty, one byte (half a sample waits), odd and even lengths.
    const std::vector<std::size_t> pieceBytes { 1, 0, 3, 2, 101, 2048, 7, 1, 0, 4095 };
    const auto signal = testSignal(24000);
    const auto pcm = pcm16Of(signal);
    for (const auto& c :
        { Case { 48000, 16000 }, Case { 44100, 16000 }, Case { 16000, 24000 }, Case { 16000, 16000 } }) {
        Resampler resampler(c.from, c.to);
        PlainStream plain(c.from, c.to);
        std::size_t at = 0;
        std::size_t piece = 0;
        std::size_t clamped = 0;
        std::size_t produced = 0;
        while (at < pcm.size()) {
            const auto size = std::min(pieceBytes[piece++ % pieceBytes.size()], pcm.size() - at);
            const auto bytes = std::span<const std::uint8_t>(pcm).subspan(at, size);
            const auto out = resampler.processPCM16(bytes);
            ASSERT_EQ(out, plain.processPCM16(bytes)) << c.from << "->" << c.to << " at byte " << at;
            for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
                const auto value = static_cast<std::int16_t>(out[i] | (out[i + 1] << 8));
                clamped += value == 32767 || value == -32768;
            }
            produced += out.size();
            at += size;
        }
        EXPECT_EQ(resampler.flush(), plain.flush(plainFromScaled)) << c.from << "->" << c.to;
        EXPECT_GT(produced, 0u);
        // The square bursts reach the clamp, so that path was taken too.
        EXPECT_GT(clamped, 0u) << c.from << "->" << c.to;

        // The same signal as floats, beyond full scale in part, through the float path.
        Resampler floats(c.from, c.to);
        PlainStream plainFloats(c.from, c.to);
        std::vector<float> samples;
        for (std::size_t i = 0; i < signal.size(); ++i)
            samples.push_back(static_cast<float>(signal[i] / 32768.0 * (i % 2 ? 1.25 : 1.0)));
        for (std::size_t first = 0; first < samples.size();) {
            const auto count = std::min<std::size_t>(pieceBytes[first % pieceBytes.size()] + 1, samples.size() - first);
            const auto part = std::span<const float>(samples).subspan(first, count);
            ASSERT_EQ(floats.process(part), plainFloats.process(part)) << c.from << "->" << c.to << " at " << first;
            first += count;
        }
        EXPECT_EQ(floats.flush(), plainFloats.flush(plainFromFloat)) << c.from << "->" << c.to;
    }
}
