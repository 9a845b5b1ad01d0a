#include "CallCapture/RadarPolicy.h"

#include <gtest/gtest.h>

using namespace CallCapture;

namespace {

AudioProcessInfo process(std::string bundleID, bool micActive, std::uint32_t objectID = 1)
{
    AudioProcessInfo info;
    info.objectID = objectID;
    info.bundleID = std::move(bundleID);
    info.micActive = micActive;
    return info;
}

const Support::Date start = Support::Date::fromSecondsSince1970(1'800'000'000);

struct Tick {
    double at;
    std::vector<AudioProcessInfo> snapshot;
    RadarPrefs prefs;
    // The display name prompted for, or empty for `none`.
    std::string prompt;
    // The current application's bundle id after the tick, or empty.
    std::string current;
};

void run(const std::string& name, const std::vector<Tick>& ticks)
{
    RadarPolicy policy(15);
    for (const auto& tick : ticks) {
        const auto decision = policy.tick(tick.snapshot, start.addingSeconds(tick.at), tick.prefs);
        const auto* shown = std::get_if<RadarPolicy::ShowPrompt>(&decision);
        EXPECT_EQ(shown != nullptr ? shown->app.displayName : std::string(), tick.prompt)
            << name << " at t=" << tick.at;
        EXPECT_EQ(policy.currentCallApp() ? policy.currentCallApp()->bundleID : std::string(), tick.current)
            << name << " at t=" << tick.at;
    }
}

const RadarPrefs allowed {};
RadarPrefs recording()
{
    RadarPrefs prefs;
    prefs.isRecording = true;
    return prefs;
}
RadarPrefs dictating()
{
    RadarPrefs prefs;
    prefs.isDictating = true;
    return prefs;
}
RadarPrefs muted(std::string bundleID)
{
    RadarPrefs prefs;
    prefs.mutedBundleIDs.insert(std::move(bundleID));
    return prefs;
}
RadarPrefs disabled()
{
    RadarPrefs prefs;
    prefs.enabled = false;
    return prefs;
}

const auto zoomOn = process("us.zoom.xos", true);
const auto zoomOff = process("us.zoom.xos", false);
const auto chromeOn = process("com.google.Chrome", true);

} // namespace

TEST(RadarPolicy, PromptsOncePerCallAndEndsItAfterFifteenQuietSeconds)
{
    run("one call",
        {
            { 0, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
            { 3, { zoomOn }, allowed, "", "us.zoom.xos" },
            { 27, { zoomOn }, allowed, "", "us.zoom.xos" },
            { 30, { zoomOff }, allowed, "", "us.zoom.xos" },
            { 39, {}, allowed, "", "us.zoom.xos" },
            { 42, {}, allowed, "", "" },
        });
    run("input comes back before the debounce",
        {
            { 0, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
            { 27, { zoomOn }, allowed, "", "us.zoom.xos" },
            { 39, { zoomOff }, allowed, "", "us.zoom.xos" },
            { 42, { zoomOn }, allowed, "", "us.zoom.xos" },
            { 54, {}, allowed, "", "us.zoom.xos" },
            { 57, {}, allowed, "", "" },
        });
    run("a new call after the end prompts again",
        {
            { 0, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
            { 15, {}, allowed, "", "" },
            { 18, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
        });
}

TEST(RadarPolicy, PicksTheCallApplicationFromTheSnapshot)
{
    run("a dedicated application beats a browser listed first",
        {
            { 0, { chromeOn, zoomOn }, allowed, "Zoom", "us.zoom.xos" },
        });
    run("a browser alone counts",
        {
            { 0, { chromeOn }, allowed, "Chrome", "com.google.Chrome" },
        });
    run("the first dedicated application is kept",
        {
            { 0, { process("com.hnc.Discord", true), zoomOn }, allowed, "Discord", "com.hnc.Discord" },
        });
    run("input of an unknown application or an idle call application is no call",
        {
            { 0, { process("com.example.Recorder", true), zoomOff }, allowed, "", "" },
        });
    run("a second application waits until the first call has ended",
        {
            { 0, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
            { 3, { zoomOn, process("com.tinyspeck.slackmacgap", true) }, allowed, "", "us.zoom.xos" },
            { 18, { process("com.tinyspeck.slackmacgap", true) }, allowed, "Slack", "com.tinyspeck.slackmacgap" },
        });
}

TEST(RadarPolicy, HoldsPromptsBackAsThePreferencesSay)
{
    run("a muted application is tracked and prompts once unmuted",
        {
            { 0, { zoomOn }, muted("us.zoom.xos"), "", "us.zoom.xos" },
            { 3, { zoomOn }, muted("us.zoom.xos"), "", "us.zoom.xos" },
            { 6, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
        });
    run("a disabled radar prompts once enabled during the call",
        {
            { 0, { zoomOn }, disabled(), "", "us.zoom.xos" },
            { 3, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
        });
    run("a call that starts during a recording never prompts",
        {
            { 0, { zoomOn }, recording(), "", "us.zoom.xos" },
            { 3, { zoomOn }, allowed, "", "us.zoom.xos" },
            { 6, { zoomOn }, allowed, "", "us.zoom.xos" },
        });
    run("a dictation in progress only delays the prompt",
        {
            { 0, { zoomOn }, dictating(), "", "us.zoom.xos" },
            { 3, { zoomOn }, dictating(), "", "us.zoom.xos" },
            { 6, { zoomOn }, allowed, "Zoom", "us.zoom.xos" },
            { 9, { zoomOn }, allowed, "", "us.zoom.xos" },
        });
    run("muting one Teams row leaves the other prompting",
        {
            { 0, { process("com.microsoft.teams2", true) }, muted("com.microsoft.teams"), "Teams",
                "com.microsoft.teams2" },
        });
}
