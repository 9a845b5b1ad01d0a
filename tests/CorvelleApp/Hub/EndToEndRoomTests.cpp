// The companion's room through the real program on the private desktop, read back through the
// accessibility tree: the week card's figures of the saved takes and the call, the new coat's
// ceremony that the call's recap earned (the scrim, the coat's name) and its end, then the
// naming: "Pip" typed into the naming card, its ceremony, the stage using the name, and the name
// and its event in the library.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Store/SQLiteStore.h"

namespace {

using CorvelleAppTests::HubProgram;
namespace GhostX11 = PlatformTests::GhostX11;

AppCore::Recording seeded(std::string id, AppCore::Recording::Kind kind, std::string text, Support::Date at)
{
    AppCore::Recording recording;
    recording.id = std::move(id);
    recording.kind = kind;
    recording.transcript = std::move(text);
    recording.durationSeconds = 30;
    recording.createdAt = at;
    recording.updatedAt = at;
    return recording;
}

void typeKey(const char* key, bool shifted = false)
{
    if (shifted) {
        PlatformTests::pressKey("Shift_L");
    }
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    if (shifted) {
        PlatformTests::releaseKey("Shift_L");
    }
}

// What the program shows to assistive technology now, for a failure message.
std::string controls(const CorvelleAppTests::ProgramRun& app)
{
    std::string text = "\nthe program's controls:\n";
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        text += "  " + control.role + " \"" + control.name + "\" at " + std::to_string(control.x) + ","
            + std::to_string(control.y) + " " + std::to_string(control.width) + "x" + std::to_string(control.height)
            + "\n";
    }
    return text;
}

// Whether a control of that name is in the tree, with or without an extent.
bool listed(const CorvelleAppTests::ProgramRun& app, const std::string& name)
{
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        if (control.name == name) {
            return true;
        }
    }
    return false;
}

class EndToEndRoom : public HubProgram { };

} // namespace

TEST_F(EndToEndRoom, TheRoomCountsTheWeekPlaysTheEarnedCoatAndTakesHisName)
{
    {
        // Two takes of this week (seven and four words) and a recapped call, and what the call's
        // recap left behind: the Scribe's coat granted and its ceremony queued.
        Store::SQLiteStore store(database().string());
        const auto now = Support::Date::now();
        store.saveRecording(seeded("take-1", AppCore::Recording::Kind::dictation,
            "please send the deck to the team", now.addingSeconds(-90)));
        store.saveRecording(
            seeded("take-2", AppCore::Recording::Kind::dictation, "thanks for the notes", now.addingSeconds(-60)));
        auto call = seeded("call-1", AppCore::Recording::Kind::call, "We agreed on Friday.", now.addingSeconds(-30));
        call.summary = "We agreed on Friday.";
        store.saveRecording(call);
        store.grantSkin("skin_scribe", std::nullopt);
        store.enqueueCeremony("cer_skin_unlock", "skin_scribe");
    }
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);

    // The coat the recap earned plays first, under its scrim, then ends by itself.
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony playing id=1 cer=cer_skin_unlock")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    savePicture("room-coat-ceremony");
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony finished id=1")) << log();
    ASSERT_TRUE(waitForControl(*app, "Zib \u2014 tap to poke him", "push button")) << log() << controls(*app);
    EXPECT_FALSE(shows(*app, "Ceremony playing \u2014 tap to continue"));
    const auto week = waitForControl(*app,
        "This week: 11 words dictated \u00B7 ~0 min of typing saved \u00B7 1 meetings noted. Open the month view.");
    ASSERT_TRUE(week) << log() << controls(*app);

    // The naming card under the stage takes "Pip".
    savePicture("room-naming-card");
    // The card's controls are in the tree but report no extents, so the field is clicked where
    // the card hangs from the stage: centred under it, its bottom 26 below the stage's.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return listed(*app, "His name") && listed(*app, "That's his name"); }));
    const auto stage = waitForControl(*app, "Zib \u2014 tap to poke him", "push button");
    ASSERT_TRUE(stage) << log() << controls(*app);
    GhostX11::click(stage->centreX() - 21, stage->y + stage->height + 26 - 81);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    typeKey("P", true);
    typeKey("i");
    typeKey("p");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    typeKey("Return");
    // The naming ceremony plays (the name written out over the glints), then the stage is his.
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony playing id=2 cer=cer_baptism")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    savePicture("room-naming-ceremony");
    ASSERT_TRUE(app->waitForLog("Corvelle room: ceremony finished id=2")) << log();
    ASSERT_TRUE(waitForControl(*app, "Pip \u2014 tap to poke him")) << log();
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.loadIdentity().name, "Pip");
        const auto named = store.recentEvents("ev_baptism", -1);
        ASSERT_EQ(named.size(), 1U);
        EXPECT_EQ(named[0].props.at("named"), "true");
        EXPECT_EQ(named[0].props.at("via_dice"), "false");
    }
    savePicture("room-named");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}
