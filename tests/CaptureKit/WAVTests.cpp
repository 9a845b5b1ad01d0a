#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "CaptureKit/WAV.h"

using namespace CaptureKit;

namespace {

std::uint32_t read32(const Bytes& file, std::size_t offset)
{
    return file[offset] | (file[offset + 1] << 8) | (file[offset + 2] << 16) | (std::uint32_t(file[offset + 3]) << 24);
}

} // namespace

TEST(WAV, WritesTheFixedHeaderBeforeThePCM)
{
    const Bytes pcm { 1, 2, 3, 4 };
    const Bytes file = WAV::wrap(pcm, 16000);
    const Bytes expected {
        'R',
        'I',
        'F',
        'F',
        40,
        0,
        0,
        0,
        'W',
        'A',
        'V',
        'E',
        'f',
        'm',
        't',
        ' ',
        16,
        0,
        0,
        0,
        1,
        0,
        1,
        0,
        0x80,
        0x3E,
        0,
        0,
        0x00,
        0x7D,
        0,
        0,
        2,
        0,
        16,
        0,
        'd',
        'a',
        't',
        'a',
        4,
        0,
        0,
        0,
        1,
        2,
        3,
        4,
    };
    EXPECT_EQ(file, expected);
}

TEST(WAV, SizesFollowThePCMLength)
{
    struct Case {
        std::size_t pcmBytes;
        std::uint32_t riffSize;
    };
    for (const auto& c : { Case { 0, 36 }, Case { 3, 39 }, Case { 1000, 1036 } }) {
        const Bytes file = WAV::wrap(Bytes(c.pcmBytes, 7), 16000);
        EXPECT_EQ(file.size(), c.pcmBytes + 44);
        EXPECT_EQ(read32(file, 4), c.riffSize);
        EXPECT_EQ(read32(file, 40), c.pcmBytes);
    }
}

TEST(WAV, WritesTheRateAndByteRate)
{
    const Bytes file = WAV::wrap({}, 48000);
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 32), (Bytes { 0x80, 0xBB, 0, 0, 0x00, 0x77, 0x01, 0 }));
}

TEST(WAV, RefusesRatesAndSizesThe32BitFieldsCannotCarry)
{
    EXPECT_THROW(WAV::wrap({}, 0), std::invalid_argument);
    EXPECT_THROW(WAV::wrap({}, 2'147'483'648LL), std::invalid_argument);
    EXPECT_NO_THROW(WAV::wrap({}, 2'147'483'647LL));
}

TEST(WAV, ReadsBackWhatItWrote)
{
    const Bytes pcm { 9, 8, 7 };
    const auto contents = WAV::read(WAV::wrap(pcm, 44100));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->sampleRate, 44100U);
    EXPECT_EQ(contents->pcm, pcm);
}

TEST(WAV, ReadRefusesFilesWithoutTheFixedLayout)
{
    Bytes file = WAV::wrap(Bytes { 1, 2 }, 16000);
    EXPECT_FALSE(WAV::read(Bytes(file.begin(), file.begin() + 43)));
    for (const std::size_t offset : { 0U, 8U, 36U }) {
        Bytes broken = file;
        broken[offset] = 'X';
        EXPECT_FALSE(WAV::read(broken)) << offset;
    }
}
