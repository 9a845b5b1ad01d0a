#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CaptureKit/AudioInputDeviceStore.h"

using namespace CaptureKit;
using AppCore::AudioInputDevice;

namespace {

// Work handed to `deliver`, kept until the test runs it; waitable.
class Deliveries {
public:
    AudioInputDeviceStore::Deliver deliver()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            changed_.notify_all();
        };
    }
    void waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.size() >= count; });
    }
    std::size_t pending()
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    void runAll()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(mutex_);
            work.swap(queue_);
        }
        for (auto& piece : work) {
            piece();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
};

// The devices an enumeration returns, and a gate that can hold reads back.
class FakeHardware {
public:
    AudioInputDeviceStore::Enumerate enumerate()
    {
        return [this] {
            std::unique_lock lock(mutex_);
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !holding_ || permits_ > 0; });
            if (holding_) {
                --permits_;
            }
            return snapshot_;
        };
    }
    void set(AudioInputSnapshot snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    void hold()
    {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    // Lets one held read finish.
    void releaseOne()
    {
        std::lock_guard lock(mutex_);
        ++permits_;
        changed_.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    void waitForStarted(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= count; });
    }
    int started()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    AudioInputSnapshot snapshot_;
    bool holding_ = false;
    int permits_ = 0;
    int started_ = 0;
};

class Lines {
public:
    AudioInputDeviceStore::LogLine log()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        };
    }
    int count(const std::string& line)
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The fakes are shared with the store's closures, so read threads that finish after a test
// never touch freed memory.
struct StoreFixture : ::testing::Test {
    std::shared_ptr<AudioInputDeviceStore> makeStore(AudioInputDeviceStore::Subscribe subscribe = {})
    {
        if (!subscribe) {
            subscribe = [](std::function<void()>) { return std::function<void()>([] {}); };
        }
        return AudioInputDeviceStore::create(
            [hardware = hardwarePtr] { return hardware->enumerate()(); }, std::move(subscribe),
            [deliveries = deliveriesPtr](std::function<void()> work) { deliveries->deliver()(std::move(work)); }, 3.0,
            [lines = linesPtr](const std::string& line) { lines->log()(line); }, clock);
    }

    // Refreshes and waits until that refresh's completion was delivered, running whatever was
    // delivered on the way. Retries while the refresh coalesced with one already running, so
    // no refresh is running when it returns.
    void refreshAndSettle(AudioInputDeviceStore& store)
    {
        while (true) {
            const int coalescedBefore = lines.count("Corvelle mic-enum path=coalesced");
            auto done = std::make_shared<bool>(false);
            store.refresh([done] { *done = true; });
            while (!*done) {
                deliveries.waitFor(1);
                deliveries.runAll();
            }
            if (lines.count("Corvelle mic-enum path=coalesced") == coalescedBefore) {
                return;
            }
        }
    }

    void TearDown() override { hardware.releaseAll(); }

    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<FakeHardware> hardwarePtr = std::make_shared<FakeHardware>();
    std::shared_ptr<Deliveries> deliveriesPtr = std::make_shared<Deliveries>();
    std::shared_ptr<Lines> linesPtr = std::make_shared<Lines>();
    FakeHardware& hardware = *hardwarePtr;
    Deliveries& deliveries = *deliveriesPtr;
    Lines& lines = *linesPtr;
};

const AudioInputSnapshot twoMics { { { "1", "alpha" }, { "2", "beta" } }, "alpha" };

} // namespace

TEST_F(StoreFixture, TheFirstReadNotifiesEvenWhenItFindsNothing)
{
    auto store = makeStore();
    int notified = 0;
    store->onChange([&] { ++notified; });
    EXPECT_FALSE(store->hasEverRead());

    refreshAndSettle(*store);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(store->hasEverRead());
    EXPECT_EQ(store->snapshot(), AudioInputSnapshot::empty());
    EXPECT_EQ(lines.count("Corvelle mic-enum path=changed devices=0 default=n"), 1);
}

TEST_F(StoreFixture, NotifiesOnlyWhenTheListOrTheDefaultNameChanged)
{
    auto store = makeStore();
    int notified = 0;
    store->onChange([&] { ++notified; });
    hardware.set(twoMics);
    refreshAndSettle(*store);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->devices(), twoMics.devices);
    EXPECT_EQ(store->defaultInputName(), "alpha");
    EXPECT_EQ(lines.count("Corvelle mic-enum path=changed devices=2 default=y"), 1);

    refreshAndSettle(*store);
    EXPECT_EQ(notified, 1);

    auto renamedDefault = twoMics;
    renamedDefault.defaultInputName = "beta";
    hardware.set(renamedDefault);
    refreshAndSettle(*store);
    EXPECT_EQ(notified, 2);

    auto reordered = renamedDefault;
    std::swap(reordered.devices[0], reordered.devices[1]);
    hardware.set(reordered);
    refreshAndSettle(*store);
    EXPECT_EQ(notified, 3);
}

