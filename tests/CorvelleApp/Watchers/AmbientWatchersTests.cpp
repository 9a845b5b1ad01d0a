#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/FakeDesktopWatching.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Watchers/FullscreenSentry.h"
#include "CorvelleApp/Watchers/IdleMonitor.h"
#include "CorvelleApp/Watchers/MuteWatcher.h"
#include "CorvelleApp/Watchers/SleepScheduler.h"
#include "CorvelleApp/Watchers/WakeGreeter.h"
#include "Store/BrokenFlagStore.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using namespace CorvelleApp;
using AppCore::IdleRung;

// The companion's hub over a recording renderer, a memory store and main-thread timers whose
// clock is the watchers' clock.
struct Companion {
    Companion()
    {
        hub = std::make_shared<AppCore::CharacterStateHub>(
            std::vector<std::shared_ptr<AppCore::CharacterRendering>> { renderer }, [this] { return now(); });
    }

    Support::Date now() const { return start.addingSeconds(timers->now); }
    void lastSeenHoursAgo(double hours)
    {
        const auto seen = now().addingSeconds(-hours * 3600);
        store->saveIdentity([seen](AppCore::GhostIdentityRow& row) { row.lastActivityAt = seen; });
    }
    Support::Date lastActivity() { return store->loadIdentity().lastActivityAt; }
    std::vector<std::string> takes() const
    {
        std::vector<std::string> names;
        for (const auto& trigger : renderer->firedTriggers) {
            names.push_back(trigger.name());
        }
        return names;
    }
    std::vector<Store::LoggedEvent> events() { return store->recentEvents(std::nullopt, 100); }

