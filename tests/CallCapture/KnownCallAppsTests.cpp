#include "CallCapture/KnownCallApps.h"

#include "AppCore/KnownApplications.h"

#include <gtest/gtest.h>

using namespace CallCapture;

namespace {

AudioProcessInfo macProcess(std::uint32_t objectID, std::string bundleID, bool micActive = false)
{
    AudioProcessInfo process;
    process.objectID = objectID;
    process.bundleID = std::move(bundleID);
    process.micActive = micActive;
    return process;
}

AudioProcessInfo linuxProcess(std::uint32_t pid, std::string binary, std::string name, std::string id = {})
{
    AudioProcessInfo process;
    process.objectID = pid;
    process.processBinary = std::move(binary);
    process.applicationName = std::move(name);
    process.applicationID = std::move(id);
    process.bundleID = !process.applicationID.empty()
        ? process.applicationID
        : (!process.processBinary.empty() ? process.processBinary : process.applicationName);
    return process;
}

std::optional<std::string> matchedName(const std::optional<KnownCallApp>& app)
{
    return app ? std::optional(app->displayName + "/" + app->bundleID) : std::nullopt;
}

} // namespace

TEST(KnownCallApps, KeepsTheTwelveRowsInMatchingOrder)
{
    const auto& table = KnownCallApps::all();
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table.front().bundleID, "com.hnc.Discord");
    EXPECT_EQ(table[2].bundleID, "com.microsoft.teams2");
    EXPECT_EQ(table[3].bundleID, "com.microsoft.teams");
    EXPECT_EQ(table.back().bundleID, "org.mozilla.firefox");
    EXPECT_EQ(table[7].kind, KnownCallApp::Kind::browser);
    EXPECT_EQ(table[1].kind, KnownCallApp::Kind::dedicated);
}

TEST(KnownCallApps, MatchesBundleIDsByTheFamilyRule)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases {
        { "us.zoom.xos", "Zoom/us.zoom.xos" },
        { "us.zoom.xos.helper", "Zoom/us.zoom.xos" },
        { "us.zoom.xosx", std::nullopt },
        { "com.microsoft.teams2", "Teams/com.microsoft.teams2" },
        { "com.microsoft.teams", "Teams/com.microsoft.teams" },
        { "com.microsoft.teams2.helper", "Teams/com.microsoft.teams2" },
        { "com.microsoft.teams.helper", "Teams/com.microsoft.teams" },
        { "com.google.chrome", std::nullopt },
        { "com.google.Chrome.helper.Renderer", "Chrome/com.google.Chrome" },
        { "us.zoom.Zoom", "Zoom/us.zoom.xos" },
        { "com.slack.Slack", "Slack/com.tinyspeck.slackmacgap" },
        { "org.chromium.Chromium", "Chrome/com.google.Chrome" },
        // Desktop-entry ids, as the frontmost application names them.
        { "slack", "Slack/com.tinyspeck.slackmacgap" },
        { "firefox-esr", "Firefox/org.mozilla.firefox" },
        { "chromium", "Chrome/com.google.Chrome" },
        { "teams-for-linux", "Teams/com.microsoft.teams2" },
        { "Slack", std::nullopt }, // a window class, never a PulseAudio id
        { "", std::nullopt },
    };
    for (const auto& [bundleID, expected] : cases) {
        EXPECT_EQ(matchedName(KnownCallApps::match(bundleID)), expected) << bundleID;
    }
}

TEST(KnownCallApps, MatchesLinuxProcessesByBinaryFirst)
{
    const std::vector<std::pair<AudioProcessInfo, std::optional<std::string>>> cases {
        // Electron applications call themselves "Chromium"; the binary tells them apart.
        { linuxProcess(1, "slack", "Chromium"), "Slack/com.tinyspeck.slackmacgap" },
        { linuxProcess(2, "Discord", "Chromium"), "Discord/com.hnc.Discord" },
        { linuxProcess(3, "teams-for-linux", "Chromium"), "Teams/com.microsoft.teams2" },
        { linuxProcess(4, "zoom", "Zoom"), "Zoom/us.zoom.xos" },
        { linuxProcess(5, "", "ZOOM VoiceEngine"), "Zoom/us.zoom.xos" },
        { linuxProcess(6, "bwrap", "Chromium", "com.slack.Slack"), "Slack/com.tinyspeck.slackmacgap" },
        { linuxProcess(7, "chromium", "Chromium"), "Chrome/com.google.Chrome" },
        { linuxProcess(8, "firefox-esr", "Firefox"), "Firefox/org.mozilla.firefox" },
        // The binary wins over a client name that belongs to another row.
        { linuxProcess(9, "zoom", "Firefox"), "Zoom/us.zoom.xos" },
        { linuxProcess(10, "ZOOM", "zoom"), std::nullopt },
        { linuxProcess(11, "paplay", "Chromium"), std::nullopt },
    };
    for (const auto& [process, expected] : cases) {
        EXPECT_EQ(matchedName(KnownCallApps::match(process)), expected) << process.objectID;
    }
}

TEST(KnownCallApps, ListsTheFamilyOfAnApplicationInSnapshotOrder)
{
    const auto chrome = *KnownCallApps::match("com.google.Chrome");
    const std::vector<AudioProcessInfo> mac {
        macProcess(10, "com.google.Chrome", true),
        macProcess(11, "com.apple.Safari", true),
        macProcess(12, "com.google.Chrome.helper", false),
    };
    EXPECT_EQ(KnownCallApps::familyObjectIDs(chrome, mac), (std::vector<std::uint32_t> { 10, 12 }));

    const auto zoom = *KnownCallApps::match("us.zoom.xos");
    const std::vector<AudioProcessInfo> linux {
        linuxProcess(300, "zoom", "Zoom"),
        linuxProcess(301, "firefox", "Firefox"),
        linuxProcess(302, "", "ZOOM VoiceEngine"),
        linuxProcess(303, "bwrap", "", "us.zoom.Zoom"),
    };
    EXPECT_EQ(KnownCallApps::familyObjectIDs(zoom, linux), (std::vector<std::uint32_t> { 300, 302, 303 }));
}

TEST(KnownCallApps, TakesTheLinuxIdentifiersOfEachApplicationFromTheKnownApplications)
{
    using AppCore::KnownApplication;
    for (const auto& app : KnownCallApps::all()) {
        const auto* known = AppCore::KnownApplications::find(app.bundleID);
        ASSERT_NE(known, nullptr) << app.bundleID;
        EXPECT_EQ(app.desktopEntryIDs, known->desktopEntryIDs) << app.bundleID;
        EXPECT_EQ(known->has(KnownApplication::Trait::browser), app.kind == KnownCallApp::Kind::browser)
            << app.bundleID;
    }
}
