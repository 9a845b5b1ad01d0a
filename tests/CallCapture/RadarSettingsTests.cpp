#include "CallCapture/RadarSettings.h"

#include <gtest/gtest.h>

using namespace CallCapture;

TEST(RadarSettings, ResolvesPreferencesAndMutedRowsFromFlags)
{
    std::set<std::string> flags { "radar.mute.com.microsoft.teams" };
    const FlagReader flag = [&](const std::string& key) { return flags.contains(key); };

    EXPECT_EQ(RadarSettings::muteKey("us.zoom.xos"), "radar.mute.us.zoom.xos");
    EXPECT_EQ(RadarSettings::disabledKey, "radar.disabled");

    const auto rows = RadarSettings::mutedRows(flag);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].displayName, "Teams");
    EXPECT_EQ(rows[0].bundleIDs, (std::vector<std::string> { "com.microsoft.teams2", "com.microsoft.teams" }));

    auto prefs = RadarSettings::resolvePrefs(flag, true, false);
    EXPECT_TRUE(prefs.enabled);
    EXPECT_TRUE(prefs.isRecording);
    EXPECT_FALSE(prefs.isDictating);
    EXPECT_EQ(prefs.mutedBundleIDs, (std::set<std::string> { "com.microsoft.teams" }));

    flags = { "radar.disabled", "radar.mute.us.zoom.xos", "radar.mute.com.hnc.Discord", "radar.mute.unknown" };
    prefs = RadarSettings::resolvePrefs(flag, false, true);
    EXPECT_FALSE(prefs.enabled);
    EXPECT_TRUE(prefs.isDictating);
    EXPECT_EQ(prefs.mutedBundleIDs, (std::set<std::string> { "com.hnc.Discord", "us.zoom.xos" }));
    const auto both = RadarSettings::mutedRows(flag);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].displayName, "Discord");
    EXPECT_EQ(both[1].displayName, "Zoom");
}