    Support::Date start = Support::Date::fromSecondsSince1970(1'780'000'000);
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<AppCore::RecordingCharacterRenderer> renderer
        = std::make_shared<AppCore::RecordingCharacterRenderer>();
    std::shared_ptr<AppCore::CharacterStateHub> hub;
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<AppCore::FakeIdleTimeSource> idle = std::make_shared<AppCore::FakeIdleTimeSource>();
};

// An identity store that cannot be read.
class BrokenIdentity final : public Store::IdentityStore {
public:
    AppCore::GhostIdentityRow loadIdentity() override { throw std::runtime_error("disk gone"); }
    void saveIdentity(const IdentityChange&) override { throw std::runtime_error("disk gone"); }
};

// An event log and a flag store that refuse every write (and, for the flags, every read).
class BrokenEvents final : public Store::EventLog {
public:
    void logEvent(const std::string&, const std::map<std::string, std::string>&) override
    {
        throw std::runtime_error("log full");
    }
    std::vector<Store::LoggedEvent> recentEvents(const std::optional<std::string>&, std::int64_t) override
    {
        return {};
    }
    void pruneEvents(Support::Date) override { }
};

std::shared_ptr<IdleMonitor> idleMonitor(
    Companion& companion, std::function<bool()> inCall = [] { return false; })
{
    return std::make_shared<IdleMonitor>(IdleMonitor::Dependencies {
        .hub = companion.hub,
        .identity = companion.store,
        .events = companion.store,
        .isCallActive = std::move(inCall),
        .idle = companion.idle,
        .timers = companion.timers,
        .now = [&companion] { return companion.now(); },
    });
}

TEST(IdleMonitor, GreetsAReturnOnlyAfterMoreThanAMinuteAwayAndAlwaysRefreshesTheLastActivity)
{
    struct Case {
        double before;
        double after;
        bool greets;
    };
    for (const auto& [before, after, greets] :
        { Case { 61, 5, true }, Case { 60, 5, false }, Case { 900, 899, true }, Case { 61, 81, false } }) {
        Companion companion;
        companion.lastSeenHoursAgo(2);
        const auto seen = companion.lastActivity();
        auto monitor = idleMonitor(companion);
        companion.idle->seconds = before;
        monitor->tick();
        companion.idle->seconds = after;
        monitor->tick();
        EXPECT_EQ(companion.lastActivity() != seen, greets) << before << " then " << after;
        // Two hours away is no long absence: nothing is played or logged.
        EXPECT_TRUE(companion.events().empty());
    }
}

TEST(IdleMonitor, ALongAbsenceOfExactlySeventyTwoHoursPlaysTheWelcomeAndLogsItsHours)
{
    struct Case {
        double hours;
        const char* logged; // nullptr: no event
    };
    for (const auto& [hours, logged] : { Case { 72, "72.0" }, Case { 71.9, nullptr }, Case { 200.25, "200.2" } }) {
        Companion companion;
        companion.lastSeenHoursAgo(hours);
        auto monitor = idleMonitor(companion);
        companion.idle->seconds = 4000;
        monitor->tick();
        companion.idle->seconds = 0;
        monitor->tick();
        const auto events = companion.events();
        if (logged) {
            ASSERT_EQ(events.size(), 1u) << hours;
            EXPECT_EQ(events[0].name, "ev_return_after_absence");
            EXPECT_EQ(events[0].props, (std::map<std::string, std::string> { { "absence_h", logged } }));
            EXPECT_EQ(companion.takes().size(), 1u);
        } else {
            EXPECT_TRUE(events.empty()) << hours;
            EXPECT_TRUE(companion.takes().empty());
        }
        EXPECT_EQ(companion.lastActivity(), companion.now());
    }
}

TEST(IdleMonitor, StepsDownTheLadderEveryTwentySecondsAndWithdrawsTheRungDuringACall)
{
    Companion companion;
    bool inCall = false;
    auto monitor = idleMonitor(companion, [&inCall] { return inCall; });
    companion.idle->seconds = 299;
    monitor->start();
    EXPECT_EQ(companion.hub->idleRung(), std::nullopt);

    companion.idle->seconds = 300;
    companion.timers->advance(19.9);
    EXPECT_EQ(companion.hub->idleRung(), std::nullopt);
    companion.timers->advance(0.1);
    EXPECT_EQ(companion.hub->idleRung(), IdleRung::soft);

    companion.idle->seconds = 600;
    companion.timers->advance(20);
    companion.idle->seconds = 620;
    companion.timers->advance(20);
    EXPECT_EQ(companion.takes(), std::vector<std::string> { "stretch" });
    EXPECT_EQ(monitor->lastHubRung(), IdleRung::soft);

    companion.idle->seconds = 1800;
    companion.timers->advance(20);
    EXPECT_EQ(companion.hub->idleRung(), IdleRung::nap);

    inCall = true;
    companion.idle->seconds = 1820;
    companion.timers->advance(20);
    EXPECT_EQ(companion.hub->idleRung(), std::nullopt);
    EXPECT_EQ(monitor->lastHubRung(), std::nullopt);

    monitor->start();
    EXPECT_EQ(companion.timers->pendingCount(), 1u);
}

// On a rung the idle time is read every second between the ladder's steps: input wakes the
// ghost within a second, from the soft look and from a nap; present, nothing is read between steps.
TEST(IdleMonitor, WakesTheGhostWithinASecondOfInputAfterANap)
{
    struct Case {
        const char* name;
        double idleSeconds;
        IdleRung rung;
    };
    for (const Case& c : { Case { "nap", 1900, IdleRung::nap }, Case { "soft look", 400, IdleRung::soft } }) {
        SCOPED_TRACE(c.name);
        Companion companion;
        auto monitor = idleMonitor(companion);
        companion.idle->seconds = c.idleSeconds;
        monitor->start();
        EXPECT_EQ(companion.hub->idleRung(), c.rung);
        // Still idle: the rung holds between steps.
        companion.idle->seconds = c.idleSeconds + 7;
        companion.timers->advance(7);
        EXPECT_EQ(companion.hub->idleRung(), c.rung);
        // Input half-way through a second: at the next second the ghost is awake.
        companion.timers->advance(0.5);
        companion.idle->seconds = 0.2;
        companion.timers->advance(0.4);
        EXPECT_EQ(companion.hub->idleRung(), c.rung);
        companion.timers->advance(0.1);
        EXPECT_EQ(companion.hub->idleRung(), std::nullopt);
        EXPECT_EQ(monitor->lastIdleSeconds(), 0.2);
    }

    // Present, the idle time is read only at the ladder's steps.
    struct CountingIdle final : AppCore::IdleTimeSource {
        double idleSeconds() override
        {
            ++reads;
            return 0;
        }
        int reads = 0;
    };
    Companion companion;
    auto counting = std::make_shared<CountingIdle>();
    auto monitor = std::make_shared<IdleMonitor>(IdleMonitor::Dependencies {
        .hub = companion.hub,
        .identity = companion.store,
        .events = companion.store,
        .isCallActive = [] { return false; },
        .idle = counting,
        .timers = companion.timers,
        .now = [&companion] { return companion.now(); },
    });
    monitor->start();
    companion.timers->advance(19.5);
    EXPECT_EQ(counting->reads, 1);
    companion.timers->advance(0.5);
    EXPECT_EQ(counting->reads, 2);
}

TEST(IdleMonitor, AnIdentityThatCannotBeReadSkipsTheGreetingWithItsLine)
{
    Companion companion;
    auto monitor = std::make_shared<IdleMonitor>(IdleMonitor::Dependencies {
        .hub = companion.hub,
        .identity = std::make_shared<BrokenIdentity>(),
        .events = companion.store,
        .isCallActive = [] { return false; },
        .idle = companion.idle,
        .timers = companion.timers,
        .now = [&companion] { return companion.now(); },
    });
    Support::Log::Capture log;
    companion.idle->seconds = 100;
    monitor->tick();
    companion.idle->seconds = 1;
    monitor->tick();
    EXPECT_TRUE(log.contains("IdleMonitor: identity update failed: disk gone"));
    EXPECT_TRUE(companion.takes().empty());
}

// The night in one pinned zone, whatever the machine's.
struct Night {
    explicit Night(std::shared_ptr<Store::ModeStore> flags = std::make_shared<Store::MemoryModeStore>())
    {
        scheduler = std::make_shared<SleepScheduler>(SleepScheduler::Dependencies {
            .hub = companion.hub,
            .flags = std::move(flags),
            .lids = [this](double heaviness) { lids.push_back(heaviness); },
            .recomputeMood = [this] { ++moods; },
            .idle = companion.idle,
            .timers = companion.timers,
            .executor = std::make_shared<Support::InlineExecutor>(),
            .now = [this] { return now; },
            .calendar = calendar,
        });
    }
    void at(unsigned day, unsigned hour, unsigned minute, double idleSeconds = 0)
    {
        now = calendar.date(2026, 3, day, hour, minute);
        companion.idle->seconds = idleSeconds;
        scheduler->tick();
    }

