#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "CorvelleApp/Library/AudioRetention.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleApp::AudioRetention;

AppCore::Recording recordingAt(const std::string& id, std::optional<std::string> audioRef, Support::Date createdAt)
{
    return AppCore::Recording {
        .id = id,
        .kind = AppCore::Recording::Kind::call,
        .audioRef = std::move(audioRef),
        .transcript = "t",
        .durationSeconds = 1,
        .createdAt = createdAt,
        .updatedAt = createdAt,
    };
}

class AudioRetentionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = scratch_.path() / "Corvelle";
        std::filesystem::create_directories(root / "calls");
    }

    std::filesystem::path callFolder(const std::string& name)
    {
        const auto folder = root / "calls" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "mic.wav") << "RIFF";
        return folder;
    }

    AudioRetention::Operations operations()
    {
        auto ops = AudioRetention::fileSystem([this](const std::string& id) { cleared.push_back(id); },
            [this](const std::string& line) { lines.push_back(line); });
        return ops;
    }

    TestSupport::ScratchFolder scratch_ { "retention" };
    std::filesystem::path root;
    std::vector<std::string> cleared;
    std::vector<std::string> lines;
};

TEST_F(AudioRetentionTest, DeletesOnlyAudioStrictlyOlderThanSeventyTwoHours)
{
    const auto now = Support::Date::fromSecondsSince1970(2'000'000'000);
    const auto old = now.secondsSince1970() - AudioRetention::retentionSeconds;
    const auto oldFolder = callFolder("old");
    const auto edgeFolder = callFolder("edge");
    const std::vector<AppCore::Recording> recordings {
        recordingAt("old", oldFolder.string(), Support::Date::fromSecondsSince1970(old - 1)),
        recordingAt("edge", edgeFolder.string(), Support::Date::fromSecondsSince1970(old)),
        recordingAt("gone", (root / "calls" / "gone").string(), Support::Date::fromSecondsSince1970(old - 10)),
        recordingAt("none", std::nullopt, Support::Date::fromSecondsSince1970(old - 10)),
    };
    const auto summary = AudioRetention::sweep(recordings, now, root, operations());
    EXPECT_EQ(summary, (AudioRetention::Summary { 1, 1, 0 }));
    EXPECT_FALSE(std::filesystem::exists(oldFolder));
    EXPECT_TRUE(std::filesystem::exists(edgeFolder));
    EXPECT_EQ(cleared, (std::vector<std::string> { "old", "gone" }));
}

TEST_F(AudioRetentionTest, NeverRemovesAnythingOutsideTheApplicationsDataFolder)
{
    const auto outside = root.parent_path() / "elsewhere";
    std::filesystem::create_directories(outside);
    const auto now = Support::Date::fromSecondsSince1970(2'000'000'000);
    const auto long_ago = Support::Date::fromSecondsSince1970(1'000'000'000);
    const std::vector<AppCore::Recording> recordings {
        recordingAt("outside", outside.string(), long_ago),
        recordingAt("escape", (root / "calls" / ".." / ".." / "elsewhere").string(), long_ago),
        recordingAt("relative", "calls/x", long_ago),
    };
    const auto summary = AudioRetention::sweep(recordings, now, root, operations());
    EXPECT_EQ(summary, (AudioRetention::Summary {}));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(AudioRetentionTest, AFailedRemovalKeepsTheReferenceAndSaysWhy)
{
    const auto folder = callFolder("stuck");
    auto ops = operations();
    ops.remove = [](const std::filesystem::path&, std::error_code& error) {
        error = std::make_error_code(std::errc::permission_denied);
    };
    const auto summary = AudioRetention::sweep(
        { recordingAt("stuck", "file://" + folder.string(), Support::Date::fromSecondsSince1970(1'000'000'000)) },
        Support::Date::fromSecondsSince1970(2'000'000'000), root, ops);
    EXPECT_EQ(summary, (AudioRetention::Summary { 0, 0, 1 }));
    EXPECT_TRUE(cleared.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "audio_retention.remove_failed domain=generic code=13");
}

} // namespace

TEST(AudioRetentionCallFolders, RemovesOnlyUnreferencedCallFoldersOlderThanTheWindow)
{
    TestSupport::ScratchFolder scratch;
    const auto calls = scratch.path() / "calls";
    for (const char* name : { "KEPT", "ORPHAN", "YOUNG" })
        std::filesystem::create_directories(calls / name);
    std::ofstream(calls / "ORPHAN" / "mic.wav") << "pcm";
    std::ofstream(calls / "loose.wav") << "a file, not a call folder";
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(80);
    std::filesystem::last_write_time(calls / "KEPT", old);
    std::filesystem::last_write_time(calls / "ORPHAN", old);
    std::filesystem::last_write_time(calls / "loose.wav", old);

    const AppCore::Recording referenced {
        .id = "k", .kind = AppCore::Recording::Kind::call, .audioRef = (calls / "KEPT").string()
    };
    std::vector<std::string> lines;
    const auto operations = CorvelleApp::AudioRetention::fileSystem(
        [](const std::string&) {}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(CorvelleApp::AudioRetention::sweepUnreferencedCallFolders(
                  { referenced }, Support::Date::now(), calls, operations),
        1);
    EXPECT_TRUE(std::filesystem::exists(calls / "KEPT"));
    EXPECT_FALSE(std::filesystem::exists(calls / "ORPHAN"));
    EXPECT_TRUE(std::filesystem::exists(calls / "YOUNG"));
    EXPECT_TRUE(std::filesystem::exists(calls / "loose.wav"));
    EXPECT_EQ(CorvelleApp::AudioRetention::sweepUnreferencedCallFolders(
                  {}, Support::Date::now(), scratch.path() / "none", operations),
        0);
}
