#include "Support/SkippableClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/SerialQueue.h"

using namespace std::chrono_literals;
using Support::Clock;
using Support::Date;
using Support::SerialQueue;
using Support::SkippableClock;
using Support::SkippableMainThreadTimers;

namespace {

// The timers a SkippableMainThreadTimers hands its timers to: each one kept with its delay until
// the case fires it.
class HeldTimers final : public Support::MainThreadTimers {
public:
    struct Entry {
        double seconds = 0;
        std::function<void()> action;
        bool invalidated = false;
    };
    std::unique_ptr<Support::OneShotTimer> schedule(double seconds, std::function<void()> action) override
    {
        entries.push_back(std::make_shared<Entry>(Entry { seconds, std::move(action) }));
        return std::make_unique<Handle>(entries.back());
    }
    double doubleClickInterval() const override { return 0.4; }

    // The entries neither fired nor invalidated.
    std::vector<std::shared_ptr<Entry>> live() const
    {
        std::vector<std::shared_ptr<Entry>> result;
        for (const auto& entry : entries) {
            if (!entry->invalidated && entry->action) {
                result.push_back(entry);
            }
        }
        return result;
    }
    static void fire(const std::shared_ptr<Entry>& entry)
    {
        if (!entry->invalidated && entry->action) {
            std::exchange(entry->action, nullptr)();
        }
    }

    std::vector<std::shared_ptr<Entry>> entries;

private:
    class Handle final : public Support::OneShotTimer {
    public:
        explicit Handle(std::shared_ptr<Entry> entry)
            : entry_(std::move(entry))
        {
        }
        ~Handle() override { invalidate(); }
        void invalidate() override { entry_->invalidated = true; }

    private:
        std::shared_ptr<Entry> entry_;
    };
};

} // namespace

TEST(SkippableClock, FollowsTheSystemClocksUntilASkipMovesBothReadingsForward)
{
    SkippableClock clock;
    const auto before = Date::now();
    const auto now = clock.now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, Date::now());
    const auto steadyBefore = std::chrono::steady_clock::now();
    const auto reading = clock.monotonicNow();
    EXPECT_LE(steadyBefore, reading);
    EXPECT_LE(reading, std::chrono::steady_clock::now());

    int jumps = 0;
    auto token = clock.observeJumps([&] { ++jumps; });
    clock.skip(3h);
    EXPECT_EQ(jumps, 1);
    EXPECT_GE(clock.monotonicNow() - reading, 3h);
    EXPECT_LT(clock.monotonicNow() - reading, 3h + 1min);
    EXPECT_GE(clock.now().secondsSince(now), 3 * 3600.0);
    EXPECT_LT(clock.now().secondsSince(now), 3 * 3600.0 + 60);

    EXPECT_THROW(clock.skip(-1ns), std::invalid_argument);
    token.cancel();
    clock.skip(1s);
    EXPECT_EQ(jumps, 1);
}

TEST(SkippableClock, ASkipRunsTheQueueWorkItMadeDueAndNothingLater)
{
    auto clock = std::make_shared<SkippableClock>();
    SerialQueue queue("com.corvelle.test", clock);
    std::vector<std::string> ran; // touched only on the queue
    queue.asyncAfter(1h, [&] { ran.push_back("in an hour"); });
    queue.asyncAfter(3h, [&] { ran.push_back("in three hours"); });
    auto ranNow = [&] { return queue.sync([&] { return ran; }); };

    clock->skip(50min);
    EXPECT_TRUE(ranNow().empty());
    clock->skip(10min);
    EXPECT_EQ(ranNow(), (std::vector<std::string> { "in an hour" }));
    clock->skip(2h);
    EXPECT_EQ(ranNow(), (std::vector<std::string> { "in an hour", "in three hours" }));
}

TEST(SkippableMainThreadTimers, ASkipHandsEachPendingTimerOverAgainForWhatIsLeftAndTheDueOnesInDueOrder)
{
    auto clock = std::make_shared<SkippableClock>();
    auto held = std::make_shared<HeldTimers>();
    const auto timers = SkippableMainThreadTimers::create(held, clock);
    EXPECT_EQ(timers->doubleClickInterval(), 0.4);

    std::vector<std::string> fired;
    const auto late = timers->schedule(30, [&] { fired.push_back("30 s"); });
    const auto soon = timers->schedule(10, [&] { fired.push_back("10 s"); });
    const auto sooner = timers->schedule(5, [&] { fired.push_back("5 s"); });
    auto dropped = timers->schedule(1, [&] { fired.push_back("dropped"); });
    ASSERT_EQ(held->live().size(), 4U);
    EXPECT_NEAR(held->live()[0]->seconds, 30, 1);
    const auto first = held->live();
    dropped.reset();
    ASSERT_EQ(held->live().size(), 3U);

    clock->skip(12s);
    // What was handed over before the skip is let go; the due ones come first, at once.
    for (const auto& entry : first) {
        EXPECT_TRUE(entry->invalidated);
    }
    const auto afterSkip = held->live();
    ASSERT_EQ(afterSkip.size(), 3U);
    EXPECT_EQ(afterSkip[0]->seconds, 0);
    EXPECT_EQ(afterSkip[1]->seconds, 0);
    EXPECT_NEAR(afterSkip[2]->seconds, 18, 1);
    for (const auto& entry : afterSkip) {
        HeldTimers::fire(entry);
    }
    EXPECT_EQ(fired, (std::vector<std::string> { "5 s", "10 s", "30 s" }));
    for (const auto& entry : first) {
        HeldTimers::fire(entry);
    }
    EXPECT_EQ(fired.size(), 3U) << "a timer fires once";

    // A fired or invalidated timer is not handed over again.
    const auto next = timers->schedule(60, [&] { fired.push_back("60 s"); });
    next->invalidate();
    clock->skip(2min);
    EXPECT_TRUE(held->live().empty());
    EXPECT_EQ(fired.size(), 3U);
}
