#include "CallCapture/CallRadar.h"

#include <chrono>

#include <gtest/gtest.h>

#include "CallCapture/FakeAudioProcessScanner.h"
#include "Support/SerialQueue.h"

using namespace CallCapture;
using namespace std::chrono_literals;

namespace {

AudioProcessInfo zoom(bool micActive)
{
    AudioProcessInfo info;
    info.objectID = 7;
    info.bundleID = "us.zoom.xos";
    info.micActive = micActive;
    return info;
}

// A radar timed on a manual clock: the test moves time, waits for the timer queue to have run
// what fell due (a sync behind it), then drains the main queue as the UI thread would.
struct RadarRig {
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'800'000'000));
    std::shared_ptr<Support::SerialQueue> timerQueue = std::make_shared<Support::SerialQueue>("radar.test", clock);
    std::shared_ptr<Support::ManualMainQueue> main = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<FakeAudioProcessScanner> scanner = std::make_shared<FakeAudioProcessScanner>();
    RadarPrefs prefs;
    std::shared_ptr<CallRadar> radar = std::make_shared<CallRadar>(
        scanner, [this] { return prefs; }, [this] { return clock->now(); }, 3.0, main, timerQueue);
    std::vector<std::string> prompts;
    int ended = 0;

    RadarRig()
    {
        radar->onPrompt = [this](const KnownCallApp& app) { prompts.push_back(app.displayName); };
        radar->onCallEnded = [this] { ++ended; };
    }

    // Moves the clock one second at a time, running the ticks that fall due.
    void advance(int seconds)
    {
        for (int n = 0; n < seconds; ++n) {
            clock->advance(1s);
            timerQueue->sync([] {});
            main->drain();
        }
    }
};

} // namespace

TEST(CallRadar, TicksEveryIntervalPromptsOnceAndReportsTheEndOfTheCall)
{
    RadarRig rig;
    rig.scanner->setSnapshot({ zoom(true) });
    rig.radar->start();
    rig.advance(2);
    EXPECT_EQ(rig.scanner->scanCount(), 0) << "start itself does not tick";
    rig.advance(1);
    EXPECT_EQ(rig.scanner->scanCount(), 1);
    EXPECT_EQ(rig.prompts, (std::vector<std::string> { "Zoom" }));
    ASSERT_TRUE(rig.radar->currentCallApp().has_value());
    EXPECT_EQ(rig.radar->currentCallApp()->displayName, "Zoom");

    // Input last seen at t = 27 s; the tick at 42 s ends the call.
    rig.advance(24);
    rig.scanner->setSnapshot({ zoom(false) });
    rig.advance(12);
    EXPECT_EQ(rig.ended, 0);
    rig.advance(3);
    EXPECT_EQ(rig.ended, 1);
    EXPECT_FALSE(rig.radar->currentCallApp().has_value());
    EXPECT_EQ(rig.prompts.size(), 1u);
    EXPECT_EQ(rig.scanner->scanCount(), 14);
}

TEST(CallRadar, RunsNoTickOnceStoppedAndRestartsItsRhythm)
{
    RadarRig rig;
    rig.scanner->setSnapshot({ zoom(true) });
    rig.radar->start();
    rig.advance(3);
    EXPECT_EQ(rig.scanner->scanCount(), 1);

    // A fire already handed to the main queue is dropped by the stop.
    rig.clock->advance(3s);
    rig.timerQueue->sync([] {});
    rig.radar->stop();
    rig.main->drain();
    rig.advance(9);
    EXPECT_EQ(rig.scanner->scanCount(), 1);

    rig.radar->start();
    rig.advance(2);
    EXPECT_EQ(rig.scanner->scanCount(), 1);
    rig.advance(1);
    EXPECT_EQ(rig.scanner->scanCount(), 2);
}

TEST(CallRadar, TickNowScansAtOnceAndRefusesANonPositiveInterval)
{
    RadarRig rig;
    rig.scanner->setSnapshot({ zoom(true) });
    rig.prefs.isDictating = true;
    rig.radar->tickNow();
    EXPECT_TRUE(rig.prompts.empty());
    rig.prefs.isDictating = false;
    rig.radar->tickNow();
    EXPECT_EQ(rig.prompts, (std::vector<std::string> { "Zoom" }));

    EXPECT_THROW(CallRadar(
                     rig.scanner, [] { return RadarPrefs {}; }, [] { return Support::Date(); }, 0, rig.main),
        std::invalid_argument);
}
