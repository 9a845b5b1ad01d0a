// The first-run tour through the real program on the private desktop: a fresh data folder
// without a backend opens the hub with the tour over it, read and walked through the
// accessibility tree; what the tour leaves in the database; and a second start without a tour.
#include <chrono>
#include <string>
#include <thread>

#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/DesktopTestTools.h"

namespace EndToEndOnboardingTesting {

using CorvelleAppTests::HubProgram;
using CorvelleAppTests::ProgramRun;

class EndToEndOnboarding : public HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        environment.push_back(ProgramRun::freshTour);
    }

    void press(const ProgramRun& app, const std::string& name)
    {
        const auto control = waitForControl(app, name, "push button");
        ASSERT_TRUE(control) << name << "\n" << log();
        clickCentre(*control);
    }

    void waitToShow(const ProgramRun& app, const std::string& name)
    {
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(app, name); }, std::chrono::seconds(20)))
            << name << "\n" << log();
    }
};

TEST_F(EndToEndOnboarding, AFreshFolderWalksTheTourOnceAndTheNextStartShowsNone)
{
    {
        const auto app = launch();
        // The hub opens by itself with the tour over it.
        waitToShow(*app, "Meet Zib \u2014 a quick tour");
        waitToShow(*app, "Hey. I'm Zib.");
        savePicture("onboarding-materialize");
        press(*app, "Show me around");
        waitToShow(*app, "Three quick keys. I'll tell you why each one matters.");
        for (const char* allow : { "Allow Microphone", "Allow System audio", "Allow Accessibility" }) {
            press(*app, allow);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        savePicture("onboarding-permissions");
        press(*app, "Continue");
        waitToShow(*app, "Hold right Super. Say anything. Watch.");
        savePicture("onboarding-party-trick");
        // Nothing heard: the button is dimmed, and it goes on all the same.
        press(*app, "Continue");
        waitToShow(*app, "One more thing. What's my name?");
        const auto field = waitForControl(*app, "His name");
        ASSERT_TRUE(field) << log();
        clickCentre(*field);
        for (const char* key : { "M", "o", "m", "o" }) {
            if (std::string(key) == "M") {
                PlatformTests::pressKey("Shift_L");
                PlatformTests::pressKey("m");
                PlatformTests::releaseKey("m");
                PlatformTests::releaseKey("Shift_L");
            } else {
                PlatformTests::pressKey(key);
                PlatformTests::releaseKey(key);
            }
        }
        PlatformTests::pressKey("Return");
        PlatformTests::releaseKey("Return");
        waitToShow(*app, "\u2026Momo. I love it.");
        savePicture("onboarding-named");
        press(*app, "Continue");
        waitToShow(*app, "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.");
        savePicture("onboarding-first-call");
        press(*app, "Got it");
        ASSERT_TRUE(PlatformTests::waitUntil(
            [&] { return !shows(*app, "Meet Zib \u2014 a quick tour"); }, std::chrono::seconds(10)))
            << log();
        savePicture("onboarding-gone");
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    {
        Store::SQLiteStore store(database().string());
        EXPECT_EQ(store.setting("onboarding.done.local"), "1");
        EXPECT_EQ(store.loadIdentity().name, "Momo");
        bool pinned = false;
        for (const auto& mission : store.missions()) {
            pinned = pinned || (mission.mID == "m_first_meeting" && mission.pinned);
        }
        EXPECT_TRUE(pinned) << "the first-call mission is pinned";
        EXPECT_TRUE(store.allRecordings().empty()) << "the tour saved no recording";
    }
    {
        // The second start: no tour, and the hub stays closed.
        const auto app = launch();
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_FALSE(shows(*app, "Meet Zib \u2014 a quick tour"));
        EXPECT_FALSE(shows(*app, "Room")) << "no hub before it is asked for";
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
}

} // namespace EndToEndOnboardingTesting
