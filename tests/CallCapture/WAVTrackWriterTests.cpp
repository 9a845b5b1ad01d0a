#include "CallCapture/WAVTrackWriter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CallCaptureTestSupport.h"
#include "CaptureKit/WAV.h"
#include "TestSupport/SmallDisk.h"

using namespace CallCapture;
using namespace CallCaptureTests;

TEST(WAVTrackWriter, PatchesTheSizesOnCloseAndReportsTheSeconds)
{
    ScratchFolder folder;
    const auto path = folder.path() / "mic.wav";
    WAVTrackWriter writer(path, 16000);
    EXPECT_EQ(readFile(path).size(), CaptureKit::WAV::headerSize) << "a fresh track is a valid empty file";

    writer.append(CaptureKit::Bytes(12000, 1));
    writer.append(CaptureKit::Bytes(20000, 2));
    const auto result = writer.close();
    EXPECT_EQ(result, (WAVTrackWriter::CloseResult { path, 32000, 1.0 }));
    writer.append(CaptureKit::Bytes(100, 3));
    EXPECT_EQ(writer.close(), result) << "a second close returns the first result";

    const auto file = readFile(path);
    ASSERT_EQ(file.size(), 44u + 32000u);
    EXPECT_EQ(littleEndian32(file, 4), 36u + 32000u);
    EXPECT_EQ(littleEndian32(file, 40), 32000u);
    const auto contents = CaptureKit::WAV::read(file);
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->sampleRate, 16000u);

    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(WAVTrackWriter, EmptiesAnExistingFileAndFailsWhereNoFileCanBeMade)
{
    ScratchFolder folder;
    const auto path = folder.path() / "system.wav";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(5000, 'x');
    }
    ::chmod(path.c_str(), 0644);
    WAVTrackWriter writer(path, 16000);
    const auto result = writer.close();
    EXPECT_EQ(result.bytes, 0u);
    EXPECT_EQ(result.seconds, 0.0);
    const auto file = readFile(path);
    ASSERT_EQ(file.size(), 44u);
    EXPECT_EQ(littleEndian32(file, 4), 36u);
    EXPECT_EQ(littleEndian32(file, 40), 0u);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_THROW(WAVTrackWriter(folder.path() / "missing" / "mic.wav", 16000), std::filesystem::filesystem_error);
}

// A track on a disk that fills up: the write that fails stops the track, the file stays a valid
// WAV of what was written before (its header patched at once, before any close), and no later
// block lands after the gap, even one small enough to fit.
TEST(WAVTrackWriter, StopsAtTheFirstFailedWriteAndKeepsAValidFileOfWhatWasWritten)
{
    TestSupport::SmallDisk disk(64 * 1024);
    const auto path = disk.path() / "mic.wav";
    WAVTrackWriter writer(path, 16000);
    std::uint8_t value = 1;
    while (writer.append(CaptureKit::Bytes(10000, value)))
        ++value;
    ASSERT_TRUE(writer.failure().has_value());
    EXPECT_EQ(*writer.failure(), std::errc::no_space_on_device);
    const std::uint64_t written = writer.bytesWritten();
    EXPECT_EQ(written, 10000u * (value - 1u));
    EXPECT_GT(written, 0u);

    const auto check = [&](const char* when) {
        const auto file = readFile(path);
        ASSERT_EQ(file.size(), CaptureKit::WAV::headerSize + written) << when;
        EXPECT_EQ(littleEndian32(file, 4), 36u + written) << when;
        EXPECT_EQ(littleEndian32(file, 40), written) << when;
        const auto contents = CaptureKit::WAV::read(file);
        ASSERT_TRUE(contents.has_value()) << when;
        ASSERT_EQ(contents->pcm.size(), written) << when;
        EXPECT_EQ(contents->pcm.back(), value - 1) << when << ": the last whole block is the last kept";
    };
    check("right after the failed write");
    EXPECT_FALSE(writer.append(CaptureKit::Bytes(2, 0x7f))) << "a stopped track takes nothing more";
    check("after a later small block");
    EXPECT_EQ(writer.close(), (WAVTrackWriter::CloseResult { path, written, double(written) / 32000 }));
    check("after the close");
}