TEST_F(StoreFixture, AHungReadTimesOutAtTheDeadlineAndLaterStillUpdatesTheCache)
{
    auto store = makeStore();
    hardware.set(twoMics);
    hardware.hold();
    std::thread caller([&] { EXPECT_EQ(store->blockingSnapshot(), AudioInputSnapshot::empty()); });
    hardware.waitForStarted(1);
    clock->advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(lines.count("Corvelle mic-enum path=timeout ms=3000 devices=0"), 0);
    clock->advance(std::chrono::milliseconds(1));
    caller.join();
    EXPECT_EQ(lines.count("Corvelle mic-enum path=timeout ms=3000 devices=0"), 1);

    int notified = 0;
    store->onChange([&] { ++notified; });
    hardware.releaseOne();
    deliveries.waitFor(1);
    deliveries.runAll();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->snapshot(), twoMics);
}

TEST_F(StoreFixture, StopsLaunchingReadsWhileThreeAreStuck)
{
    auto store = makeStore();
    int notified = 0;
    store->onChange([&] { ++notified; });
    hardware.hold();
    for (int i = 1; i <= 3; ++i) {
        std::thread caller([&] { store->blockingSnapshot(1.0); });
        hardware.waitForStarted(i);
        clock->advance(std::chrono::seconds(1));
        caller.join();
    }
    EXPECT_EQ(store->blockingSnapshot(1.0), AudioInputSnapshot::empty());
    EXPECT_EQ(lines.count("Corvelle mic-enum path=wedged pending=3"), 1);
    EXPECT_EQ(hardware.started(), 3);

    // One stuck read finishes: the next refresh reads again.
    hardware.releaseOne();
    deliveries.waitFor(1); // the first finished read is a change
    deliveries.runAll();
    EXPECT_EQ(notified, 1);
    hardware.releaseAll();
    refreshAndSettle(*store);
    EXPECT_EQ(hardware.started(), 4);
}

TEST_F(StoreFixture, ARefreshDuringARefreshCoalescesAndDeliversItsCompletionAtOnce)
{
    auto store = makeStore();
    hardware.hold();
    store->refresh();
    hardware.waitForStarted(1);

    bool completed = false;
    store->refresh([&] { completed = true; });
    EXPECT_EQ(lines.count("Corvelle mic-enum path=coalesced"), 1);
    ASSERT_EQ(deliveries.pending(), 1U);
    deliveries.runAll();
    EXPECT_TRUE(completed);
    EXPECT_EQ(hardware.started(), 1);
}

TEST_F(StoreFixture, StartWatchesOnceAndRefreshesOnHardwareChanges)
{
    struct Watch {
        std::mutex mutex;
        std::function<void()> onHardwareChange;
        int subscriptions = 0;
        int cancellations = 0;
    };
    auto watch = std::make_shared<Watch>();
    auto store = makeStore([watch](std::function<void()> handler) {
        std::lock_guard lock(watch->mutex);
        ++watch->subscriptions;
        watch->onHardwareChange = std::move(handler);
        return std::function<void()>([watch] {
            std::lock_guard lock(watch->mutex);
            ++watch->cancellations;
        });
    });
    int notified = 0;
    store->onChange([&] { ++notified; });

    hardware.hold();
    store->start();
    store->start();
    EXPECT_EQ(watch->subscriptions, 1);
    hardware.waitForStarted(1);

    // A change while the first read hangs asks for a refresh, which joins the running one.
    watch->onHardwareChange();
    EXPECT_EQ(lines.count("Corvelle mic-enum path=hw-change"), 1);
    EXPECT_EQ(lines.count("Corvelle mic-enum path=coalesced"), 1);

    hardware.set(twoMics);
    hardware.releaseAll();
    deliveries.waitFor(2); // the coalesced refresh's (empty) completion, then the change
    deliveries.runAll();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store->devices(), twoMics.devices);
    EXPECT_EQ(hardware.started(), 1);

    refreshAndSettle(*store);
    store->stop();
    EXPECT_EQ(watch->cancellations, 1);
    store->start();
    EXPECT_EQ(watch->subscriptions, 2);
    refreshAndSettle(*store);
}
