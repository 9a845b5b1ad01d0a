// The WAV reader and the resampling path behind it (a kept take's audio converted for the
// speech service): files of any content are read by the fixed layout, written back equal, and
// converted to the promised length; a stream converted in pieces gives the same samples as
// converted whole.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "CaptureKit/WAV.h"
#include "DictationCoordinator/AudioConversion.h"
#include "FuzzCheck.h"
#include "Support/Resampler.h"

namespace {

void checkConversion(
    std::span<const std::uint8_t> file, const CaptureKit::WAV::Contents& contents, std::uint32_t target)
{
    const auto converted = DictationCoordinator::downsampleWAV(file, target);
    const double expected
        = contents.sampleRate == 0 ? 0 : static_cast<double>(contents.pcm.size() / 2) * target / contents.sampleRate;
    if (!converted) {
        // Nothing to convert, or less than a sample would come out.
        Fuzz::check(contents.sampleRate <= target || contents.pcm.size() < 2 || expected < 2.0,
            "a convertible file did not convert");
        return;
    }
    Fuzz::check(contents.sampleRate > target, "a file at or below the target rate was converted");
    const auto read = CaptureKit::WAV::read(*converted);
    Fuzz::check(read && read->sampleRate == target, "the converted file does not read back at the target rate");
    Fuzz::check(std::abs(static_cast<double>(read->pcm.size() / 2) - expected) <= 1.0,
        "the conversion's length is off by more than a sample");
}

// The same stream through one resampler in pieces whose sizes the samples choose, and whole.
void checkPieces(const std::vector<std::uint8_t>& pcm, double fromRate, double toRate)
{
    Support::Resampler whole(fromRate, toRate);
    auto expected = whole.processPCM16(pcm);
    const auto tail = whole.flush();
    expected.insert(expected.end(), tail.begin(), tail.end());

    Support::Resampler pieces(fromRate, toRate);
    std::vector<std::uint8_t> actual;
    for (std::size_t offset = 0; offset < pcm.size();) {
        const std::size_t length = std::min<std::size_t>(1 + pcm[offset] % 61, pcm.size() - offset);
        const auto out = pieces.processPCM16(std::span(pcm).subspan(offset, length));
        actual.insert(actual.end(), out.begin(), out.end());
        offset += length;
    }
    const auto rest = pieces.flush();
    actual.insert(actual.end(), rest.begin(), rest.end());
    Fuzz::check(actual == expected, "converting in pieces differs from converting whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto contents = CaptureKit::WAV::read(file);
    if (!contents) {
        Fuzz::check(!DictationCoordinator::downsampleWAV(file, 16000), "a file the reader refuses converted");
        return 0;
    }
    Fuzz::check(contents->pcm.size() == size - CaptureKit::WAV::headerSize, "the samples are not the rest of the file");
    if (contents->sampleRate > 0 && contents->sampleRate < 2'147'483'648U) {
        const auto rewritten = CaptureKit::WAV::wrap(contents->pcm, contents->sampleRate);
        Fuzz::check(CaptureKit::WAV::read(rewritten) == contents, "a file written back reads differently");
    }
    for (std::uint32_t target : { 16000U, 24000U })
        checkConversion(file, *contents, target);
    if (contents->sampleRate >= 8000 && contents->sampleRate <= 192000)
        checkPieces(contents->pcm, contents->sampleRate, 24000);
    return 0;
}