    Support::Calendar calendar = Support::Calendar::named("Asia/Tokyo");
    Companion companion;
    Support::Date now;
    std::vector<double> lids;
    int moods = 0;
    std::shared_ptr<SleepScheduler> scheduler;
};

TEST(SleepScheduler, MakesTheLidsHeavyInTheLastHourOnceAndLightAgainAtMidnightOnce)
{
    Night night;
    night.at(10, 22, 59);
    night.at(10, 23, 30);
    night.at(10, 23, 31);
    night.at(11, 0, 0);
    night.at(11, 0, 1);
    EXPECT_EQ(night.lids, (std::vector<double> { 0.0, 0.6, 0.0 }));
}

TEST(SleepScheduler, SleepsBeforeSixAndStaysAsleepUntilTheFirstInputAfterSix)
{
    struct Case {
        unsigned hour;
        unsigned minute;
        double idleSeconds;
        bool asleep;
    };
    Night night;
    for (const auto& [hour, minute, idleSeconds, asleep] :
        { Case { 5, 59, 0, true }, Case { 6, 0, 60, true }, Case { 6, 5, 400, true }, Case { 6, 5, 30, false } }) {
        night.at(12, hour, minute, idleSeconds);
        EXPECT_EQ(night.companion.hub->sleepOn(), asleep) << hour << ":" << minute << " idle " << idleSeconds;
    }
}

TEST(SleepScheduler, WorksTheMoodOutOncePerDayAcrossAReopenedDatabase)
{
    const TestSupport::ScratchFolder folder("sleep");
    const auto path = (folder / "store.sqlite").string();
    {
        Night night(std::make_shared<Store::SQLiteStore>(path));
        night.at(10, 9, 0);
        night.at(10, 9, 1);
        EXPECT_EQ(night.moods, 1);
    }
    Night reopened(std::make_shared<Store::SQLiteStore>(path));
    reopened.at(10, 18, 0);
    EXPECT_EQ(reopened.moods, 0);
    reopened.at(11, 0, 0);
    reopened.at(11, 0, 1);
    EXPECT_EQ(reopened.moods, 1);
    EXPECT_EQ(SleepScheduler::moodFlagKey(reopened.now, reopened.calendar), "mood.computed.2026-03-11");
}

TEST(SleepScheduler, AnUnreadableMarkerWorksTheMoodOutAgainAndAnUnwritableOneSaysSo)
{
    Night night(std::make_shared<StoreTests::BrokenFlagStore>());
    Support::Log::Capture log;
    night.at(10, 9, 0);
    night.at(10, 9, 1);
    EXPECT_EQ(night.moods, 2);
    EXPECT_EQ(log.count("SleepScheduler: flag write failed (mood may recompute again): flags read-only"), 2u);
}

TEST(SleepScheduler, TicksAtStartAndThenEveryMinute)
{
    Night night;
    night.now = night.calendar.date(2026, 3, 10, 12, 0);
    night.scheduler->start();
    EXPECT_EQ(night.moods, 1);
    night.now = night.calendar.date(2026, 3, 10, 23, 0);
    night.companion.timers->advance(59);
    EXPECT_EQ(night.lids, std::vector<double> { 0.0 });
    night.companion.timers->advance(1);
    EXPECT_EQ(night.lids, (std::vector<double> { 0.0, 0.6 }));
}

std::shared_ptr<WakeGreeter> wakeGreeter(Companion& companion, std::shared_ptr<AppCore::FakeWakeNotices> notices,
    std::shared_ptr<Store::IdentityStore> identity = nullptr)
{
    return std::make_shared<WakeGreeter>(WakeGreeter::Dependencies {
        .hub = companion.hub,
        .identity = identity ? identity : companion.store,
        .events = companion.store,
        .notices = std::move(notices),
        .timers = companion.timers,
        .now = [&companion] { return companion.now(); },
    });
}

TEST(WakeGreeter, FoldsNoticesWithinFiveSecondsIntoOneGreetingFiveSecondsAfterTheFirst)
{
    Companion companion;
    companion.lastSeenHoursAgo(1);
    const auto seen = companion.lastActivity();
    auto notices = std::make_shared<AppCore::FakeWakeNotices>();
    auto greeter = wakeGreeter(companion, notices);
    greeter->observe();
    greeter->observe();
    EXPECT_EQ(notices->observeCalls, 1);

    notices->send(AppCore::WakeNotice::screensWoke);
    companion.timers->advance(2);
    notices->send(AppCore::WakeNotice::screenUnlocked);
    companion.timers->advance(2.9);
    notices->send(AppCore::WakeNotice::sessionActive);
    companion.timers->advance(0.09);
    EXPECT_TRUE(companion.takes().empty());
    companion.timers->advance(0.01);
    EXPECT_EQ(companion.takes(), std::vector<std::string> { "wave" });
    EXPECT_FALSE(greeter->isPending());

    notices->send(AppCore::WakeNotice::screensWoke);
    companion.timers->advance(5);
    EXPECT_EQ(companion.takes().size(), 2u);
    // Under 72 hours nothing is written.
    EXPECT_EQ(companion.lastActivity(), seen);
    EXPECT_TRUE(companion.events().empty());
}

TEST(WakeGreeter, WelcomesALongAbsenceAndWavesWhenTheIdentityCannotBeRead)
{
    Companion companion;
    companion.lastSeenHoursAgo(80);
    auto notices = std::make_shared<AppCore::FakeWakeNotices>();
    auto greeter = wakeGreeter(companion, notices);
    greeter->observe();
    notices->send(AppCore::WakeNotice::screenUnlocked);
    companion.timers->advance(5);
    EXPECT_EQ(companion.takes(), std::vector<std::string> { "happyWake" });
    ASSERT_EQ(companion.events().size(), 1u);
    EXPECT_EQ(companion.events()[0].props.at("absence_h"), "80.0");
    EXPECT_EQ(companion.lastActivity(), companion.now());

    Companion broken;
    auto brokenNotices = std::make_shared<AppCore::FakeWakeNotices>();
    auto brokenGreeter = wakeGreeter(broken, brokenNotices, std::make_shared<BrokenIdentity>());
    brokenGreeter->observe();
    Support::Log::Capture log;
    brokenNotices->send(AppCore::WakeNotice::screensWoke);
    broken.timers->advance(5);
    EXPECT_EQ(broken.takes(), std::vector<std::string> { "wave" });
    EXPECT_TRUE(log.contains("WakeGreeter: identity read failed: disk gone"));
}

TEST(WakeGreeter, AFailedEventWriteIsLoggedAndTheGreetingGoesOn)
{
    Companion companion;
    companion.lastSeenHoursAgo(100);
    auto notices = std::make_shared<AppCore::FakeWakeNotices>();
    auto greeter = std::make_shared<WakeGreeter>(WakeGreeter::Dependencies {
        .hub = companion.hub,
        .identity = companion.store,
        .events = std::make_shared<BrokenEvents>(),
        .notices = notices,
        .timers = companion.timers,
        .now = [&companion] { return companion.now(); },
    });
    greeter->observe();
    Support::Log::Capture log;
    notices->send(AppCore::WakeNotice::sessionActive);
    companion.timers->advance(5);
    EXPECT_TRUE(log.contains("WakeGreeter: event log failed: log full"));
    EXPECT_EQ(companion.takes(), std::vector<std::string> { "happyWake" });
    EXPECT_EQ(companion.lastActivity(), companion.now());
}

TEST(FullscreenSentry, CountsAWindowWithinTwoPixelsOfAnyScreenAsFullScreen)
{
    using AppCore::ActiveWindowReading;
    using AppCore::DesktopFrame;
    const std::vector<DesktopFrame> screens { { 0, 0, 1280, 1024 }, { 1280, -200, 1920, 1080 },
        { 0, -768, 1024, 768 } };
    struct Case {
        std::optional<ActiveWindowReading> window;
        bool fullscreen;
    };
    const Case cases[] = {
        { std::nullopt, false },
        { ActiveWindowReading { true, { 10, 10, 300, 200 } }, true },
        { ActiveWindowReading { false, { 0, 0, 1280, 1024 } }, true },
        { ActiveWindowReading { false, { 2, -2, 1278, 1026 } }, true },
        { ActiveWindowReading { false, { 3, 0, 1280, 1024 } }, false },
        { ActiveWindowReading { false, { 0, 3, 1280, 1024 } }, false },
        { ActiveWindowReading { false, { 0, 0, 1277, 1024 } }, false },
        { ActiveWindowReading { false, { 0, 0, 1280, 1027 } }, false },
        { ActiveWindowReading { false, { 1281, -199, 1920, 1080 } }, true },
        { ActiveWindowReading { false, { 0, -768, 1024, 768 } }, true },
        { ActiveWindowReading { false, { 0, 0, 1024, 768 } }, false },
    };
    for (const auto& [window, fullscreen] : cases) {
        EXPECT_EQ(FullscreenSentry::isFullscreen(window, screens), fullscreen)
            << (window ? window->frame.x : -1) << "," << (window ? window->frame.y : -1);
    }
    EXPECT_FALSE(FullscreenSentry::isFullscreen(ActiveWindowReading { false, { 0, 0, 1280, 1024 } }, {}));
}

TEST(FullscreenSentry, SendsTheDiscretionAtStartAndThenOnlyWhenItChanges)
{
    Companion companion;
    auto probe = std::make_shared<AppCore::FakeActiveWindowProbe>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::vector<double> sent;
    auto sentry = std::make_shared<FullscreenSentry>(FullscreenSentry::Dependencies {
        .discretion = [&sent](double value) { sent.push_back(value); },
        .probe = probe,
        .screens =
            [] {
                return std::vector<AppCore::DesktopFrame> { { 0, 0, 1280, 1024 } };
            },
        .timers = companion.timers,
        .executor = std::make_shared<Support::InlineExecutor>(),
        .mainQueue = mainQueue,
    });
    sentry->start();
    mainQueue->drain();
    EXPECT_EQ(sent, std::vector<double> { 1.0 });

    companion.timers->advance(5);
    mainQueue->drain();
    probe->set(AppCore::ActiveWindowReading { true, { 0, 0, 1280, 1024 } });
    companion.timers->advance(5);
    mainQueue->drain();
    companion.timers->advance(5);
    mainQueue->drain();
    probe->set(AppCore::ActiveWindowReading { false, { 0, 0, 640, 480 } });
    companion.timers->advance(5);
    mainQueue->drain();
    EXPECT_EQ(sent, (std::vector<double> { 1.0, 0.5, 1.0 }));
    EXPECT_EQ(probe->reads(), 5);
}

TEST(FullscreenSentry, StartsNoSecondReadWhileOneIsUnanswered)
{
    Companion companion;
    auto probe = std::make_shared<AppCore::FakeActiveWindowProbe>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto sentry = std::make_shared<FullscreenSentry>(FullscreenSentry::Dependencies {
        .discretion = [](double) {},
        .probe = probe,
        .screens = {},
        .timers = companion.timers,
        .executor = std::make_shared<Support::InlineExecutor>(),
        .mainQueue = mainQueue,
    });
    sentry->start();
    companion.timers->advance(10);
    EXPECT_EQ(probe->reads(), 1);
    mainQueue->drain();
    companion.timers->advance(5);
    EXPECT_EQ(probe->reads(), 2);
}

struct Microphone {
    Microphone()
    {
        watcher = std::make_shared<MuteWatcher>(MuteWatcher::Dependencies {
            .hub = companion.hub,
            .events = companion.store,
            .isCallActive = [this] { return inCall; },
            .source = source,
            .mainQueue = mainQueue,
            .executor = std::make_shared<Support::InlineExecutor>(),
            .now = [this] { return uiNow; },
        });
        watcher->start();
    }
    void change(bool muted)
    {
        source->change(muted, noted);
        mainQueue->drain();
    }
    std::vector<std::map<std::string, std::string>> toggles()
    {
        std::vector<std::map<std::string, std::string>> props;
        for (const auto& event : companion.events()) {
            if (event.name == "ev_mute_toggled") {
                props.push_back(event.props);
            }
        }
        return props;
    }

