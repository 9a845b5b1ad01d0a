#include "Support/Resampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <soxr.h>

#include "Support/LittleEndian.h"

namespace Support {

namespace {

// Appends the PCM16 form of the samples, converted one by one in a loop the compiler vectorises.
template <class Convert>
void appendConverted(std::vector<std::uint8_t>& out, std::span<const float> samples, Convert convert)
{
    const std::size_t start = out.size();
    out.resize(start + samples.size() * 2);
    std::uint8_t* cursor = out.data() + start;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        storeLE16(cursor + i * 2, convert(samples[i]));
    }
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
    // PCM16 input is value / 32768, which is exact in float.
    constexpr float scale = 1.0F / 32768;
    input_.clear();
    std::size_t index = 0;
    if (pendingByte_ && !pcm.empty()) {
        const std::uint8_t first[2] = { *pendingByte_, pcm[0] };
        input_.push_back(static_cast<float>(loadLE16(first)) * scale);
        pendingByte_.reset();
        index = 1;
    }
    const std::size_t whole = (pcm.size() - index) / 2;
    const std::size_t start = input_.size();
    input_.resize(start + whole);
    const std::uint8_t* bytes = pcm.data() + index;
    for (std::size_t i = 0; i < whole; ++i) {
        input_[start + i] = static_cast<float>(loadLE16(bytes + i * 2)) * scale;
    }
    index += whole * 2;
    if (index < pcm.size()) {
        pendingByte_ = pcm[index];
    }
    return run(input_, Scale::pcm16Input, false);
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
    const auto append = [&](std::span<const float> converted) {
        if (scale == Scale::floatInput) {
            appendConverted(out, converted, [](float sample) { return pcm16FromFloat(sample); });
        } else {
            appendConverted(out, converted, [](float sample) { return pcm16FromScaled(sample); });
        }
    };
    if (!converter_) {
        append(samples);
        return out;
    }

    const double ratio = outputRate_ / inputRate_;
    output_.resize(static_cast<std::size_t>(std::ceil(samples.size() * ratio)) + 64);
    out.reserve(output_.size() * 2);
    std::size_t consumed = 0;
    // soxr may hold input back when the output buffer fills; keep going until it has taken all
    // of it (and, at the end, until the filter is drained).
    while (true) {
        std::size_t taken = 0;
        std::size_t produced = 0;
        const std::size_t remaining = samples.size() - consumed;
        soxr_error_t error = nullptr;
        if (end) {
            error = soxr_process(converter_->handle, nullptr, 0, nullptr, output_.data(), output_.size(), &produced);
        } else {
            error = soxr_process(converter_->handle, samples.data() + consumed, remaining, &taken, output_.data(),
                output_.size(), &produced);
        }
        if (error) {
            throw std::runtime_error(std::string("Resampler: ") + error);
        }
        consumed += taken;
        append(std::span<const float>(output_.data(), produced));
        if (end ? produced == 0 : (consumed == samples.size() && produced < output_.size())) {
            break;
        }
    }
    if (end) {
        soxr_clear(converter_->handle);
    }
    return out;
}

} // namespace Support
