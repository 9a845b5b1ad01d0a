#include "Support/Resampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <soxr.h>

namespace Support {

namespace {

void appendPCM16(std::vector<std::uint8_t>& out, std::int16_t value)
{
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

std::int16_t fromFloat(float sample)
{
    const double clamped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
    return static_cast<std::int16_t>(clamped * 32767.0);
}

std::int16_t fromScaledPCM16(float sample)
{
    const double value = std::nearbyint(static_cast<double>(sample) * 32768.0);
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

struct Resampler::Converter {
    soxr_t handle = nullptr;
    ~Converter()
    {
        if (handle) {
            soxr_delete(handle);
        }
    }
};

Resampler::Resampler(double inputRate, double outputRate)
    : inputRate_(inputRate)
    , outputRate_(outputRate)
{
    if (!(inputRate > 0) || !(outputRate > 0) || !std::isfinite(inputRate) || !std::isfinite(outputRate)) {
        throw std::invalid_argument("Resampler: rates must be positive and finite");
    }
    if (inputRate == outputRate) {
        return;
    }
    converter_ = std::make_unique<Converter>();
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    converter_->handle = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error || !converter_->handle) {
        throw std::runtime_error(std::string("Resampler: ") + (error ? error : "soxr_create failed"));
    }
}

Resampler::~Resampler() = default;
Resampler::Resampler(Resampler&&) noexcept = default;
Resampler& Resampler::operator=(Resampler&&) noexcept = default;

std::vector<std::uint8_t> Resampler::process(std::span<const float> samples)
{
    return run(samples, Scale::floatInput, false);
}

std::vector<std::uint8_t> Resampler::processPCM16(std::span<const std::uint8_t> pcm)
{
    std::vector<float> samples;
    samples.reserve(pcm.size() / 2 + 1);
    std::size_t index = 0;
    auto push = [&](std::uint8_t low, std::uint8_t high) {
        const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
        samples.push_back(static_cast<float>(value / 32768.0));
    };
    if (pendingByte_ && !pcm.empty()) {
        push(*pendingByte_, pcm[0]);
        pendingByte_.reset();
        index = 1;
    }
    for (; index + 1 < pcm.size(); index += 2) {
        push(pcm[index], pcm[index + 1]);
    }
    if (index < pcm.size()) {
        pendingByte_ = pcm[index];
    }
    return run(samples, Scale::pcm16Input, false);
}

std::vector<std::uint8_t> Resampler::flush()
{
    pendingByte_.reset();
    return run({}, lastScale_, true);
}

std::vector<std::uint8_t> Resampler::run(std::span<const float> samples, Scale scale, bool end)
{
    lastScale_ = scale;
    std::vector<std::uint8_t> out;
    if (samples.empty() && !end) {
        // soxr reads an empty input as the end of the stream.
        return out;
    }
    const auto convert = [&](float sample) {
        appendPCM16(out, scale == Scale::floatInput ? fromFloat(sample) : fromScaledPCM16(sample));
    };
    if (!converter_) {
        out.reserve(samples.size() * 2);
        std::for_each(samples.begin(), samples.end(), convert);
        return out;
    }

    const double ratio = outputRate_ / inputRate_;
    std::vector<float> buffer(static_cast<std::size_t>(std::ceil(samples.size() * ratio)) + 64);
    out.reserve(buffer.size() * 2);
    std::size_t consumed = 0;
    // soxr may hold input back when the output buffer fills; keep going until it has taken all
    // of it (and, at the end, until the filter is drained).
    while (true) {
        std::size_t taken = 0;
        std::size_t produced = 0;
        const std::size_t remaining = samples.size() - consumed;
        soxr_error_t error = nullptr;
        if (end) {
            error = soxr_process(converter_->handle, nullptr, 0, nullptr, buffer.data(), buffer.size(), &produced);
        } else {
            error = soxr_process(converter_->handle, samples.data() + consumed, remaining, &taken, buffer.data(),
                buffer.size(), &produced);
        }
        if (error) {
            throw std::runtime_error(std::string("Resampler: ") + error);
        }
        consumed += taken;
        std::for_each(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(produced), convert);
        if (end ? produced == 0 : (consumed == samples.size() && produced < buffer.size())) {
            break;
        }
    }
    if (end) {
        soxr_clear(converter_->handle);
    }
    return out;
}

} // namespace Support
