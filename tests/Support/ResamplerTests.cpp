#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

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
