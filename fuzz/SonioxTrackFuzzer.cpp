// The whole-track PCM reader of a call track's WAV file: every file gives a usable rate and
// exactly the bytes after the 44-byte header, in agreement with the WAV reader where both read.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#include "CaptureKit/WAV.h"
#include "FuzzCheck.h"
#include "VoiceClient/SonioxTranscriber.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto [rate, pcm] = VoiceClient::SonioxTranscriber::pcm(file);
    Fuzz::check(rate > 0, "a rate that is not positive");
    if (size < 45) {
        Fuzz::check(rate == 16000 && pcm.empty(), "a file shorter than a header and a sample gave audio");
        return 0;
    }
    Fuzz::check(pcm.size() == size - 44 && std::equal(pcm.begin(), pcm.end(), data + 44),
        "the PCM is not the bytes after the header");

    if (const auto contents = CaptureKit::WAV::read(file)) {
        Fuzz::check(contents->pcm == pcm, "the two readers disagree on the samples");
        if (contents->sampleRate != 0 && contents->sampleRate <= INT_MAX)
            Fuzz::check(
                static_cast<std::uint32_t>(rate) == contents->sampleRate, "the two readers disagree on the rate");
    }
    return 0;
}
