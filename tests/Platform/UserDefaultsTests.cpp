#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/SmallDisk.h"

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        file = folder / "Corvelle" / "settings.json";
    }

    static mode_t modeOf(const std::filesystem::path& path)
    {
        struct stat info { };
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    TestSupport::ScratchFolder scratch_ { "defaults" };
    std::filesystem::path folder;
    std::filesystem::path file;
};

TEST_F(UserDefaultsTest, KeepsValuesAcrossARestartInAPrivateFile)
{
    {
        Support::UserDefaults defaults(file);
        EXPECT_FALSE(defaults.hasValue("dictation.progressive"));
        EXPECT_TRUE(defaults.set("dictation.progressive", false));
        EXPECT_TRUE(defaults.set("speech.api.baseURL", "http://127.0.0.1:8080/v1"));
    }
    Support::UserDefaults reread(file);
    EXPECT_EQ(reread.boolValue("dictation.progressive"), false);
    EXPECT_EQ(reread.stringValue("speech.api.baseURL"), "http://127.0.0.1:8080/v1");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    // Nothing but the file itself is left in the folder (no temporary of the atomic write).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST_F(UserDefaultsTest, ReadsBooleansTheWayTheDesktopWritesThem)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << R"({"a": true, "b": 0, "c": "yes", "d": "no", "e": null, "f": 2})";
    Support::UserDefaults defaults(file);
    EXPECT_EQ(defaults.boolValue("a"), true);
    EXPECT_EQ(defaults.boolValue("b"), false);
    EXPECT_EQ(defaults.boolValue("c"), true);
    EXPECT_EQ(defaults.boolValue("d"), false);
    EXPECT_EQ(defaults.boolValue("e"), std::nullopt);
    EXPECT_EQ(defaults.boolValue("f"), true);
    EXPECT_EQ(defaults.boolValue("missing"), std::nullopt);
    EXPECT_EQ(defaults.stringValue("a"), std::nullopt);
}

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream input(path);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

TEST_F(UserDefaultsTest, MovesAnUnreadableFileAsideAndStartsFromTheDefaults)
{
    const std::vector<std::string> unreadable {
        "{ \"dictation.progressive\": false, \"speech.api.baseURL\": \"http://127.0.0.1:1/v1\", }",
        "{ not json",
        "[\"an array\"]",
        "\"a string\"",
    };
    for (const std::string& text : unreadable) {
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        Support::UserDefaults defaults(file);
        ASSERT_TRUE(defaults.setAside().has_value()) << text;
        EXPECT_EQ(defaults.setAside()->parent_path(), file.parent_path()) << text;
        EXPECT_TRUE(defaults.setAside()->filename().string().starts_with("settings.json.unreadable-")) << text;
        EXPECT_EQ(contentsOf(*defaults.setAside()), text) << "the user's values stay on disk";
        EXPECT_FALSE(std::filesystem::exists(file)) << text;
        EXPECT_FALSE(defaults.hasValue("dictation.progressive")) << text;

        EXPECT_TRUE(defaults.set("x", "1")) << text;
        EXPECT_EQ(contentsOf(*defaults.setAside()), text) << "a change never writes over the old file";
        Support::UserDefaults again(file);
        EXPECT_EQ(again.stringValue("x"), "1") << text;
        EXPECT_FALSE(again.setAside().has_value()) << "told once: the next launch finds a readable file";
    }

    // Nothing to keep: a missing file and an empty one are the defaults without a word.
    std::filesystem::remove_all(file.parent_path());
    EXPECT_FALSE(Support::UserDefaults(file).setAside().has_value());
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << " \n";
    EXPECT_FALSE(Support::UserDefaults(file).setAside().has_value());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(UserDefaultsTest, NeverWritesOverAnUnreadableFileItCannotMoveAside)
{
    TestSupport::SmallDisk disk(64 * 1024);
    const auto settings = disk.path() / "settings.json";
    std::ofstream(settings) << "{ \"k\": 1, }";
    disk.makeReadOnly();
    Support::UserDefaults defaults(settings);
    EXPECT_FALSE(defaults.setAside().has_value());
    EXPECT_FALSE(defaults.set("k", "v"));
    EXPECT_EQ(defaults.stringValue("k"), "v") << "kept for this run";
    EXPECT_EQ(contentsOf(settings), "{ \"k\": 1, }");
}

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheValueForThisRun)
{
    std::filesystem::create_directories(folder / "blocked");
    ::chmod((folder / "blocked").c_str(), 0500);
    Support::UserDefaults defaults(folder / "blocked" / "settings.json");
    const bool written = defaults.set("k", "v");
    ::chmod((folder / "blocked").c_str(), 0700);
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(defaults.stringValue("k"), "v");
}

} // namespace
