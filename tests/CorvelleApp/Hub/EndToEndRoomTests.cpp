// The companion's room through the real program on the private desktop, read back through the
// accessibility tree: the week card's figures of the saved takes and the call, the new coat's
// ceremony that the call's recap earned (the scrim, the coat's name) and its end, then the
// naming: "Pip" typed into the naming card, its ceremony, the stage using the name, and the name
// and its event in the library. Then the three drill-ins from their cards: the month, the missions
// board and the wardrobe, where a coat tried on and worn dresses the ghost at once and again after
// a restart.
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

// The showing controls that report no place on the screen: assistive technology could name them
// but not say where they are, nor could a pointer reach them.
std::string unplaced(const CorvelleAppTests::ProgramRun& app)
{
    std::string text;
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        if (control.role != "application" && (control.width <= 0 || control.height <= 0)) {
            text += "  " + control.role + " \"" + control.name + "\"\n";
        }
    }
    return text;
}

// The first showing control whose name begins with `prefix`.
std::optional<PlatformTests::AccessibleControl> startingWith(
    const CorvelleAppTests::ProgramRun& app, const std::string& prefix)
{
    std::optional<PlatformTests::AccessibleControl> found;
    PlatformTests::waitUntil(
        [&] {
            for (const auto& control : PlatformTests::accessibleControls(
                     app.processId(), [&](const std::string& name) { return name.rfind(prefix, 0) == 0; })) {
                if (control.name.rfind(prefix, 0) == 0 && control.width > 0) {
                    found = control;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return false;
        },
        std::chrono::seconds(30));
    return found;
}

// The ghost's window: the program's small client window (the hub's is far larger).
GhostX11::Window ghostWindowOf(const CorvelleAppTests::ProgramRun& app)
{
    GhostX11::Window found = 0;
    PlatformTests::waitUntil([&] {
        for (const auto window : GhostX11::windowsOfProcess(app.processId())) {
            const auto frame = GhostX11::geometry(window);
            if (GhostX11::readBack(window).viewable && frame.width <= 320 && frame.height <= 320) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

// The ghost's pixels in the Night Owl coat's deep blue (its body runs from #3A3F66 to #1C1F38);
// the classic coat is near white, the desktop black.
int nightOwlPixels(const GhostX11::Screenshot& shot, const GhostX11::Geometry& ghost)
{
    int count = 0;
    for (int y = std::max(ghost.y, 0); y < ghost.y + ghost.height && y < shot.height; ++y) {
        for (int x = std::max(ghost.x, 0); x < ghost.x + ghost.width && x < shot.width; ++x) {
            const auto pixel = shot.at(x, y);
            const int red = static_cast<int>((pixel >> 16) & 0xFF);
            const int green = static_cast<int>((pixel >> 8) & 0xFF);
            const int blue = static_cast<int>(pixel & 0xFF);
            count += blue >= 0x30 && blue <= 0x80 && blue >= red + 0x14 && blue >= green + 0x10 ? 1 : 0;
        }
    }
    return count;
}

// A time zone whose local time is about noon now. From midnight to six the ghost sleeps, drawn
// further behind the screen's edge, and the wardrobe walk counts the pixels of his coat that show.
std::string zoneAtNoon()
{
    const int ahead = 12 - Support::Calendar::named("UTC").fields(Support::Date::now()).hour;
    // The zones of fixed offsets are named with the sign reversed: Etc/GMT-3 is three hours ahead.
    return ahead == 0 ? "Etc/GMT" : ahead > 0 ? "Etc/GMT-" + std::to_string(ahead) : "Etc/GMT+" + std::to_string(-ahead);
}

class EndToEndRoom : public HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        environment.push_back("TZ=" + zoneAtNoon());
    }
};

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
    // The scrim fades out over 0.45 s, then leaves the tree.
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return !shows(*app, "Ceremony playing \u2014 tap to continue"); }, std::chrono::seconds(3)));
    const auto week = waitForControl(*app,
        "This week: 11 words dictated \u00B7 ~0 min of typing saved \u00B7 1 meetings noted. Open the month view.");
    ASSERT_TRUE(week) << log() << controls(*app);

    // The naming card under the stage takes "Pip".
    savePicture("room-naming-card");
    // The card's field and button say where they are, and the field takes the click.
    const auto nameField = waitForControl(*app, "His name", "text");
    ASSERT_TRUE(nameField) << log() << controls(*app);
    EXPECT_TRUE(waitForControl(*app, "That's his name", "push button")) << controls(*app);
    EXPECT_EQ(unplaced(*app), "");
    clickCentre(*nameField);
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

TEST_F(EndToEndRoom, TheCardsOpenTheMonthTheBoardAndTheWardrobeWhoseWornCoatDressesTheGhost)
{
    {
        // Two takes of this week and a coat he owns but does not wear: the Night Owl's.
        Store::SQLiteStore store(database().string());
        const auto now = Support::Date::now();
        store.saveRecording(seeded("take-1", AppCore::Recording::Kind::dictation,
            "please send the deck to the team", now.addingSeconds(-90)));
        store.saveRecording(
            seeded("take-2", AppCore::Recording::Kind::dictation, "thanks for the notes", now.addingSeconds(-60)));
        store.grantSkin("skin_midnight", std::nullopt);
    }
    auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U) << log();
    const int classicBlue = nightOwlPixels(GhostX11::screenshot(), GhostX11::geometry(ghost));
    // The classic coat's dark is its eyes; the Night Owl's is his whole body, of which the ghost
    // resting at the screen's edge shows some two thousand pixels.
    const auto dressed = [classicBlue](int blue) { return blue > classicBlue + 600 && blue > 3 * classicBlue; };
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(waitForControl(*app, "Zib \u2014 tap to poke him", "push button")) << log() << controls(*app);

    // The week card opens the month: his month's chart and figures, then back to the room.
    const auto week = startingWith(*app, "This week: 11 words dictated");
    ASSERT_TRUE(week) << log() << controls(*app);
    clickCentre(*week);
    ASSERT_TRUE(startingWith(*app, "DAY BY DAY, ")) << log() << controls(*app);
    EXPECT_TRUE(startingWith(*app, "TOGETHER, ")) << controls(*app);
    savePicture("room-drill-in-month");
    // The back capsule was read while the drill-in was closed: open, it says where it is.
    EXPECT_EQ(unplaced(*app), "");
    const auto backToTheRoom = [&] {
        const auto back = waitForControl(*app, "Back to the room", "push button");
        ASSERT_TRUE(back) << controls(*app);
        clickCentre(*back);
    };
    backToTheRoom();
    ASSERT_TRUE(waitForControl(*app, "Zib \u2014 tap to poke him", "push button")) << controls(*app);
    EXPECT_FALSE(shows(*app, "His month.")) << controls(*app);

    // The mission card opens the board: its trails, the room's visit already walked.
    const auto missionCard = startingWith(*app, "First words \u2014 ");
    ASSERT_TRUE(missionCard) << controls(*app);
    clickCentre(*missionCard);
    ASSERT_TRUE(waitForControl(*app, "First steps", "panel")) << log() << controls(*app);
    EXPECT_TRUE(startingWith(*app, "Housewarming \u2014 Drop by his room and say hello., completed ")) << controls(*app);
    EXPECT_TRUE(startingWith(*app, "The Scribe \u2014 Capture a meeting and get its summary., reward: Scribe"))
        << controls(*app);
    savePicture("room-drill-in-missions");
    backToTheRoom();
    ASSERT_TRUE(waitForControl(*app, "Zib \u2014 tap to poke him", "push button")) << controls(*app);

    // The closet opens the wardrobe; the Night Owl's coat is tried on, then worn.
    const auto closet = startingWith(*app, "His closet \u2014 Classic on him now");
    ASSERT_TRUE(closet) << controls(*app);
    clickCentre(*closet);
    ASSERT_TRUE(startingWith(*app, "Stage \u2014 ")) << log() << controls(*app);
    const auto coat = startingWith(*app, "Night Owl, ");
    ASSERT_TRUE(coat) << controls(*app);
    clickCentre(*coat);
    ASSERT_TRUE(waitForControl(*app, "Stage \u2014 Night Owl")) << controls(*app);
    // The equip button shows on the row tried on, at its right end.
    const auto equip = waitForControl(*app, "Equip Night Owl", "push button");
    ASSERT_TRUE(equip) << controls(*app);
    EXPECT_GT(equip->centreX(), coat->centreX());
    EXPECT_EQ(unplaced(*app), "");
    savePicture("room-drill-in-wardrobe-trying-on");
    clickCentre(*equip);
    ASSERT_TRUE(startingWith(*app, "Night Owl, on him now")) << log() << controls(*app);
    ASSERT_TRUE(app->waitForLog("Corvelle wardrobe: the ghost now wears skin_midnight")) << log();
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.loadIdentity().equippedSkinID, "skin_midnight");
    }
    savePicture("room-drill-in-wardrobe-worn");
    // The ghost wears it now, without a restart.
    int wornBlue = 0;
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        wornBlue = nightOwlPixels(GhostX11::screenshot(), GhostX11::geometry(ghost));
        return dressed(wornBlue);
    })) << "classic " << classicBlue << ", worn " << wornBlue;
    backToTheRoom();
    EXPECT_TRUE(startingWith(*app, "His closet \u2014 Night Owl on him now")) << controls(*app);

    app->terminate();
    ASSERT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();

    // After a restart he still wears it.
    app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    const auto again = ghostWindowOf(*app);
    ASSERT_NE(again, 0U) << log();
    int restartedBlue = 0;
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        restartedBlue = nightOwlPixels(GhostX11::screenshot(), GhostX11::geometry(again));
        return dressed(restartedBlue);
    })) << "classic " << classicBlue << ", after the restart " << restartedBlue;
    savePicture("room-ghost-after-restart");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}
