#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"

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

TEST_F(UserDefaultsTest, AnUnreadableFileCountsAsEmptyAndIsReplacedByTheFirstChange)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{ not json";
    Support::UserDefaults defaults(file);
    EXPECT_FALSE(defaults.hasValue("x"));
    EXPECT_TRUE(defaults.set("x", "1"));
    EXPECT_TRUE(defaults.remove("x"));
    EXPECT_FALSE(Support::UserDefaults(file).hasValue("x"));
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
