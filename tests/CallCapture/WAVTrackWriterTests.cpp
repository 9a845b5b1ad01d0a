#include "CallCapture/WAVTrackWriter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CallCaptureTestSupport.h"
#include "CaptureKit/WAV.h"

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
