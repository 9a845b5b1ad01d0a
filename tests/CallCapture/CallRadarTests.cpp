#include "CallCapture/CallRadar.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "CallCapture/FakeAudioProcessScanner.h"
#include "Support/Executor.h"
#include "Support/Log.h"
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

// A scanner whose scans wait until the test opens its gate, as a sound server that does not
// answer keeps a listing waiting.
class BlockingScanner final : public AudioProcessScanning {
public:
    std::vector<AudioProcessInfo> scan() override
    {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        return snapshot_;
    }
    void setSnapshot(std::vector<AudioProcessInfo> snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    void waitUntilEntered(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= count; });
    }
    int entered() const
    {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AudioProcessInfo> snapshot_;
    int entered_ = 0;
    bool open_ = false;
};

// The process's pool, keeping a handle on each piece of work so a test can wait for it.
class WatchedExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        auto handle = pool_.spawn(std::move(work));
        std::lock_guard lock(mutex_);
        handles_.push_back(handle);
        return handle;
    }
    void waitForAll()
    {
        std::vector<Support::TaskHandle> handles;
        {
            std::lock_guard lock(mutex_);
            handles = handles_;
        }
        for (const auto& handle : handles) {
            handle.wait();
        }
    }
    std::size_t spawned() const
    {
        std::lock_guard lock(mutex_);
        return handles_.size();
    }

private:
    Support::ThreadPoolExecutor pool_;
    mutable std::mutex mutex_;
    std::vector<Support::TaskHandle> handles_;
};

// A radar timed on a manual clock: the test moves time, waits for the timer queue to have run
// what fell due (a sync behind it), then drains the main queue as the UI thread would. Scans run
// in line on the timer queue unless the rig is given another executor and scanner.
struct RadarRig {
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'800'000'000));
    std::shared_ptr<Support::SerialQueue> timerQueue = std::make_shared<Support::SerialQueue>("radar.test", clock);
    std::shared_ptr<Support::ManualMainQueue> main = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<FakeAudioProcessScanner> scanner = std::make_shared<FakeAudioProcessScanner>();
    std::mutex settingsMutex;
    RadarPrefs settings;
    CallRadar::LiveState live;
    std::shared_ptr<CallRadar> radar;
    std::vector<std::string> prompts;
    int ended = 0;