    Companion companion;
    std::shared_ptr<AppCore::FakeDefaultInputMute> source = std::make_shared<AppCore::FakeDefaultInputMute>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<MuteWatcher> watcher;
    bool inCall = false;
    MuteWatcher::Instant noted {};
    MuteWatcher::Instant uiNow = noted + std::chrono::microseconds(7900);
};

TEST(MuteWatcher, ShowsOnlyRealChangesOfMuteAndOnlyDuringACall)
{
    Microphone microphone;
    microphone.watcher->start();
    EXPECT_EQ(microphone.source->startCalls, 1);
    microphone.source->attach(false);
    microphone.mainQueue->drain();
    EXPECT_EQ(microphone.watcher->lastDeviceState(), false);

    microphone.change(true);
    microphone.change(false);
    EXPECT_FALSE(microphone.companion.hub->mutedOn());
    EXPECT_TRUE(microphone.toggles().empty());

    microphone.inCall = true;
    microphone.change(true);
    EXPECT_TRUE(microphone.companion.hub->mutedOn());
    microphone.change(true);
    microphone.change(false);
    EXPECT_FALSE(microphone.companion.hub->mutedOn());
    EXPECT_EQ(microphone.toggles(),
        (std::vector<std::map<std::string, std::string>> {
            { { "muted", "true" }, { "ui_latency_ms", "7" } }, { { "muted", "false" }, { "ui_latency_ms", "7" } } }));
}

TEST(MuteWatcher, AFailedEventWriteIsLoggedAndTheClaimStays)
{
    Companion companion;
    auto source = std::make_shared<AppCore::FakeDefaultInputMute>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto watcher = std::make_shared<MuteWatcher>(MuteWatcher::Dependencies {
        .hub = companion.hub,
        .events = std::make_shared<BrokenEvents>(),
        .isCallActive = [] { return true; },
        .source = source,
        .mainQueue = mainQueue,
        .executor = std::make_shared<Support::InlineExecutor>(),
    });
    watcher->start();
    source->attach(false);
    Support::Log::Capture log;
    source->change(true);
    mainQueue->drain();
    EXPECT_TRUE(log.contains("MuteWatcher: event log failed: log full"));
    EXPECT_TRUE(companion.hub->mutedOn());
}

TEST(MuteWatcher, TakesANewDefaultDevicesStateAsTheBaselineAndReportsItsNextToggle)
{
    Microphone microphone;
    microphone.inCall = true;
    microphone.source->attach(false);
    microphone.mainQueue->drain();
    microphone.source->attach(true);
    microphone.mainQueue->drain();
    EXPECT_TRUE(microphone.toggles().empty());
    EXPECT_FALSE(microphone.companion.hub->mutedOn());
    microphone.change(true);
    EXPECT_TRUE(microphone.toggles().empty());
    microphone.change(false);
    ASSERT_EQ(microphone.toggles().size(), 1u);
    EXPECT_EQ(microphone.toggles()[0].at("muted"), "false");
}

} // namespace
