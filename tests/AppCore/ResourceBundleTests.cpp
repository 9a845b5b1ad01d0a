#include "AppCore/ResourceBundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport/ScratchFolder.h"

namespace AppCore {
namespace {

namespace fs = std::filesystem;

TEST(ResourceBundle, TriesTheOverrideThenBesideTheExecutableThenTheInstallPrefix)
{
    auto places = ResourceBundle::candidates(fs::path("/custom/res"), "/opt/corvelle/bin/corvelle");
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], "/custom/res");
    EXPECT_EQ(places[1], "/opt/corvelle/bin/resources");
    EXPECT_EQ(places[2], "/opt/corvelle/share/corvelle/resources");
    EXPECT_EQ(places[3].filename(), "resources"); // the source tree's, last

    auto withoutOverride = ResourceBundle::candidates(fs::path(""), "/usr/bin/corvelle");
    ASSERT_EQ(withoutOverride.size(), 3u);
    EXPECT_EQ(withoutOverride[0], "/usr/bin/resources");
    EXPECT_EQ(withoutOverride[1], "/usr/share/corvelle/resources");
}

TEST(ResourceBundle, UsesTheFirstPlaceThatIsAFolder)
{
    const TestSupport::ScratchFolder scratch("bundle");
    const fs::path& root = scratch.path();
    fs::create_directories(root / "second");
    fs::create_directories(root / "third");
    std::ofstream(root / "file") << "not a folder";

    EXPECT_EQ(ResourceBundle::firstFolder({ root / "missing", root / "file", root / "second", root / "third" }),
        root / "second");
    EXPECT_EQ(ResourceBundle::firstFolder({ root / "missing" }), std::nullopt);
}

TEST(ResourceBundle, HonoursTheEnvironmentOverride)
{
    const char* override = std::getenv("CORVELLE_RESOURCES");
    ASSERT_NE(override, nullptr) << "the test runner sets CORVELLE_RESOURCES";
    EXPECT_EQ(ResourceBundle::folder(), fs::path(override));
    EXPECT_EQ(&ResourceBundle::folder(), &ResourceBundle::folder());
}

} // namespace
} // namespace AppCore
