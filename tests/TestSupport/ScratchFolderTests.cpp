#include "TestSupport/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ScratchFolder, IsAPrivateFolderOfItsOwnGoneWithEverythingInItAtTheEndOfItsScope)
{
    fs::path kept;
    {
        const TestSupport::ScratchFolder first("scratch");
        const TestSupport::ScratchFolder second("scratch");
        kept = first.path();
        EXPECT_NE(first.path(), second.path());
        EXPECT_EQ(first.path().parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(first.path().filename().string().starts_with("corvelle-scratch-"));
        ASSERT_TRUE(fs::is_directory(first.path()));
        EXPECT_EQ(fs::status(first.path()).permissions() & fs::perms::all, fs::perms::owner_all);
        fs::create_directories(first / "a" / "b");
        std::ofstream(first / "a" / "b" / "file") << "x";
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchFolder, IsMadeInTheFolderItIsGivenAndSaysWhyWhenItCannotBe)
{
    const TestSupport::ScratchFolder parent("parent");
    const TestSupport::ScratchFolder inside("child", parent.path());
    EXPECT_EQ(inside.path().parent_path(), parent.path());
    EXPECT_THROW(TestSupport::ScratchFolder("child", parent / "missing"), std::system_error);
}

} // namespace