    explicit RadarRig(std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>(),
        std::shared_ptr<AudioProcessScanning> scanning = nullptr)
    {
        radar = std::make_shared<CallRadar>(
            scanning ? scanning : scanner,
            [this] {
                std::lock_guard lock(settingsMutex);
                return settings;
            },
            [this] { return live; }, [this] { return clock->now(); }, 3.0, main, std::move(executor), timerQueue);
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

TEST(CallRadar, TickNowScansAtOnceAndRefusesANonPositiveIntervalOrNoExecutor)
{
    RadarRig rig;
    rig.scanner->setSnapshot({ zoom(true) });
    rig.live.isDictating = true;
    rig.radar->tickNow();
    rig.main->drain();
    EXPECT_TRUE(rig.prompts.empty());
    rig.live.isDictating = false;
    rig.radar->tickNow();
    EXPECT_TRUE(rig.prompts.empty()) << "the decision comes on the main queue";
    rig.main->drain();
    EXPECT_EQ(rig.prompts, (std::vector<std::string> { "Zoom" }));

    const auto settings = [] { return RadarPrefs {}; };
    const auto live = [] { return CallRadar::LiveState {}; };
    const auto now = [] { return Support::Date(); };
    EXPECT_THROW(CallRadar(rig.scanner, settings, live, now, 0, rig.main, std::make_shared<Support::InlineExecutor>()),
        std::invalid_argument);
    EXPECT_THROW(CallRadar(rig.scanner, settings, live, now, 3, rig.main, nullptr), std::invalid_argument);
}

// The stored settings come from the worker, the live state from the UI thread at the decision:
// each of them holds a prompt back.
TEST(CallRadar, DecidesOnTheStoredSettingsAndTheLiveStateTogether)
{
    struct Case {
        const char* name;
        RadarPrefs settings;
        CallRadar::LiveState live;
        bool prompts;
    };
    RadarPrefs disabled;
    disabled.enabled = false;
    RadarPrefs zoomMuted;
    zoomMuted.mutedBundleIDs = { "us.zoom.xos" };
    const std::vector<Case> cases {
        { "allowed", {}, {}, true },
        { "disabled", disabled, {}, false },
        { "muted", zoomMuted, {}, false },
        { "recording", {}, { .isRecording = true }, false },
        { "dictating", {}, { .isDictating = true }, false },
    };
    for (const auto& test : cases) {
        RadarRig rig;
        rig.scanner->setSnapshot({ zoom(true) });
        rig.settings = test.settings;
        rig.live = test.live;
        rig.radar->tickNow();
        rig.main->drain();
        EXPECT_EQ(rig.prompts.size(), test.prompts ? 1u : 0u) << test.name;
    }
}

TEST(CallRadar, SettingsThatCannotBeReadAllowNoPromptAndSayWhy)
{
    Support::Log::Capture log;
    auto main = std::make_shared<Support::ManualMainQueue>();
    auto scanner = std::make_shared<FakeAudioProcessScanner>();
    scanner->setSnapshot({ zoom(true) });
    int prompts = 0;
    auto radar = std::make_shared<CallRadar>(
        scanner, []() -> RadarPrefs { throw std::runtime_error("database is locked"); },
        [] { return CallRadar::LiveState {}; }, [] { return Support::Date(); }, 3.0, main,
        std::make_shared<Support::InlineExecutor>());
    radar->onPrompt = [&](const KnownCallApp&) { ++prompts; };
    radar->tickNow();
    main->drain();
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(log.contains("CallRadar: radar settings unreadable: database is locked"));
}

// A sound server that does not answer holds the scan, never the UI thread: the main queue keeps
// draining, the ticks that fall due meanwhile start no second scan, and the held scan's decision
// comes once the server answers.
TEST(CallRadar, AScanThatBlocksLeavesTheMainQueueDrainingAndStartsNoSecondScan)
{
    auto executor = std::make_shared<WatchedExecutor>();
    auto blocking = std::make_shared<BlockingScanner>();
    blocking->setSnapshot({ zoom(true) });
    RadarRig rig(executor, blocking);
    rig.radar->start();
    rig.advance(3);
    blocking->waitUntilEntered(1);
    EXPECT_TRUE(rig.radar->isScanning());

    int uiTurns = 0;
    for (int n = 0; n < 5; ++n) {
        rig.main->post([&] { ++uiTurns; });
        rig.advance(3);
    }
    EXPECT_EQ(uiTurns, 5) << "the UI thread went on while the scan was held";
    EXPECT_EQ(blocking->entered(), 1);
    EXPECT_EQ(executor->spawned(), 1u);
    EXPECT_TRUE(rig.prompts.empty());

    blocking->open();
    executor->waitForAll();
    rig.main->drain();
    EXPECT_EQ(rig.prompts, (std::vector<std::string> { "Zoom" }));
    EXPECT_FALSE(rig.radar->isScanning());
    rig.advance(3);
    executor->waitForAll();
    rig.main->drain();
    EXPECT_EQ(blocking->entered(), 2) << "the next tick scans again";
}

// A scan out when the radar stops, or when it goes, is never decided on.
TEST(CallRadar, AScanOutWhenTheRadarStopsOrGoesIsDropped)
{
    for (const bool destroy : { false, true }) {
        auto executor = std::make_shared<WatchedExecutor>();
        auto blocking = std::make_shared<BlockingScanner>();
        blocking->setSnapshot({ zoom(true) });
        RadarRig rig(executor, blocking);
        rig.radar->tickNow();
        blocking->waitUntilEntered(1);
        if (destroy) {
            rig.radar.reset();
        } else {
            rig.radar->stop();
        }
        blocking->open();
        executor->waitForAll();
        rig.main->drain();
        EXPECT_TRUE(rig.prompts.empty()) << (destroy ? "gone" : "stopped");
        if (!destroy) {
            EXPECT_FALSE(rig.radar->isScanning());
            EXPECT_FALSE(rig.radar->currentCallApp().has_value());
        }
    }
}
